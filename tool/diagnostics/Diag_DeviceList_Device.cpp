/*
 * Shows one device as a tile and keeps it current. Refresh binds the tile to a device, a row and a
 * selection state; paint then asks GetTexts for freshly read facts and GetTextArea for their
 * places, so a plain repaint is enough to update them. Messages about the shown device trigger
 * that repaint and, on the selected tile, also repeat the selection through the owning list. The
 * tile keeps a reference to its device but only a plain reference to the list, which must outlive
 * it.
 */
#include "tool/diagnostics/Diag_DeviceList_Device.h"

#include "document/KHelpers.h"
#include "network/NetworkModelDeviceMessages.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "network/NetworkModelMessages.h"
#include "network/PhysicalNetworks.h"
#include "tool/diagnostics/Diag_DeviceList.h"
#include "tool/pages/look/ToolImageIds.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLookAndFeel.h"

namespace
{
using Types = NetworkModelMessageTypes::TypeId;

struct DeviceIcon
{
    int deviceType;
    int imageId;
};
const DeviceIcon kIcons[] = {
    { 77, IMG_SpeakerStationBanner }, { 78, IMG_BeltpackBanner },
    { 79, IMG_SpeakerStationBanner }, { 80, 12309 }, // the wallmount's picture among the configuration pages' PNGs
    { 84, IMG_SpeakerStationBanner },
};

// Matched by exact value against the upper half of the status word: 0x01030000 shifted right by 16
// is 0x0103, "Flashing Firmware".
struct StateName
{
    juce::uint32 state;
    const char* name;
};
const StateName kStateNames[] = {
    { 0x0000, "-" },
    { 0x0001, "Not Configured" },
    { 0x0002, "Running" },
    { 0x0100, "Downloading Firmware" },
    { 0x0101, "Firmware Rejected" },
    { 0x0102, "Firmware Download Failed" },
    { 0x0103, "Flashing Firmware" },
    { 0x0104, "Firmware Flash Failed" },
    { 0x0105, "Firmware Flash Succeeded" },
    { 0x0200, "Downloading File" },
    { 0x0201, "File Download Failed" },
    { 0x0202, "File Download Succeeded" },
};

// The position in this table is the status number, so 4 gives "KS_FirmwareFlashing". A name
// inserted in the middle would shift the meaning of those after it.
const char* const kToolStatusNames[] = { "KS_Idle",
                                         "KS_UploadingFirmware",
                                         "KS_FirmwareUploadRejected",
                                         "KS_FirmwareUploadFailed",
                                         "KS_FirmwareFlashing",
                                         "KS_FirmwareFlashingFailed",
                                         "KS_FirmwareFlashingSucceeded",
                                         "KS_ResetFactorySettings",
                                         "KS_UploadingSystemFile",
                                         "KS_SystemFileUploadFailed",
                                         "KS_SystemFileUploadSucceeded",
                                         "KS_ResetPending",
                                         "KS_Resetting" };

// Daisy-chain node types of the display sort.
enum NodeType
{
    NT_First = 1,
    NT_Last = 16,
    NT_Inside = 17
};

constexpr int kIconHeight = 20;
constexpr int kLeft = 10;
constexpr int kTitleTop = 7;
constexpr int kConnectorOffset = 8;
constexpr int kTextGap = 10;
constexpr float kFontHeight = 14.0f;

/** The width of the tile's icon: image 4125 drawn 20 pixels high, or 50 when the store cannot draw it. */
int iconWidth()
{
    if (auto* lookAndFeel = KLookAndFeel::GetDefault())
        if (const auto picture = lookAndFeel->GetImageResources().GetDrawable(IMG_SpeakerStationBanner))
            if (auto* drawable = picture->GetDrawable())
            {
                // The picture's proportions are kept: bounds of 100 by 40 give 20 * 100 / 40 = 50
                // pixels. A height of zero falls through to the fixed width instead of dividing by
                // zero.
                const auto bounds = drawable->getDrawableBounds();
                if (bounds.getHeight() > 0.0f)
                    return (int) ((float) kIconHeight * bounds.getWidth() / bounds.getHeight());
            }
    return 50;
}

// The four subscribed message types have separate classes, each with its own m_pDevice, so the
// casts are tried in turn. The pointer is borrowed from the message; null means that the message
// names no device this tile could match.
NetworkModelDevice* deviceOf(MessageBaseClass* message)
{
    if (auto* m = dynamic_cast<NetworkModelMessages_OnDeviceStatusChange*>(message))
        return m->m_pDevice.get();
    if (auto* m = dynamic_cast<NetworkModelMessages_OnTarvikStatusChange*>(message))
        return m->m_pDevice.get();
    if (auto* m = dynamic_cast<NetworkModelMessages_OnDeviceCallAlarmFlagChange*>(message))
        return m->m_pDevice.get();
    if (auto* m = dynamic_cast<CNMRemoteAppVersionInfoReply*>(message))
        return m->m_pDevice.get();
    return nullptr;
}
} // namespace

