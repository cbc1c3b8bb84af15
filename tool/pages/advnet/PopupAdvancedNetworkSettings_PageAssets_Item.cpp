/*
 * Shows one asset's address in a list row and checks it at each change. Update fills the editor
 * from the page's value, and OnChange carries an accepted edit back to the page. Both go through
 * UpdateOutlineAndErrorLabel, which works out m_bError afresh from the editor's content, the
 * page's mode and the addresses of the other assets. A refused entry stays in the editor alone.
 * The layout depends on column values owned by the page, so the row must be laid out again
 * whenever these move.
 */
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageAssets_Item.h"

#include "tool/pages/advnet/PopupAdvancedNetworkSettings.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageAssets.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

using AssetsPage = PopupAdvancedNetworkSettings_PageAssets;

namespace
{
constexpr int kIconX = 25;
constexpr int kIconSize = 25;
constexpr int kNameGap = 25;
constexpr int kLabelHeight = 25;
constexpr int kEditorHeight = 25;
constexpr int kErrorGap = 7;
} // namespace

PopupAdvancedNetworkSettings_PageAssets_Item::PopupAdvancedNetworkSettings_PageAssets_Item(
    int iconId, PopupAdvancedNetworkSettings_PageAssets& page)
    : m_Page(page), m_Help(this, -1), m_Name(nullptr, static_cast<KTextEditorDisplayTypes>(DT_ReadOnly | DT_TwoLines)),
      m_AddressEditor(this, nullptr)
{
    m_Icon.SetImageID(iconId, CPID_WidgetContent_Fg);
    m_Icon.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(m_Icon);
    addAndMakeVisible(m_Name);
    HelpHandler::PreventTriggerFrom(&m_Name);

    const auto* layout = KLayoutManager::GetDefault();
    m_AddressLabel.setText(juce::translate(AssetsPage::Texts::AddressCaption), juce::dontSendNotification);
    m_AddressLabel.setJustificationType(juce::Justification::centred);
    m_ErrorLabel.setJustificationType(juce::Justification::centredLeft);
    // Without a layout manager the two labels keep JUCE's default font.
    if (layout != nullptr)
    {
        m_AddressLabel.setFont(layout->m_FontRegular);
        m_ErrorLabel.setFont(layout->m_FontRegular);
    }
    for (auto* label : { &m_AddressLabel, &m_ErrorLabel })
    {
        label->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*label);
    }
    addAndMakeVisible(m_AddressEditor);
}

PopupAdvancedNetworkSettings_PageAssets_Item::~PopupAdvancedNetworkSettings_PageAssets_Item() = default;

// A row component can be reused for another asset, so each call sets the help, background, colours
// and content anew.
void PopupAdvancedNetworkSettings_PageAssets_Item::Update(KDataListBaseItem::Ptr asset, juce::Colour background)
{
    const bool manual = m_Page.IsManualIPModeActive();
    m_Help.SetHelpId(manual ? HelpFixed : HelpAutomatic);
    m_pAsset = asset;
    m_Background = background;
    // JUCE expects an opaque component to fill all of its area. paint does so only with a
    // background of full alpha.
    setOpaque(m_Background.getAlpha() == 255);

    m_AddressLabel.setColour(juce::Label::textColourId, findColour(CPID_WidgetOptionContent_Fg));
    m_ErrorLabel.setColour(juce::Label::textColourId, findColour(CPID_Error));

    if (m_pAsset == nullptr)
    {
        m_Name.setVisible(false);
        m_AddressEditor.setVisible(false);
    }
    else
    {
        m_Name.value = m_pAsset->GetInternalName();
        m_Name._UpdateColours();
        m_Name.Reset();
        // The address is read from the page and not from the asset, so a refresh shows the last
        // stored edit and replaces an entry that was refused.
        KIP address(KIP::Kind_Multicast);
        address.SetFromString(m_Page.GetAddress(*m_pAsset));
        m_AddressEditor.SetIP(address);
        m_Name.setVisible(true);
        m_AddressEditor.setVisible(true);
    }

    // The check reads the editor and m_pAsset, so both must be set before it. The layout follows
    // because the name's size depends on its new text.
    UpdateOutlineAndErrorLabel();
    resized();
    repaint();
}

// Starts from the regular font each time, so a short message after a long one gets the full size
// back. With a height of 15 the limit is 10.5: the steps run 14.25, 13.54 and so on, and the
// seventh, about 10.48, is the last. Before the first layout there is no room to measure against
// and the loop is skipped.
void PopupAdvancedNetworkSettings_PageAssets_Item::_FitErrorFont()
{
    // The longest message beside the editor: a smaller font rather than a cut text.
    auto font =
        KLayoutManager::GetDefault() != nullptr ? KLayoutManager::GetDefault()->m_FontRegular : juce::Font(15.0f);
    const float smallest = font.getHeight() * 0.7f;
    const int room = m_ErrorLabel.getWidth() - m_ErrorLabel.getBorderSize().getLeftAndRight();
    while (room > 0 && font.getHeight() > smallest && font.getStringWidthFloat(m_ErrorLabel.getText()) > (float) room)
        font.setHeight(font.getHeight() * 0.95f);
    m_ErrorLabel.setFont(font);
}

