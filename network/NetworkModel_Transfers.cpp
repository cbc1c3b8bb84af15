// The network model's operations that send firmware, configuration files and resets to devices.

#include "foundation/WorkingModeMonitor.h"
#include "network/FirmwareImageHeader.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelDeviceStateMachine.h"
#include "protocol/CNMMessages.h"

#include "network/NetworkModelDevice.h"
namespace
{
namespace Texts
{
const char* const brandMismatchTitle = "Brand mismatch";
// %DEV% is filled with the device's name after translation, so a translated text must keep it; the
// English text itself is the lookup key of TRANS.
const char* const brandMismatch = "The device %DEV% is not a KORVANE device.\nOperation canceled.";
const char* const typeMismatchTitle = "Device type mismatch";
const char* const typeMismatch = "The device %DEV% is not compatible with the selected firmware.\nOperation canceled.";
const char* const ok = "OK";
const char* const popupSource = "Popup";
const char* const notCompatible = "Device not compatible with selected firmware";
const char* const firmwareNotAccessible = "Failed to send firmware upload request, device not accessible";
const char* const firmwareSent = "Send firmware upload request";
const char* const firmwareNotValid = "Failed to send firmware upload request, image not valid";
const char* const fileNotAccessible = "Failed to send file upload request, device not accessible";
const char* const fileSent = "Send file upload request";
const char* const fileUploadDevlog = "FileUpload ";
const char* const reset = "Reset";
const char* const sendResetIfPending = "SendResetIfPending";
} // namespace Texts

constexpr int kErrorIcon = 2;
constexpr int kMakerBrand = 2;
constexpr CNM::FilePurposes kFirmwarePurpose = 2;

/** The device type code the firmware check uses: a known model, else 0. */
int firmwareTypeCode(juce::uint32 modelCode)
{
    switch (modelCode)
    {
        case 77:
        case 78:
        case 79:
        case 80:
        case 84: return static_cast<int>(modelCode);
        default: return 0;
    }
}

/** The type an image announces: stations of type 84 take the images of type 79. */
juce::uint32 announcedImageType(int imageType)
{
    if (imageType == 84)
        return 79;
    return firmwareTypeCode(static_cast<juce::uint32>(imageType));
}

/** A device's own name put into a message box's HTML text: shown as written, never read as markup. */
juce::String escapeMarkup(const juce::String& plain)
{
    // The ampersand must go first. Replaced last, it would also hit the ampersands that the other
    // two replacements add, and a name such as A<B would show the entity's letters instead of the
    // sign.
    return plain.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
}
} // namespace

// Returns a device only if it has a remote app whose instance ID is still the one asked for, so
// callers such as SendFirmwareUpdateRequest can use GetRemoteApp() without a null test. Null also
// stands for no model.
NetworkModelDevice::Ptr NetworkModel::FindDevice(const CNM::InstanceID& device)
{
    auto* model = m_pInstance;
    if (model == nullptr)
        return nullptr;
    // Through the collection's index, without copying the device list: called for every announcement.
    auto found = model->m_Devices.FindDevice(device);
    return found != nullptr && found->GetRemoteApp() != nullptr && found->GetRemoteApp()->GetInstanceID() == device
               ? found
               : nullptr;
}

// An empty text means there is no model, and ? an ID that finds no device; the log functions below
// write - for the latter.
juce::String NetworkModel::GetDeviceNameFromInstanceID(const CNM::InstanceID& device)
{
    if (m_pInstance == nullptr)
        return {};
    auto found = FindDevice(device);
    return found != nullptr ? found->GetInstanceName() : juce::String("?");
}

juce::ReferenceCountedArray<NetworkModelDevice> NetworkModel::GetAllDevices()
{
    // Returned by value, so the caller's list holds its own references and does not change when
    // the model's collection does.
    if (m_pInstance == nullptr)
        return {};
    return m_pInstance->m_Devices.GetDevices();
}

void NetworkModel::LogInfo(const CNM::InstanceID& device, const juce::String& event, const juce::String& details)
{
    if (m_pInstance == nullptr)
        return;
    auto found = FindDevice(device);
    LogInfo(found != nullptr ? found->GetInstanceName() : juce::String("-"), event, details);
}

