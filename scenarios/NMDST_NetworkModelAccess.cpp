/*
 * Answers the scenario tasks' questions about online devices from the live network model and
 * passes their orders on to the device, its state machine, the popups and the message queue.
 * Readings come from the device's remote app (identity, address, presence, status word) or from
 * its current status. Where the remote app is missing, the getters return a neutral value, so a
 * caller cannot tell a 0 or an empty id from a real reading. Status fields read directly are
 * copied out under the lock of the object that holds them.
 */
#include "scenarios/NMDST_NetworkModelAccess.h"

#include "foundation/MessageQueue.h"
#include "network/CNMFileDownloader.h"
#include "network/NetworkModel.h"
#include "scenarios/MainMenuMessage_ShowSelectDevicesPage.h"
#include "widgets/popups/PopupInfo.h"
#include "widgets/popups/ProgressOverlay.h"

// Searches the model's device list from the start and returns the first match. Null means either
// that no such device is listed or that there is no network model at present.
NetworkModelDevice::Ptr NMDST_NetworkModelAccess::FindDevice(const CNM::InstanceID& id)
{
    if (NetworkModel::m_pInstance == nullptr)
        return nullptr;
    for (auto* device : NetworkModel::m_pInstance->GetDevices().GetDevices())
        if (GetInstanceID(*device) == id)
            return device;
    return nullptr;
}

// A device without a remote app yields a default-constructed id.
CNM::InstanceID NMDST_NetworkModelAccess::GetInstanceID(NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    return app != nullptr ? app->GetInstanceID() : CNM::InstanceID();
}

juce::String NMDST_NetworkModelAccess::GetInstanceName(NetworkModelDevice& device)
{
    return device.GetInstanceName();
}

// The type is the model code of the announced identity; 0 stands for a device without a remote
// app.
int NMDST_NetworkModelAccess::GetDeviceType(NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    return app != nullptr ? int(app->GetIdentity().ModelCode) : 0;
}

bool NMDST_NetworkModelAccess::IsDeviceAccessible(NetworkModelDevice& device)
{
    auto* model = NetworkModel::m_pInstance;
    return model != nullptr && model->GetPhysicalNetworks().IsDeviceAccessible(device);
}

// The address is converted by way of its text form; without a remote app the result is the
// all-zero address, which a comparison with a real target will not match.
KIP NMDST_NetworkModelAccess::GetRemoteServerIP(NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    KIP ip;
    ip.SetFromString(app != nullptr ? juce::String(app->GetFirstAccessAddress().toString().c_str()) : "0.0.0.0");
    return ip;
}

juce::uint32 NMDST_NetworkModelAccess::GetStatusWord(NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    if (app == nullptr)
        return 0;
    // The status word belongs to the remote app and is guarded by that object's lock, not by the
    // device status lock used further down. The value is copied before the lock is released.
    const CNM::ScopedLock sl(app->m_Lock);
    return app->m_StatusWord;
}

// A device without a remote app is reported as lost, so callers need no null case of their own.
CNM::RemoteAppPresenceStatus NMDST_NetworkModelAccess::GetPresenceStatus(NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    return app != nullptr ? app->GetPresenceStatus() : CNM::PS_Lost1st;
}

int NMDST_NetworkModelAccess::GetDaisyChainNodeType(NetworkModelDevice& device)
{
    const juce::ScopedLock sl(device.m_CurrentStatus.m_Lock);
    return device.m_CurrentStatus.DaisyChainNodeType;
}

// While the record is not valid, dhcp and text are left as the caller set them; use them only
// after a true result. The lock is held across both copies so that they come from the same record.
bool NMDST_NetworkModelAccess::GetNetworkSettings(NetworkModelDevice& device, bool& dhcp, juce::String& text)
{
    auto& status = device.m_CurrentStatus;
    const juce::ScopedLock sl(status.m_Lock);
    if (! status.m_NetworkSettings.m_Valid)
        return false;
    dhcp = status.m_NetworkSettings.m_DHCP;
    text = status.m_NetworkSettings.m_Text;
    return true;
}

void NMDST_NetworkModelAccess::QueryNetworkSettings(NetworkModelDevice& device)
{
    device.m_CurrentStatus.QueryNetworkSettings();
}

// Tests the record that fits the device before reading the time, and leaves upTimeMs untouched on
// false.
bool NMDST_NetworkModelAccess::GetUpTime(NetworkModelDevice& device, juce::int64& upTimeMs)
{
    auto& status = device.m_CurrentStatus;
    {
        // A device that reports its up time answers through that record, any other through its support data.
        const juce::ScopedLock sl(status.m_Lock);
        const auto& record = status.m_UpTimeReported ? status.m_UpTimeInfo : status.m_SupportDataInfo;
        if (! record.m_Valid)
            return false;
    }
    // Read after the block above has ended, so the lock taken there is no longer held during this
    // call.
    upTimeMs = status.GetUpTime();
    return true;
}

void NMDST_NetworkModelAccess::QueryUpTimeInfo(NetworkModelDevice& device)
{
    device.m_CurrentStatus.QueryUpTimeInfo();
}

void NMDST_NetworkModelAccess::SetTarvikStatus(NetworkModelDevice& device, TarvikStatus status, float progress)
{
    device.GetStateMachine().SetTarvikStatus(status, progress);
}

void NMDST_NetworkModelAccess::WriteDevlog(NetworkModelDevice& device, const juce::String& line)
{
    device.WriteDevlog(line);
}

void NMDST_NetworkModelAccess::SendImmediateReset(NetworkModelDevice& device)
{
    device.SendImmediateReset();
}