Diag_DeviceList_Device::Diag_DeviceList_Device(Diag_DeviceList& list)
    : MessageHandler({ Types::OnDeviceStatusChange, Types::OnTarvikStatusChange, Types::OnDeviceCallAlarmFlagChange,
                       Types::CNMRemoteAppVersionInfoReply }),
      m_List(list)
{
    addAndMakeVisible(m_Title);
    addAndMakeVisible(m_Icon);
    // Clicks go to the tile, whichever part of it is hit.
    m_Title.setInterceptsMouseClicks(false, false);
    m_Icon.setInterceptsMouseClicks(false, false);
    setOpaque(true);
}

Diag_DeviceList_Device::~Diag_DeviceList_Device() = default;

void Diag_DeviceList_Device::Refresh(NetworkModelDevice::Ptr device, int row, bool selected)
{
    // Selection wins over the stripes; otherwise even and odd rows alternate.
    m_Background = findColour(selected       ? CPID_SelectedWidgetOptionContent_Bkg
                              : row % 2 == 0 ? CPID_WidgetOptionContent_Bkg0
                                             : CPID_WidgetOptionContent_Bkg1);
    // An opaque component promises JUCE to cover its whole area. With a translucent palette colour
    // the promise must be withdrawn, or what lies behind the tile would not be drawn first.
    setOpaque(m_Background.getAlpha() == 255);
    m_Row = row;
    m_Selected = selected;

    // The list reuses tiles, so the name and the layout are set only when the device changes,
    // while the colours follow every call.
    if (device != m_pDevice)
    {
        m_pDevice = device;
        if (m_pDevice != nullptr)
        {
            m_Icon.setVisible(true);
            m_Title.setText(m_pDevice->GetInstanceName(), juce::dontSendNotification);
            // resized() does nothing without a device, so a tile that got its size before its
            // device has to place its children now.
            resized();
        }
    }

    const int colourId = selected ? CPID_SelectedWidgetContent_Fg : CPID_WidgetContent_Fg;
    // The icon is set again even for the same device, because its colour depends on the selection.
    if (m_pDevice != nullptr)
        for (const auto& icon : kIcons)
            if (icon.deviceType == m_pDevice->m_DeviceType)
                m_Icon.SetImageID(icon.imageId, colourId);
    m_Title.setColour(juce::Label::textColourId, findColour(colourId));
    repaint();
}

void Diag_DeviceList_Device::resized()
{
    if (m_pDevice == nullptr)
        return;
    // In a tile 140 pixels high the icon starts at 70 and the title covers 7 to 63, since 70 - 14
    // leaves 56 pixels. GetTextArea starts from the title's right edge, so this width also moves
    // the facts.
    const int w = iconWidth();
    m_Icon.setBounds(kLeft, getHeight() / 2, w, kIconHeight);
    m_Title.setBounds(kLeft, kTitleTop, w, getHeight() / 2 - 2 * kTitleTop);
}

juce::String Diag_DeviceList_Device::GetDeviceStateName(juce::uint32 state)
{
    for (const auto& s : kStateNames)
        if (s.state == state)
            return s.name;
    return {};
}

juce::String Diag_DeviceList_Device::GetToolStatusName(int status)
{
    // The check also rejects negative numbers, which would otherwise read outside the table.
    return juce::isPositiveAndBelow(status, (int) juce::numElementsInArray(kToolStatusNames))
               ? juce::String(kToolStatusNames[status])
               : juce::String();
}

juce::StringArray Diag_DeviceList_Device::GetTexts() const
{
    juce::StringArray texts;
    if (m_pDevice == nullptr)
        return texts;
    auto& device = *m_pDevice;
    const auto& app = device.GetRemoteApp();

    // These defaults stand when the device has no remote application; a status word of 0 then
    // reads as state "-".
    CNM::Identity identity;
    juce::uint32 statusWord = 0;
    bool sendOK = true;
    if (app != nullptr)
    {
        identity = app->GetIdentity();
        {
            // The status word is copied under the application's lock, and the inner block releases
            // it before any text is built.
            CNM::ScopedLock l(app->m_Lock);
            statusWord = app->m_StatusWord;
        }
        sendOK = app->m_AsyncSendOK.load();
    }

    const auto server = device.GetRemoteServerIP();
    juce::StringArray compatible;
    // The list is held by value because the interface pointers taken from it in the loop are used
    // while it is alive.
    auto hosts = m_List._GetHostInterfaces();
    for (int i = 0; i < hosts.GetInterfaceCount(); ++i)
    {
        const auto* itf = hosts.GetInterface(i);
        // An adapter counts as compatible when the device's server address lies in its subnet,
        // whether or not the device was discovered through it.
        if (PhysicalNetworks::IsAddressInSubnet(server, itf->m_Address, itf->m_Mask))
            compatible.add(NetworkModelDevice::TextFromDevice(itf->GetAdapterFullName()));
    }

    const auto version = device.m_CurrentStatus.GetVersionInfo();
    // The order of these additions decides the places: GetTextArea gives the first four texts a
    // full row and the later ones half a row, so the long texts must come first.
    texts.add("From NICs: " + m_List._GetDiscoveryAdapterNames(identity.InstanceID).joinIntoString(","));
    texts.add("Comp NICs: " + compatible.joinIntoString(","));
    texts.add("System: " + device.GetSystemName() + " (" + juce::String::toHexString((juce::int64) identity.SystemSubID)
              + ")");
    // One 64-bit value carries both versions: 0x0102000003040000 splits into hardware 0x01020000
    // and software 0x03040000.
    texts.add("Versions: HW " + KHelpers::FormatVersion((juce::uint32)(version >> 32)) + " SW "
              + KHelpers::FormatVersion((juce::uint32)(version & 0xffffffffu)));
    texts.add("IP: " + server.ToString());
    texts.add("MAC: " + device.GetMACAddress());
    texts.add("App: " + GetDeviceStateName(statusWord >> 16));
    texts.add("Proxy: " + GetToolStatusName(device.GetTarvikStatus()));
    texts.add(juce::String("Session: ") + (sendOK ? "" : "Async Failed"));
    texts.add("Retries:" + juce::String(device.GetStateMachine().GetSendCount()));
    return texts;
}

