/*
 * Lets the user edit a PTP switch and a PTP domain number as two rows of a popup page. A press or
 * a keystroke changes the row's own state and calls Notify, and OnChange then copies that state
 * into a named temporary value of the page. The document stays untouched until ApplyChanges writes
 * both values. ResetFromSystemConfigData goes the other way and fills the temporary values and
 * both rows from the document.
 */
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PagePTP.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"
#include "widgets/look/KLookAndFeel.h"

const char* const PopupAdvancedNetworkSettings_PagePTP::Texts::Receiver = "PTP TimeReceiver Only";
const char* const PopupAdvancedNetworkSettings_PagePTP::Texts::Domain = "PTP Domain";
const char* const PopupAdvancedNetworkSettings_PagePTP::Texts::Warning =
    "If you choose a non existing external PTP master or set the same PTP domain for multiple PTP masters you will "
    "produce a non functional system.";
const char* const PopupAdvancedNetworkSettings_PagePTP::ExternalPTPMaster = "ExternalPTPMaster";
const char* const PopupAdvancedNetworkSettings_PagePTP::PTPDomainValue = "PTPDomain";

namespace
{
constexpr int kControlWidth = 200;
constexpr int kControlHeight = 39;
constexpr int kRowHeight = 35;
constexpr int kLabelX = 60;
constexpr int kHelpReceiver = 8012;
constexpr int kHelpDomain = 8013;
// Put on the ticked picture once, in the constructor, so the ticked state keeps this light grey
// whatever the palette does.
const juce::Colour kTickedColour(0xFFE6E6E6);

std::unique_ptr<KDrawable> MakePicture(int imageId)
{
    // Without a default KLookAndFeel the picture is null; paint then stops after the background,
    // while a press still toggles the switch.
    if (auto* lookAndFeel = KLookAndFeel::GetDefault())
        return lookAndFeel->GetImageResources().GetDrawable(imageId);
    return nullptr;
}
} // namespace

//==============================================================================
PopupAdvancedNetworkSettings_PagePTP::PTPReceiver::PTPReceiver(EditionCallback* callback)
    : m_Label(juce::translate(Texts::Receiver)), m_Help(this, kHelpReceiver),
      m_Unticked(MakePicture(ImageResources::IMG_CheckOff)), m_Ticked(MakePicture(ImageResources::IMG_CheckOn))
{
    m_Callback = callback;
    // The row reports itself as the source. OnChange tells the two rows apart by this address and
    // ignores a source it does not know.
    m_Source = this;
    m_Label.colourID = CPID_WidgetOptionContent_Fg;
    addAndMakeVisible(m_Label);
    if (m_Ticked != nullptr)
        m_Ticked->replaceColour(kTickedColour);
}

PopupAdvancedNetworkSettings_PagePTP::PTPReceiver::~PTPReceiver() = default;

void PopupAdvancedNetworkSettings_PagePTP::PTPReceiver::mouseDown(const juce::MouseEvent& e)
{
    // Both ends belong to the range: presses at x = 10 to 41 toggle, presses at 9 or 42 do
    // nothing.
    if (e.x < HitLeft || e.x > HitRight)
        return;
    // The flag flips before Notify because OnChange reads m_bTicked from the row; in the other
    // order the old state would be stored.
    m_bTicked = ! m_bTicked;
    Notify(false);
    repaint();
}

void PopupAdvancedNetworkSettings_PagePTP::PTPReceiver::paint(juce::Graphics& g)
{
    g.fillAll(findColour(CPID_WidgetOptionContent_Bkg0));
    auto* picture = m_bTicked ? m_Ticked.get() : m_Unticked.get();
    if (picture == nullptr || picture->GetDrawable() == nullptr)
        return;
    // The unticked picture follows the palette, which turns grey while another instance holds control.
    if (! m_bTicked)
        picture->replaceColour(findColour(CPID_WidgetOptionContent_Fg));
    // Seven pixels stay free above and below. A row 35 high gives a side of 21 at x = (46 - 35) /
    // 2 + 10 = 15, so the picture covers 15 to 36, inside the press range.
    const int side = getHeight() - 14;
    // A low page squeezes the row, and at 14 pixels or less there is no square left to draw into.
    if (side <= 0)
        return;
    const juce::Rectangle<float> square((float) ((46 - getHeight()) / 2 + 10), 7.0f, (float) side, (float) side);
    picture->GetDrawable()->drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
}

void PopupAdvancedNetworkSettings_PagePTP::PTPReceiver::resized()
{
    m_Label.setBounds(kLabelX, 0, juce::jmax(0, getWidth() - kLabelX), getHeight());
}

//==============================================================================
PopupAdvancedNetworkSettings_PagePTP::PTPDomain::PTPDomain(EditionCallback* callback)
    : m_Label(juce::translate(Texts::Domain)), m_Help(this, kHelpDomain)
{
    m_Callback = callback;
    m_Source = this;
    m_Label.colourID = CPID_WidgetOptionContent_Fg;
    addAndMakeVisible(m_Label);
    // Typed text is limited to three digits, so no minus sign can be entered. Numbers from 128 to
    // 999 can still be typed; IsValid catches those.
    m_Editor.setInputRestrictions(3, "0123456789");
    m_Editor.setJustification(juce::Justification::centred);
    m_Editor.addListener(this);
    addAndMakeVisible(m_Editor);
}