void NMDST_NetworkModelAccess::SendGeneralPurposeString(NetworkModelDevice& device, juce::uint32 id,
                                                        const juce::String& text, bool forceMulticast)
{
    device.SendGeneralPurposeString((int) id, text, forceMulticast);
}

// The overlay object may not exist, which counts as not shown; a task then simply asks for it
// again with ShowProgress.
bool NMDST_NetworkModelAccess::IsProgressShown()
{
    return ProgressOverlay::m_pInstance != nullptr && ProgressOverlay::m_pInstance->IsShown();
}

void NMDST_NetworkModelAccess::ShowProgress(int animation, const juce::String& text, float progress)
{
    ProgressOverlay::Show(animation, text, progress);
}

void NMDST_NetworkModelAccess::HideProgress()
{
    ProgressOverlay::Hide();
}

// The popup takes HTML, so the text is escaped first; a device name containing "<" would otherwise
// be read as markup. Callers pass plain text here, whereas ShowMessageBox expects ready HTML.
void NMDST_NetworkModelAccess::ShowMessage(const juce::String& title, const juce::String& text)
{
    // A box of the tool's own, not waited for; the device names in the text are shown as written.
    PopupInfo::showMessageBox(PopupInfoIcon_Warning, title, PopupInfo::EscapeText(text), {}, nullptr, true);
}

// The hash is part of the identity the device announces, so no query is needed; 0 is returned
// without a remote app.
juce::uint32 NMDST_NetworkModelAccess::GetConfigHash(NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    return app != nullptr ? app->GetIdentity().SystemSubID : 0;
}

// Keeps the low 32 bits of the version information: 0x0000000302050000 gives 0x02050000.
juce::uint32 NMDST_NetworkModelAccess::GetFirmwareVersion(NetworkModelDevice& device)
{
    return juce::uint32(device.m_CurrentStatus.GetVersionInfo() & 0xFFFFFFFFu);
}

// Tells a reply that has arrived from a version value that merely reads 0.
bool NMDST_NetworkModelAccess::IsVersionReceived(NetworkModelDevice& device)
{
    const juce::ScopedLock sl(device.m_CurrentStatus.m_Lock);
    return device.m_CurrentStatus.m_VersionInfo.m_Valid;
}

void NMDST_NetworkModelAccess::QueryVersionInfo(NetworkModelDevice& device)
{
    device.m_CurrentStatus.QueryVersionInfo();
}

// Progress and status are fetched by two separate calls to the state machine.
TarvikStatus NMDST_NetworkModelAccess::GetTarvikStatus(NetworkModelDevice& device, float& progress)
{
    auto& machine = device.GetStateMachine();
    progress = machine.GetProgress();
    return machine.GetTarvikStatus();
}

// The request goes through the model by instance id, not through the device object.
void NMDST_NetworkModelAccess::FileUploadRequest(const juce::File& file, NetworkModelDevice& device)
{
    NetworkModel::FileUploadRequest(file, CNMFileDownloader::ConfigurationFileType, GetInstanceID(device));
}

// Replaces the default, which fills only the mode and the text; the tasks that compare addresses
// need ip, mask and gateway as well. On false the record is unchanged, and the lock keeps the five
// fields from one reply together.
bool NMDST_NetworkModelAccess::GetNetworkSettingsRecord(NetworkModelDevice& device, NetworkSettingsRecord& record)
{
    auto& status = device.m_CurrentStatus;
    const juce::ScopedLock sl(status.m_Lock);
    const auto& settings = status.m_NetworkSettings;
    if (! settings.m_Valid)
        return false;
    record.dhcp = settings.m_DHCP;
    record.ip = settings.m_IP;
    record.mask = settings.m_SubnetMask;
    record.gateway = settings.m_Gateway;
    record.text = settings.m_Text;
    return true;
}

// With dhcp set, the task passes null addresses for the other three.
void NMDST_NetworkModelAccess::SendNetworkConfig(NetworkModelDevice& device, bool dhcp, const KIP& ip, const KIP& mask,
                                                 const KIP& gateway)
{
    device._SendNetworkConfig(dhcp, ip, mask, gateway);
}

bool NMDST_NetworkModelAccess::SendFirmwareUpdateRequest(const FirmwareCacheFile::Ptr& image, const CNM::InstanceID& id)
{
    return NetworkModel::SendFirmwareUpdateRequest(image, id);
}

// The last argument makes the popup return at once; without it the call comes back only when the
// box has been closed. Title aside, html is passed on unescaped, so callers escape names
// themselves.
void NMDST_NetworkModelAccess::ShowMessageBox(int icon, const juce::String& title, const juce::String& html,
                                              const juce::String& button, bool wait)
{
    if (wait)
        PopupInfo::showMessageBox(PopupInfoIconType(icon), title, html, button);
    else
        PopupInfo::showMessageBox(PopupInfoIconType(icon), title, html, button, nullptr, true);
}

// With three buttons the question box is used and icon is ignored. With fewer than two, buttons[1]
// is an empty string, since a juce::StringArray returns that for an index out of range.
int NMDST_NetworkModelAccess::ShowOkCancelBox(int icon, const juce::String& title, const juce::String& html,
                                              const juce::StringArray& buttons, int defaultResult)
{
    if (buttons.size() > 2)
        return PopupInfo::showQuestionBox(title, html, buttons[0], buttons[1], buttons[2], defaultResult);
    return PopupInfo::showOkCancelBox(PopupInfoIconType(icon), title, html, buttons[0], buttons[1], defaultResult);
}

// Only queues the request, so the page has not changed yet when this returns.
void NMDST_NetworkModelAccess::ShowSelectDevicesPage()
{
    MessageQueue::QueueMessage(new MainMenuMessage_ShowSelectDevicesPage());
}