juce::Rectangle<int> Diag_DeviceList_Device::GetTextArea(int index) const
{
    const int x0 = m_Title.getRight() + kTextGap;
    // Rounding down to an even width lets two halves fill a row exactly. With the title ending at
    // 60 and a tile 471 wide, x0 is 70, w is 400 and h, the half width, is 200. Index 7 then has
    // pair 1 and half 1, which puts it at x 270 and y 80.
    const int w = 2 * ((getWidth() - x0) / 2);
    const int h = w / 2;
    // Four full-width rows, then three rows of two halves.
    if (index < 4)
        return { x0, index * RowHeight, w, RowHeight };
    const int pair = (index - 4) / 2;
    const int half = (index - 4) % 2;
    return { x0 + half * h, (4 + pair) * RowHeight, h, RowHeight };
}

void Diag_DeviceList_Device::paint(juce::Graphics& g)
{
    g.fillAll(m_Background);
    if (m_pDevice == nullptr)
        return;

    int nodeType = 0;
    {
        // The node type is copied under the status lock, so the drawing below works on one value
        // without holding it.
        const juce::ScopedLock sl(m_pDevice->m_CurrentStatus.m_Lock);
        nodeType = m_pDevice->m_CurrentStatus.DaisyChainNodeType;
    }
    g.setColour(juce::Colours::white);
    const int x = m_Title.getX() - kConnectorOffset;
    // The bend sits at two thirds of the height, 93 of 140. The first node draws from there to the
    // bottom edge, the last from the top edge down to it, and inner nodes the full height, so the
    // pieces join into one line only when chain members are neighbouring rows in chain order.
    const int y0 = 2 * getHeight() / 3;
    const int h = getHeight();
    switch (nodeType)
    {
        case NT_First: g.fillRect(x, y0, 1, h - y0); break;
        case NT_Last:
            if (h >= 2)
                g.fillRect(x, 0, 1, y0);
            break;
        case NT_Inside: g.fillRect(x, 0, 1, h); break;
        default: break;
    }
    // The short arm from the line towards the icon is drawn for chain members only.
    if (nodeType == NT_First || nodeType == NT_Last || nodeType == NT_Inside)
        g.fillRect(x, y0, kConnectorOffset, 1);

    g.setFont(juce::Font(kFontHeight));
    const auto texts = GetTexts();
    for (int i = 0; i < texts.size(); ++i)
        g.drawText(texts[i], GetTextArea(i), juce::Justification::centredLeft, true);
}

void Diag_DeviceList_Device::paintOverChildren(juce::Graphics& g)
{
    if (m_pDevice == nullptr)
        return;
    g.setColour(juce::Colours::yellow);
    // This runs after the title and icon are painted, so the alarm's fill covers the whole tile,
    // facts included. The call outline leaves them readable, and its size is held at zero for a
    // tile less than 2 pixels wide or high.
    switch (m_pDevice->m_CallAlarmFlags.load())
    {
        case NetworkModelDevice::DeviceCallAlarm_Call:
            g.drawRect(1, 1, juce::jmax(0, getWidth() - 2), juce::jmax(0, getHeight() - 2), 2);
            break;
        case NetworkModelDevice::DeviceCallAlarm_Alarm: g.fillAll(); break;
        default: break;
    }
}

void Diag_DeviceList_Device::mouseDown(const juce::MouseEvent&)
{
    // The tile does not mark itself as selected; the list first resets the old row and then
    // updates this one.
    if (m_pDevice != nullptr)
        m_List.OnSelected(m_pDevice);
}

void Diag_DeviceList_Device::OnMessage(MessageBaseClass* message)
{
    // Tiles receive these messages for any device, so each one filters for its own by identity.
    if (m_pDevice == nullptr || deviceOf(message) != m_pDevice.get())
        return;
    // Every panel re-reads the selected device; the reference outlives whatever the panels do meanwhile.
    const auto device = m_pDevice;
    if (m_Selected)
        m_List.OnSelected(device);
    repaint();
}
