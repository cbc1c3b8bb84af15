/*
 * Shows one device per row and checks its address. SetDevice loads the address editor, from the
 * list's stored text while fixed addresses are on and from the device itself while they are off,
 * then runs the checks and the layout. An edit arrives in OnChange, which checks this row, hands a
 * changed address to the list and has the list update its rows, since one address can clash with
 * another row's. The list owns the shared state, such as the mode, the stored addresses, the
 * toolbar's network values and the ping results.
 */
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_DeviceItem.h"

#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices_Devices.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"

using DevicesPage = PopupAdvancedNetworkSettings_PageDevices;

namespace
{
constexpr int kHelpFixedOff = 8007;
constexpr int kHelpFixedOn = 8016;

/** The picture of a device type; 0 for types without one. */
int PictureOfType(int deviceType)
{
    // Types 77 and 84 share a picture. The 0 of the default case makes SetDevice skip loading an
    // image.
    switch (deviceType)
    {
        case 77:
        case 84: return 0x300B;
        case 78: return 0x3001;
        case 79: return 0x300E;
        case 80: return 0x3014;
        default: return 0;
    }
}
} // namespace

PopupAdvancedNetworkSettings_DeviceItem::PopupAdvancedNetworkSettings_DeviceItem(
    PopupAdvancedNetworkSettings_PageDevices_Devices& list)
    : m_List(list), m_Help(this, kHelpFixedOff), m_AddressEditor(this, nullptr)
{
    const auto* layout = KLayoutManager::GetDefault();
    m_NameLabel.setJustificationType(juce::Justification::centredLeft);
    m_AddressCaption.setText(juce::translate(DevicesPage::Texts::AddressCaption), juce::dontSendNotification);
    m_AddressCaption.setJustificationType(juce::Justification::centred);
    m_ErrorLabel.setJustificationType(juce::Justification::centredLeft);
    if (layout != nullptr)
    {
        m_NameLabel.setFont(layout->m_FontSemiBold);
        m_AddressCaption.setFont(layout->m_FontRegular);
        m_ErrorLabel.setFont(layout->m_FontRegular);
    }
    for (auto* label : { &m_NameLabel, &m_AddressCaption, &m_ErrorLabel })
    {
        // Clicks on a label pass through to the row behind it.
        label->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*label);
    }
    m_Picture.setImagePlacement(juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid
                                | juce::RectanglePlacement::onlyReduceInSize);
    m_Picture.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(m_Picture);
    addAndMakeVisible(m_AddressEditor);
}

PopupAdvancedNetworkSettings_DeviceItem::~PopupAdvancedNetworkSettings_DeviceItem() = default;

void PopupAdvancedNetworkSettings_DeviceItem::SetDevice(NetworkModelDevice::Ptr device, int rowIndex)
{
    m_pDevice = device;
    // The low bit of the index alternates between two neighbouring colour ids: row 4 takes Bkg0,
    // row 5 the id after it.
    m_Background = findColour(CPID_WidgetOptionContent_Bkg0 + (rowIndex & 1));
    // JUCE does not draw what lies behind an opaque component, so a translucent background must
    // not claim to be opaque.
    setOpaque(m_Background.getAlpha() == 255);
    const bool manual = m_List.IsManualIPModeActive();
    m_Help.SetHelpId(manual ? kHelpFixedOn : kHelpFixedOff);

    const auto foreground = findColour(CPID_WidgetOptionContent_Fg);
    for (auto* label : { &m_NameLabel, &m_AddressCaption })
        label->setColour(juce::Label::textColourId, foreground);
    m_ErrorLabel.setColour(juce::Label::textColourId, findColour(CPID_Error));

    if (m_pDevice == nullptr)
    {
        m_NameLabel.setVisible(false);
        m_Picture.setVisible(false);
    }
    else
    {
        // A type without a picture keeps the one shown before.
        if (const int picture = PictureOfType(m_pDevice->m_DeviceType); picture != 0)
            if (auto* lookAndFeel = KLookAndFeel::GetDefault())
                m_Picture.setImage(lookAndFeel->GetImageResources().GetPng(picture));
        m_NameLabel.setText(m_pDevice->GetInstanceName(), juce::dontSendNotification);
        m_NameLabel.setVisible(true);
        m_Picture.setVisible(true);

        if (manual)
        {
            KIP stored(KIP::Kind_Plain);
            stored.SetFromString(m_List.GetStoredAddress(m_pDevice->GetInstanceName()));
            m_AddressEditor.SetIP(stored);
        }
        else
        {
            KIP current(KIP::Kind_AutoIPAllowed);
            // Assigning just the fields leaves the object as it was constructed, with the kind
            // that allows automatic addresses.
            current.fields = m_pDevice->GetRemoteServerIP().fields;
            m_AddressEditor.SetIP(current);
        }
        m_AddressEditor.setVisible(true);
        m_AddressEditor.SetReadOnly(! manual);
    }

    // The check reads the address back from the editor, so it has to follow SetIP. The layout is
    // repeated because resized() does nothing while the row has no device.
    UpdateOutlineAndErrorLabel();
    resized();
    repaint();
}

// Starts from the full-size font on each call, so a shorter message or a wider label gets its size
// back. Each step takes 5% off until the text fits or the height is no longer above 70%: from 15
// the limit is 10.5, and the seventh step, at about 10.48, ends the loop. A label without room
// keeps the full size.
void PopupAdvancedNetworkSettings_DeviceItem::_FitErrorFont()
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

void PopupAdvancedNetworkSettings_DeviceItem::_SetError(const juce::String& text, bool markEditor)
{
    m_bError = true;
    m_ErrorLabel.setText(text, juce::dontSendNotification);
    _FitErrorFont();
    if (markEditor)
    {
        m_AddressEditor.errorHighlight = true;
        m_AddressEditor.repaint();
    }
}