void NetworkModel::LogError(const CNM::InstanceID& device, const juce::String& event, const juce::String& details)
{
    if (m_pInstance == nullptr)
        return;
    auto found = FindDevice(device);
    LogError(found != nullptr ? found->GetInstanceName() : juce::String("-"), event, details);
}

// Checks the image, then the device's brand, type and access, and sets up the transfer in the
// engine only when all have passed. True means the request was handed over, not that the device
// has taken the image.
bool NetworkModel::SendFirmwareUpdateRequest(const FirmwareCacheFile::Ptr& image, const CNM::InstanceID& id)
{
    auto* model = m_pInstance;
    if (model == nullptr || image == nullptr)
        return false;
    // Only an image whose header, device type and size hold up goes to a device, whoever made it.
    const auto header = FirmwareImageHeader::Read(image->data.getData(), image->data.getSize());
    if (! image->valid || ! header.IsValid() || header.m_DeviceType != static_cast<juce::int32>(image->deviceType))
    {
        LogError(id, Texts::firmwareNotValid,
                 image->file.getFullPathName() + " (" + FirmwareImageHeader::DescribeResult(header.m_Result) + ")");
        return false;
    }
    // Registered even when this device is refused: a later request for the image reuses the id.
    const int fileId = model->m_FirmwareTransferCache.GetFileId(image);

    auto device = FindDevice(id);
    if (device == nullptr)
        return false;
    const auto identity = device->GetRemoteApp()->GetIdentity();
    const auto name = NetworkModelDevice::TextFromDevice(identity.InstanceName);
    // Translates the fixed text first and puts the name in afterwards; the other way round the
    // lookup would not find the text. Without a handler no box is shown, but the request is
    // refused all the same.
    auto showBox = [model, &name](const char* title, const char* message) {
        if (model->m_pHandler != nullptr)
            model->m_pHandler->ShowMessageBox(kErrorIcon, TRANS(title),
                                              TRANS(message).replace("%DEV%", escapeMarkup(name)), TRANS(Texts::ok));
    };
    if (identity.ManufacturerCode != static_cast<juce::uint32>(kMakerBrand))
    {
        showBox(Texts::brandMismatchTitle, Texts::brandMismatch);
        return false;
    }
    const int deviceType = firmwareTypeCode(identity.ModelCode);
    // An image of type 79 fits devices of type 79 and 84. An image of type 84 fits only type 84,
    // and is still announced as 79 in the request.
    const bool compatible = deviceType == static_cast<int>(image->deviceType)
                            || (deviceType == 84 && static_cast<int>(image->deviceType) == 79);
    if (! compatible)
    {
        LogInfo(Texts::popupSource, Texts::notCompatible, {});
        showBox(Texts::typeMismatchTitle, Texts::typeMismatch);
        return false;
    }
    if (! model->m_PhysicalNetworks.IsDeviceAccessible(*device))
    {
        LogError(id, Texts::firmwareNotAccessible, image->file.getFullPathName());
        return false;
    }

    const auto* monitor = WorkingModeMonitor::m_pInstance;
    const auto mode = monitor != nullptr ? monitor->GetWorkingMode() : WM_HardProduction;
    const bool paced = mode == WM_Development || mode == WM_AppCoding;
    // Set on each request that gets this far, so a delay of 0 replaces one left from an earlier
    // paced transfer. Pacing takes one of the two development modes and a handler to give the
    // delay; a missing monitor counts as production, with no delay.
    model->m_Engine.SetChunkDelay(
        paced && model->m_pHandler != nullptr ? model->m_pHandler->GetFileTransferChunkDelayMs() : 0);

    // The monitor and the engine learn of the file ID and data before the request goes out,
    // because the device may start to pull the file as soon as it has the request.
    model->m_Engine.GetFileTransferMonitor().InitiateFileTransfer(id, true, fileId,
                                                                  static_cast<juce::uint32>(image->data.getSize()));
    model->m_Engine.SetFileInfo(kFirmwarePurpose, static_cast<juce::uint32>(fileId),
                                static_cast<juce::uint32>(image->data.getSize()),
                                static_cast<const juce::uint8*>(image->data.getData()));

    // The device's end states (rejected, download failed) count only from the uploading status.
    device->GetStateMachine().SetTarvikStatus(KS_UploadingFirmware, 0.0f);

    CNM::MsgFirmwareUpdate request;
    request.m_ImageVersion = image->version.value;
    request.m_TargetModelCode = announcedImageType(static_cast<int>(image->deviceType));
    request.m_ImageLength = static_cast<juce::uint32>(image->data.getSize());
    request.m_ImageCheck = image->check;
    request.m_FileID = static_cast<juce::uint32>(fileId);
    model->m_Engine.SendToInstanceID(id, request, false, false);

    LogInfo(id, Texts::firmwareSent, image->file.getFullPathName());
    return true;
}