PopupAdvancedNetworkSettings_PagePTP::PTPDomain::~PTPDomain()
{
    m_Editor.removeListener(this);
}

int PopupAdvancedNetworkSettings_PagePTP::PTPDomain::GetValue() const
{
    // Leading zeros do not matter: "007" gives 7.
    return m_Editor.getText().getIntValue();
}

void PopupAdvancedNetworkSettings_PagePTP::PTPDomain::textEditorTextChanged(juce::TextEditor&)
{
    Notify(false);
    // Any digit can make the value valid or invalid (12 is valid, 128 is not), so the outline has
    // to be drawn anew after each change.
    repaint();
}

void PopupAdvancedNetworkSettings_PagePTP::PTPDomain::paint(juce::Graphics& g)
{
    const auto background = findColour(CPID_WidgetOptionContent_Bkg1);
    if (! background.isTransparent())
        g.fillAll(background);
}

void PopupAdvancedNetworkSettings_PagePTP::PTPDomain::paintOverChildren(juce::Graphics& g)
{
    if (IsValid())
        return;
    g.setColour(findColour(CPID_Error));
    // Drawn one pixel outside the editor. In a row 35 high the editor lies at (10, 5) with 32 by
    // 25 pixels, so the outline starts at (9, 4) and measures 34 by 27.
    g.drawRect(m_Editor.getBounds().expanded(1), 1);
}

void PopupAdvancedNetworkSettings_PagePTP::PTPDomain::resized()
{
    m_Label.setBounds(kLabelX, 0, juce::jmax(0, getWidth() - kLabelX), getHeight());
    m_Editor.setBounds(10, (getHeight() - 25) / 2, 32, 25);
}

//==============================================================================
PopupAdvancedNetworkSettings_PagePTP::PopupAdvancedNetworkSettings_PagePTP(PopupAdvancedNetworkSettings& popup)
    : PopupAdvancedNetworkSettings_BasePage(popup), m_Receiver(this), m_Domain(this)
{
    m_ListContainer.setVisible(false);
    // This size lasts until resized() gives the rows the page's width and a height of at most 35.
    m_Receiver.setSize(kControlWidth, kControlHeight);
    m_Domain.setSize(kControlWidth, kControlHeight);
    addAndMakeVisible(m_Receiver);
    addAndMakeVisible(m_Domain);
}

PopupAdvancedNetworkSettings_PagePTP::~PopupAdvancedNetworkSettings_PagePTP()
{
    // No edit may reach a page that is going away.
    m_Receiver.m_Callback = nullptr;
    m_Domain.m_Callback = nullptr;
}

void PopupAdvancedNetworkSettings_PagePTP::ResetFromSystemConfigData()
{
    if (m_pSystemFile == nullptr)
        return;
    // The temporary value and the row are set together: ApplyChanges reads the first and the user
    // sees the second.
    SetTempBoolValue(ExternalPTPMaster, m_pSystemFile->m_ExternalPTPMaster);
    m_Receiver.m_bTicked = m_pSystemFile->m_ExternalPTPMaster;
    m_Receiver.repaint();

    SetTempIntValue(PTPDomainValue, m_pSystemFile->m_PTPDomain);
    // Showing the stored value is not an edit: no change message.
    m_Domain.m_Editor.setText(juce::String(m_pSystemFile->m_PTPDomain), false);
    m_Domain.repaint();
}

void PopupAdvancedNetworkSettings_PagePTP::GetConfirmationTextIfNeeded(juce::StringArray& texts)
{
    if (m_bChanged)
        texts.add(Texts::Warning); // shown as it stands, untranslated
}

bool PopupAdvancedNetworkSettings_PagePTP::ApplyChanges()
{
    // Having no document counts as success, since there is nothing to write.
    if (m_pSystemFile == nullptr)
        return true;
    // The values come from the temporary store, not from the rows, so the document gets what
    // OnChange or the last reset put there.
    m_pSystemFile->m_ExternalPTPMaster = GetTempBoolValue(ExternalPTPMaster);
    m_pSystemFile->SetModifiedFlag(true);
    m_pSystemFile->m_PTPDomain = GetTempIntValue(PTPDomainValue);
    m_pSystemFile->SetModifiedFlag(true);
    return true;
}

bool PopupAdvancedNetworkSettings_PagePTP::CanSwitchToAnotherContext()
{
    // False while the field reads 128 or more, so an invalid domain holds the user on this page.
    return m_Domain.IsValid();
}

void PopupAdvancedNetworkSettings_PagePTP::OnChange(EditionCallbackSource* source)
{
    if (source == &m_Receiver)
        SetTempBoolValue(ExternalPTPMaster, m_Receiver.m_bTicked);
    else if (source == &m_Domain)
        SetTempIntValue(PTPDomainValue, m_Domain.GetValue());
}

void PopupAdvancedNetworkSettings_PagePTP::resized()
{
    PopupAdvancedNetworkSettings_BasePage::resized();
    // The switch takes its height first and the domain gets what is left. A page 50 high gives 35
    // and 15, one 20 high gives 20 and 0, so no height turns negative.
    const int receiverHeight = juce::jmin(kRowHeight, getHeight());
    m_Receiver.setBounds(0, 0, getWidth(), receiverHeight);
    m_Domain.setBounds(0, receiverHeight, getWidth(), juce::jmin(kRowHeight, getHeight() - receiverHeight));
}