// Clears the previous result, then returns at the first problem found, so the order of the checks
// decides which message wins. Validity comes first, as the later comparisons need a well-formed
// address.
void PopupAdvancedNetworkSettings_DeviceItem::UpdateOutlineAndErrorLabel()
{
    m_bError = false;
    m_ErrorLabel.setText({}, juce::dontSendNotification);
    m_AddressEditor.errorHighlight = false;
    m_AddressEditor.repaint();
    if (m_pDevice == nullptr)
        return;

    m_AddressEditor.SetSubnetMask(m_List.GetSubnetMask());
    const KIP address = m_AddressEditor.GetIP();
    if (const int flags = address.CheckErrors())
    {
        _SetError(KIP::GetErrorString(flags), true);
        m_AddressEditor.EnableAllFields();
        return;
    }
    // The remaining checks concern fixed addresses; an address the device reports itself is tested
    // for validity alone.
    if (! m_List.IsManualIPModeActive())
        return;

    const auto name = m_pDevice->GetInstanceName();
    // Two devices of one name would share one fixed address and one entry in the configuration.
    if (m_List.GetSharedNames().contains(name))
    {
        _SetError(juce::translate(DevicesPage::Texts::SharedName) + " \"" + name + "\"", true);
        return;
    }

    const auto& toolbar = m_List.m_Toolbar;
    if (! KIP::IsIPMatchingNetworkConfig(address, toolbar.m_NetworkAddress.editor.GetIP(),
                                         toolbar.m_NetworkMask.editor.GetIP()))
    {
        _SetError(juce::translate(DevicesPage::Texts::NotMatching), true);
        m_AddressEditor.EnableAllFields();
        return;
    }

    // An address equal to the toolbar's gateway does not get this message and goes on to the ping
    // check.
    if (m_List._IsAnotherDeviceUsedFixedIP(address.ToString(), name)
        && address.GetIP32() != toolbar.m_Gateway.editor.GetIP().GetIP32())
    {
        _SetError(juce::translate(DevicesPage::Texts::UsedByAnother), true);
        return;
    }

    // The device's own address answers its ping: only another host's answer counts.
    KIP current(KIP::nullIP);
    {
        // The lock covers just the copy of the address and is released before the list is asked
        // for ping results.
        const juce::ScopedLock sl(m_pDevice->m_CurrentStatus.m_Lock);
        current = m_pDevice->m_CurrentStatus.m_NetworkSettings.m_IP;
    }
    const juce::uint32 value = address.GetIP32();
    // Either the address in the device's status or the one of its remote server counts as its own.
    const bool own = value == current.GetIP32() || value == m_pDevice->GetRemoteServerIP().GetIP32();
    // This message appears without the editor's error highlight, unlike the others.
    if (! own && m_List.GetIPPresenceFromPingResult(address))
        _SetError(juce::translate(DevicesPage::Texts::InUse), false);
}

void PopupAdvancedNetworkSettings_DeviceItem::OnChange(EditionCallbackSource* source)
{
    if (m_pDevice == nullptr || source != &m_AddressEditor)
        return;
    const KIP address = m_AddressEditor.GetIP();
    const bool pingable = address.CheckErrors() == 0;
    if (pingable)
        m_List.Ping(address.ToString());
    UpdateOutlineAndErrorLabel();

    const auto name = m_pDevice->GetInstanceName();
    KIP stored(KIP::Kind_Plain);
    stored.SetFromString(m_List.GetStoredAddress(name));
    // An address with errors is stored as well, so the list holds what the user typed; it is just
    // not pinged.
    if (! address.CompareFields(stored))
    {
        m_List.StoreAddress(name, address.ToString());
        if (pingable)
            m_List.Ping(address.ToString());
    }
    // Comes after the store, so that the other rows are compared with the new address.
    m_List.UpdateAllRows();
}

void PopupAdvancedNetworkSettings_DeviceItem::resized()
{
    if (m_pDevice == nullptr)
        return;
    // Positions derive from the constant Height of 70, not from the current height: the editor
    // starts at y 35, its caption fills y 10 to 35 and the name y 7 to 35. The column comes from
    // the list, which keeps the editors of all rows aligned.
    const int w = getWidth();
    const int h = Height;
    const int columnX = m_List.GetAddressColumnX();
    const int editorWidth = m_List.GetAddressEditorWidth();
    const int editorHeight = m_List.m_Toolbar.m_NetworkMask.editor.getHeight();

    // 44 pixels from y 28 would run 2 pixels past the row; the picture shrinks to what is left.
    m_Picture.setBounds(h, 28, w / 2, juce::jmin(44, h - 28));
    m_AddressEditor.setBounds(columnX, h / 2, editorWidth, editorHeight);
    m_AddressCaption.setBounds(columnX, m_AddressEditor.getY() - 25, editorWidth, 25);
    m_NameLabel.setBounds(m_Picture.getX(), 7, columnX - m_Picture.getX(), h / 2 - 7);
    // The message takes what is left of the row, 7 pixels after the editor: with the column at 400
    // and an editor 150 wide it starts at 557.
    const int errorX = columnX + editorWidth + 7;
    m_ErrorLabel.setBounds(errorX, m_AddressEditor.getY(), w - errorX, editorHeight);
    // The label's width has just changed, and the font size depends on it.
    _FitErrorFont();
}

void PopupAdvancedNetworkSettings_DeviceItem::paint(juce::Graphics& g)
{
    // Fills the whole row, as SetDevice may have declared it opaque.
    g.fillAll(m_Background);
}