// Only starts the upload: the file is found in or added to the cache, and its upload ID goes to
// the device's state machine. A file the cache does not take, an unknown device or an inaccessible
// one ends it before that.
void NetworkModel::FileUploadRequest(const juce::File& file, CNM::FilePurposes purpose, const CNM::InstanceID& id)
{
    auto* model = m_pInstance;
    if (model == nullptr)
        return;
    const auto* item = model->m_FileTransferCache.FindOrAdd(file);
    if (item == nullptr)
        return;
    auto device = FindDevice(id);
    if (device == nullptr)
        return;
    if (! model->m_PhysicalNetworks.IsDeviceAccessible(*device))
    {
        LogError(id, Texts::fileNotAccessible, file.getFullPathName());
        return;
    }
    // The device's state machine sends the request and repeats it until the device pulls the file.
    device->WriteDevlog(Texts::fileUploadDevlog + juce::String(item->uploadId));
    device->GetStateMachine().StartSystemFileUpload(item->uploadId, purpose);
    LogInfo(id, Texts::fileSent, file.getFullPathName());
}

// Looks the file up by its upload ID and sends the cached data's size and check value, so a
// repeated request can be built without the file's path. False means no model, an ID the cache
// does not hold, or a send the engine reports as failed.
bool NetworkModel::_SendFileUploadRequest(const CNM::InstanceID& id, CNM::FilePurposes purpose, int uploadId)
{
    auto* model = m_pInstance;
    if (model == nullptr)
        return false;
    const auto* item = model->m_FileTransferCache.FindItem(uploadId);
    if (item == nullptr)
        return false;
    const auto size = static_cast<juce::uint32>(item->data.getSize());
    model->m_Engine.GetFileTransferMonitor().InitiateFileTransfer(id, false, uploadId, size);
    model->m_Engine.SetFileInfo(purpose, static_cast<juce::uint32>(uploadId), size,
                                static_cast<const juce::uint8*>(item->data.getData()));
    CNM::MsgFileUploadRequest request;
    request.m_Purpose = purpose;
    request.m_FileSize = size;
    request.m_ContentCheck = item->checkValue;
    request.m_FileID = static_cast<juce::uint32>(uploadId);
    return model->m_Engine.SendToInstanceID(id, request, false, false);
}

void NetworkModel::_SendReset(const CNM::InstanceID& id)
{
    auto* model = m_pInstance;
    if (model == nullptr)
        return;
    LogInfo(id, Texts::reset, {});
    CNM::MsgReset reset;
    // The reset goes out by multicast, so this field is what tells the receivers which device is
    // meant.
    reset.m_Target = id;
    model->m_Engine.GetPorts().SendMulticast(reset, false);
}

// Each call starts from the front of the list; devices already sent a reset are no longer pending
// and are passed over, so the next ones get their turn. With a limit of 2 and five devices
// pending, three calls would send 2, 2 and 1.
void NetworkModel::SendResetIfPending()
{
    // A few a tick, so that a whole system does not restart in the same instant.
    int sent = 0;
    for (auto* device : m_Devices.GetDevices())
    {
        if (sent >= ResetsPerTick)
            break;
        const auto& app = device->GetRemoteApp();
        if (app == nullptr || device->GetStateMachine().GetTarvikStatus() != KS_ResetPending)
            continue;
        device->WriteDevlog(Texts::sendResetIfPending);
        app->CleanupPendingMessages();
        // The status leaves KS_ResetPending before the reset is sent, so the next tick does not
        // send a second one. It is also what _RemoteAppPresenceStatus looks for when the device
        // falls silent and comes back.
        device->GetStateMachine().SetTarvikStatus(KS_Resetting, 0.0f);
        _SendReset(app->GetInstanceID());
        ++sent;
    }
}

void NetworkModel::EnableMonitoringFileTransfer(bool enable)
{
    if (m_pInstance != nullptr)
        m_pInstance->m_Engine.GetFileTransferMonitor().Enable(enable);
}