// The text must be set before the font is fitted, since the fit measures the label's own text.
void PopupAdvancedNetworkSettings_PageAssets_Item::_SetError(const juce::String& text)
{
    m_bError = true;
    m_ErrorLabel.setText(text, juce::dontSendNotification);
    _FitErrorFont();
    m_AddressEditor.errorHighlight = true;
    m_AddressEditor.repaint();
}

void PopupAdvancedNetworkSettings_PageAssets_Item::UpdateOutlineAndErrorLabel()
{
    // The old result is cleared first, so that each early return below leaves the row without an
    // error.
    m_bError = false;
    m_ErrorLabel.setText({}, juce::dontSendNotification);
    m_AddressEditor.errorHighlight = false;
    m_AddressEditor.repaint();
    // With automatic addresses the document derives them at its next build: nothing here is the user's to fix,
    // and a row that cannot be edited must not hold the popup's APPLY back.
    if (m_pAsset == nullptr || ! m_Page.IsManualIPModeActive())
        return;

    const KIP address = m_AddressEditor.GetIP();
    // Zero means no error. Only a well-formed address goes on to the comparison with the other
    // assets, so one message shows at a time.
    if (const int flags = address.CheckErrors())
    {
        _SetError(KIP::GetErrorString(flags));
        return;
    }
    if (m_Page.IsAddressUsedByAnother(*m_pAsset, address))
        _SetError(juce::translate(AssetsPage::Texts::UsedByAnother));
}

void PopupAdvancedNetworkSettings_PageAssets_Item::OnChange(EditionCallbackSource* source)
{
    if (m_pAsset == nullptr || source != &m_AddressEditor)
        return;
    UpdateOutlineAndErrorLabel();
    // An invalid or taken address is not kept: the page holds the last good one, and APPLY must wait until
    // the row is mended (nothing is stored, so nothing else would evaluate the popup again).
    if (m_bError)
    {
        m_Page.m_pPopup->RestartEvaluation();
        return;
    }
    // The store comes before the recheck, so that the other rows are judged against this row's new
    // address.
    m_Page.StoreAddress(*m_pAsset, m_AddressEditor.GetIP().ToString());
    // The address this row gave up may be the one that another row was flagged for.
    m_Page.UpdateAllRows();
}

void PopupAdvancedNetworkSettings_PageAssets_Item::resized()
{
    const int w = getWidth();
    const int h = Height;
    const int columnX = m_Page.GetAddressColumnX();
    const int editorWidth = m_Page.GetAddressEditorWidth();

    m_Icon.setBounds(kIconX, (h - kIconSize) / 2, kIconSize, kIconSize);

    // The name gets what its two lines need, up to the address column.
    const int nameX = m_Icon.getRight() + kNameGap;
    // Both values go in as limits and are read back as the size the text needs.
    float nameWidth = (float) juce::jmax(0, w - 100);
    float nameHeight = (float) juce::jmax(0, h - 14);
    m_Name.CalcSize(nameWidth, nameHeight);
    // The name starts at 25 + 25 + 25 = 75. With the address column at 400 it may take 400 - 75 -
    // 7 = 318 pixels.
    const int nameRoom = juce::jmax(0, columnX - nameX - kErrorGap);
    const int nw = juce::jmin((int) nameWidth, nameRoom);
    const int nh = (int) nameHeight;
    m_Name.setBounds(nameX, (h - nh) / 2, nw, nh);

    // With the height of 70 the editor spans 35 to 60 and its caption sits directly above it, from
    // 10 to 35.
    m_AddressEditor.setBounds(columnX, h / 2, editorWidth, kEditorHeight);
    m_AddressLabel.setBounds(columnX, m_AddressEditor.getY() - kLabelHeight, editorWidth, kLabelHeight);
    const int errorX = m_AddressEditor.getRight() + kErrorGap;
    // The message gets the rest of the width, never less than zero. The font is fitted last
    // because it depends on this width.
    m_ErrorLabel.setBounds(errorX, m_AddressEditor.getY(), juce::jmax(0, w - errorX), kEditorHeight);
    _FitErrorFont();
}

void PopupAdvancedNetworkSettings_PageAssets_Item::paint(juce::Graphics& g)
{
    if (! m_Background.isTransparent())
        g.fillAll(m_Background);
}
