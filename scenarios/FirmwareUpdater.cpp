/*
 * Pairs devices with cached firmware images in three ways and hands both to the scenario runner.
 * The newest-image way fills the device and file lists, asks once and uploads. The manual way also
 * keeps a list of device types and goes round between the selection step, the chooser and a short
 * timer until it holds one file per type. The mandatory way fills the lists through two helpers
 * and starts a runner scenario, provided that none is running and the precheck accepts the
 * devices. The static methods reach this shared state through m_pInstance, and each way rewrites
 * the device and file lists as it begins.
 */
#include "scenarios/FirmwareUpdater.h"

#include "foundation/MessageQueue.h"
#include "foundation/TarvikSettings.h"
#include "foundation/WorkingModeMonitor.h"
#include "network/NetworkModel.h"
#include "scenarios/NMDST_NetworkModelAccess.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "widgets/popups/PopupManager.h"

FirmwareUpdater* FirmwareUpdater::m_pInstance = nullptr;

const char* const FirmwareUpdater::Texts::title = "Firmware update";
const char* const FirmwareUpdater::Texts::noNewFirmware = "No new firmware is available for the selected device{1}.";
const char* const FirmwareUpdater::Texts::aboutToSend =
    "The following firmware is about to be sent the selected device{1}:";
const char* const FirmwareUpdater::Texts::update = "Update";
const char* const FirmwareUpdater::Texts::cancel = "Cancel";
const char* const FirmwareUpdater::Texts::ok = "OK";
const char* const FirmwareUpdater::Texts::chooseFirmware = "Please choose the firmware to be uploaded to the {1}.";
const char* const FirmwareUpdater::Texts::noCompatibleFirmware = "No compatible firmware available for {1}.";

namespace
{
constexpr int kNextStepDelayMs = 200;
/** The confirmation's answer that keeps the firmware: its second button, or the box closed otherwise. */
constexpr int kCancelAnswer = 1;

struct MandatoryVersion
{
    juce::uint32 deviceType;
    const char* version;
};
// A type missing here, such as 255, has no mandatory version, and the search for its mandatory
// image returns null.
const MandatoryVersion kMandatoryVersions[] = {
    { 77, "2.05.0012" }, { 78, "2.05.0006" }, { 79, "2.05.0012" }, { 80, "2.05.0006" }, { 84, "2.05.0012" },
};

/** The order of the mandatory images handed to the runner. */
const juce::uint32 kMandatoryTypes[] = { 78, 77, 79, 84, 80 };

struct DisplayName
{
    juce::uint32 deviceType;
    const char* name;
};
// These names are for display and are separate from the cache's model keys: type 77 reads "KN5P"
// here but has the key "KN5" there.
const DisplayName kDisplayNames[] = { { 77, "KN5P" }, { 78, "KL4" },   { 79, "KN5PW" },
                                      { 80, "KT6" },  { 84, "KN5PW" }, { 255, "KWLAN" } };

bool isAdvancedModeOn()
{
    // Without a monitor the mode counts as hard production, so the advanced mode is off; it is
    // also off when the settings are absent or hold no value for it.
    const auto* monitor = WorkingModeMonitor::m_pInstance;
    const auto mode = monitor != nullptr ? monitor->GetWorkingMode() : WM_HardProduction;
    if (mode != WM_Development && mode != WM_AppCoding)
        return false;
    auto* settings = TarvikSettings::m_pInstance != nullptr ? TarvikSettings::m_pInstance->getUserSettings() : nullptr;
    return settings != nullptr && settings->getBoolValue(TarvikSettings::Keys::AdvancedMode, false);
}
} // namespace

//==============================================================================
void FirmwareUpdater::UserInterface::ShowMessageBox(PopupInfoIconType icon, const juce::String& title,
                                                    const juce::String& text, const juce::String& button)
{
    PopupInfo::showMessageBox(icon, title, text, button);
}

int FirmwareUpdater::UserInterface::ShowOkCancelBox(PopupInfoIconType icon, const juce::String& title,
                                                    const juce::String& text, const juce::String& first,
                                                    const juce::String& second, int defaultResult)
{
    return PopupInfo::showOkCancelBox(icon, title, text, first, second, defaultResult);
}

void FirmwareUpdater::UserInterface::ShowChooser(PopupFirmwareFileChooser& chooser)
{
    PopupManager::ShowPopup(&chooser);
}

//==============================================================================
FirmwareUpdater::FirmwareUpdater() : FirmwareUpdater(juce::File(), nullptr, nullptr) {}

// An empty folder, a null `devices` or a null `ui` selects the default for that part. An access
// object of its own is created only when none is lent, and m_pDevices then points to it; this
// relies on m_pOwnDevices being declared before m_pDevices, because members are initialised in
// declaration order.
FirmwareUpdater::FirmwareUpdater(const juce::File& makerFolder, NMDST_DeviceAccess* devices,
                                 std::unique_ptr<UserInterface> ui)
    : m_Cache(makerFolder == juce::File() ? WorkingModeMonitor::GetMarkerFolder().getParentDirectory() : makerFolder),
      m_pOwnDevices(devices == nullptr ? std::make_unique<NMDST_NetworkModelAccess>() : nullptr),
      m_pDevices(devices != nullptr ? devices : m_pOwnDevices.get()),
      m_pUserInterface(ui != nullptr ? std::move(ui) : std::make_unique<UserInterface>())
{
    m_Cache.addChangeListener(this);
    m_pInstance = this;
}

FirmwareUpdater::~FirmwareUpdater()
{
    m_Cache.removeChangeListener(this);
    // Only the registered instance clears the pointer, so destroying an older updater leaves a
    // newer one registered.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    m_DevicesToUpdate.clear();
    m_FilesToSend.clear();
    m_TypesToChoose.clear();
}

void FirmwareUpdater::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The updater's own lists are left alone here: images already picked in a manual choice stay
    // alive through their references, even when the cache has dropped them.
    MessageQueue::QueueMessage(new GPMessages_OnFirmwareCacheUpdate());
}

//==============================================================================
KVersion FirmwareUpdater::GetMandatoryVersion(juce::uint32 deviceType)
{
    for (const auto& entry : kMandatoryVersions)
        if (entry.deviceType == deviceType)
            return KVersion(juce::String(entry.version));
    return {};
}

juce::String FirmwareUpdater::GetDisplayName(juce::uint32 deviceType)
{
    for (const auto& entry : kDisplayNames)
        if (entry.deviceType == deviceType)
            return entry.name;
    return "Unknown";
}

bool FirmwareUpdater::Fits(juce::uint32 imageType, juce::uint32 deviceType) noexcept
{
    // The exception runs one way: a type-84 image does not fit a type-79 device.
    return imageType == deviceType || (imageType == 79 && deviceType == 84);
}

FirmwareCacheFile::Ptr FirmwareUpdater::_FindNewestFitting(juce::uint32 deviceType) const
{
    // The list is sorted by type, then newest first, then latest file first: the first fitting image of the
    // greatest version wins, so a type-84 device takes a type-79 image over a type-84 one of the same version.
    FirmwareCacheFile::Ptr newest;
    // GetImages returns a copy that lives as long as the loop, and `newest` holds a reference of
    // its own, so the result outlives that copy. For a type-84 device and the images 79 at value
    // 5, 84 at 7 and 84 at 5, the first is taken, the second replaces it and the third is passed
    // over.
    for (auto* image : m_Cache.GetImages())
        if (Fits(image->deviceType, deviceType) && (newest == nullptr || newest->version.value < image->version.value))
            newest = image;
    return newest;
}

KVersion FirmwareUpdater::GetLastFirmwareVersion(juce::uint32 deviceType)
{
    auto* updater = m_pInstance;
    if (updater == nullptr)
        return {};
    const auto newest = updater->_FindNewestFitting(deviceType);
    return newest != nullptr ? newest->version : KVersion();
}

FirmwareCacheFile::Ptr FirmwareUpdater::GetMandatoryFirmwareFile(juce::uint32 deviceType)
{
    auto* updater = m_pInstance;
    const auto mandatory = GetMandatoryVersion(deviceType);
    // Value 0 stands for no mandatory version and must not go on to the search, where it could
    // match an image whose own version value is 0.
    if (updater == nullptr || mandatory.value == 0)
        return nullptr;
    // The version must be equal, so a newer image is not accepted in its place. For type 84 a
    // type-79 image of the mandatory version is found first, because the list is sorted by type.
    for (auto* image : updater->m_Cache.GetImages())
        if (Fits(image->deviceType, deviceType) && image->version.value == mandatory.value)
            return image;
    return nullptr;
}

//==============================================================================
void FirmwareUpdater::_Upload()
{
    // The copies carry their own references, so the member lists can be cleared or refilled
    // afterwards without changing what was handed over.
    NetworkModelDeviceScenarios::UploadFirmware(juce::ReferenceCountedArray<FirmwareCacheFile>(m_FilesToSend),
                                                juce::ReferenceCountedArray<NetworkModelDevice>(m_DevicesToUpdate));
}

void FirmwareUpdater::FindLastFirmwareForDeviceThenUpdate(
    const juce::ReferenceCountedArray<NetworkModelDevice>& devices)
{
    auto* updater = m_pInstance;
    if (updater == nullptr)
        return;
    // Both lists start empty because the loop below only adds to them, and a device without a
    // fitting image or with an up-to-date version adds nothing.
    updater->m_DevicesToUpdate.clear();
    updater->m_FilesToSend.clear();

    auto& access = *updater->m_pDevices;
    for (auto* device : devices)
    {
        const auto deviceType = juce::uint32(access.GetDeviceType(*device));
        const auto newest = updater->_FindNewestFitting(deviceType);
        if (newest == nullptr)
            continue;
        // A device whose version is not known yet reads 0 and is offered the image.
        if (access.GetFirmwareVersion(*device) < newest->version.value)
        {
            // The two lists do not run in parallel: three outdated type-78 devices add three
            // devices but one file, since they share the same newest image.
            updater->m_DevicesToUpdate.add(device);
            updater->m_FilesToSend.addIfNotAlreadyThere(newest);
        }
    }

    // The plural follows the number of selected devices, not of outdated ones: two selected
    // devices of which one is outdated still give "devices".
    const juce::String plural = devices.size() >= 2 ? "s" : "";
    auto& ui = *updater->m_pUserInterface;
    // Devices and files are added together, so an empty file list also means that no device is
    // waiting.
    if (updater->m_FilesToSend.isEmpty())
    {
        ui.ShowMessageBox(PopupInfoIcon_Information, juce::translate(Texts::title),
                          juce::translate(Texts::noNewFirmware).replace("{1}", plural), juce::translate(Texts::ok));
        return;
    }

    auto text = juce::translate(Texts::aboutToSend).replace("{1}", plural);
    for (auto* image : updater->m_FilesToSend)
        text << "\n"
             << GetDisplayName(image->deviceType) << " V" << image->version.text << ", "
             << juce::Time(image->time).toString(true, true, true, false);

    // Cancel is passed as the default result too, so a box closed without a choice does not start
    // an upload.
    const int answer =
        ui.ShowOkCancelBox(PopupInfoIcon_Information, juce::translate(Texts::title), text,
                           juce::translate(Texts::update), juce::translate(Texts::cancel), kCancelAnswer);
    // The box may have run the message loop: the updater can be gone.
    if (m_pInstance != updater)
        return;
    if (answer != kCancelAnswer)
        updater->_Upload();
    else
        updater->m_DevicesToUpdate.clear();
}

//==============================================================================
void FirmwareUpdater::SelectFirmwareForDeviceThenUpdate(const juce::ReferenceCountedArray<NetworkModelDevice>& devices)
{
    auto* updater = m_pInstance;
    if (updater == nullptr)
        return;
    updater->m_DevicesToUpdate = devices;
    updater->m_FilesToSend.clear();
    updater->m_TypesToChoose.clear();
    // Types are kept in order of first appearance and without repeats: devices of types 78, 84 and
    // 78 give the list 78, 84 and so two rounds of the chooser. Types 79 and 84 count separately,
    // although one image may fit both.
    for (auto* device : devices)
        updater->m_TypesToChoose.addIfNotAlreadyThere(juce::uint32(updater->m_pDevices->GetDeviceType(*device)));
    // An empty selection leaves all three lists empty and shows no chooser.
    if (! devices.isEmpty())
        _NextFirmwareSelectionStep();
}

// One round of the manual choice. The number of files chosen so far is also the index of the type
// to ask for next: with types 78 and 84 and one file chosen, index 1 asks for 84, and with two
// files the upload starts. The method keeps no other progress, so the file list must grow by
// exactly one entry per answer.
void FirmwareUpdater::_NextFirmwareSelectionStep()
{
    auto* updater = m_pInstance;
    // No type left to choose for: the choice was cancelled, or another road took the lists over.
    if (updater == nullptr || updater->m_TypesToChoose.isEmpty())
        return;
    if (updater->m_FilesToSend.size() >= updater->m_TypesToChoose.size())
    {
        updater->_Upload();
        return;
    }

    const auto deviceType = updater->m_TypesToChoose[updater->m_FilesToSend.size()];
    juce::ReferenceCountedArray<FirmwareCacheFile> candidates;
    // For type 84 this gathers both type-79 and type-84 images. Type sorts before version, so the
    // type-79 images come first in the chooser, even when a type-84 image is newer.
    for (auto* image : updater->m_Cache.GetImages())
        if (Fits(image->deviceType, deviceType))
            candidates.add(image);
    if (candidates.size() >= 2)
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const FirmwareCacheFile* a, const FirmwareCacheFile* b) {
                             return FirmwareCache::FirmwareCacheItemComparator(*a, *b);
                         });

    const auto name = GetDisplayName(deviceType);
    auto& chooser = updater->m_Chooser;
    // The same chooser object serves every round, so the selection, candidates and texts of the
    // previous type must all be replaced before it is shown again.
    chooser.m_pSelectedFile = nullptr;
    chooser.m_Candidates = candidates;
    chooser.m_ModelName = name;
    chooser.m_FileDialog.m_description = juce::translate(Texts::chooseFirmware).replace("{1}", name);
    chooser.m_List.m_EmptyListText = juce::translate(Texts::noCompatibleFirmware).replace("{1}", name);
    chooser.m_List.content.m_SelectedIndex = -1;
    chooser.m_List.resized(); // lays the new candidates out
    chooser.m_List.repaint();
    // Nothing is selected at the start of a round, so there is nothing to load yet.
    chooser.SetFooterButtonEnabled(PopupFirmwareFileChooser::FB_Load, false);
    updater->m_pUserInterface->ShowChooser(chooser);
}

// A null image is ignored and does not advance the choice. The delayed call captures nothing and
// looks the updater up again, so it does nothing if the updater is destroyed or the choice is
// cancelled within those 200 ms.
void FirmwareUpdater::OnPopupFirmwareFileChooserFileSelected(FirmwareCacheFile::Ptr image)
{
    auto* updater = m_pInstance;
    if (updater == nullptr || image == nullptr)
        return;
    // Added even if the image is already in the list: types 79 and 84 may both take the same
    // type-79 image, and leaving out the second entry would make the next step ask for type 84
    // again.
    updater->m_FilesToSend.add(image);
    // The chooser closes first; the next step shows it again for the next type, or starts the upload.
    juce::Timer::callAfterDelay(kNextStepDelayMs, [] { _NextFirmwareSelectionStep(); });
}

void FirmwareUpdater::_CancelChoice()
{
    auto* updater = m_pInstance;
    if (updater == nullptr)
        return;
    // Emptying the list of types is what ends the choice: a step still waiting on its timer finds
    // no type and returns.
    updater->m_DevicesToUpdate.clear();
    updater->m_FilesToSend.clear();
    updater->m_TypesToChoose.clear();
}

//==============================================================================
void FirmwareUpdater::_SetDevicesToUpdateFromSystem(SystemFile::Ptr system)
{
    auto* updater = m_pInstance;
    if (updater == nullptr)
        return;
    // Cleared before the checks, so a missing model, a missing system or a network signature of 0
    // leaves no devices from an earlier run behind.
    updater->m_DevicesToUpdate.clear();
    auto* model = NetworkModel::m_pInstance;
    if (model == nullptr || system == nullptr)
        return;
    const auto signature = model->GetPhysicalNetworks().GetActivePhysicalNetworkSignature();
    if (signature != 0)
        updater->m_DevicesToUpdate =
            model->GetSortedDeviceArrayForPhysicalNetworkSignatureAndSystemName(signature, system->m_SystemName);
}

// In advanced mode the file list stays empty, but the callers carry on and may still start their
// scenario, then without any mandatory image.
void FirmwareUpdater::_SetMandatoryFirmwareFileToUse()
{
    auto* updater = m_pInstance;
    if (updater == nullptr)
        return;
    updater->m_FilesToSend.clear();
    if (isAdvancedModeOn())
        return;
    // A type without a cached image adds a null entry, so the list has five entries here and its
    // readers must expect nulls. If only a type-79 image of version 2.05.0012 is cached, it fills
    // the entries for 79 and 84 and the other three are null.
    for (auto deviceType : kMandatoryTypes)
        updater->m_FilesToSend.add(GetMandatoryFirmwareFile(deviceType));
}

namespace
{
void ensureNetworkHosts(const SystemFile::Ptr& system)
{
    if (NetworkModel::m_pInstance != nullptr && system != nullptr)
        NetworkModel::m_pInstance->EnsureCurrentPhysicalNetworkIsHostingSystem(system->m_SystemName);
}
} // namespace

void FirmwareUpdater::CheckMandatoryFirmwareForSystemWithoutUpdate(SystemFile::Ptr system)
{
    auto* updater = m_pInstance;
    if (updater == nullptr)
        return;
    ensureNetworkHosts(system);
    _SetDevicesToUpdateFromSystem(system);
    _SetMandatoryFirmwareFileToUse();

    // The runner's file list is written only after this check, so a scenario already running keeps
    // the files it began with.
    auto* runner = NetworkModelDeviceScenarios::m_pInstance;
    if (runner == nullptr || runner->IsScenarioRunning())
        return;
    runner->m_FirmwareFiles = updater->m_FilesToSend;
    // The precheck gets a null system here, while the variant that goes on to send the
    // configuration passes the real one. If it refuses, no scenario starts.
    if (runner->m_Precheck._Prepare(nullptr, updater->m_DevicesToUpdate))
        runner->StartScenario(NetworkModelDeviceScenarios::NMDSTSID_UpdateMandatoryFirmware);
}

void FirmwareUpdater::CheckMandatoryFirmwareForSystemThenUpdate(
    SystemFile::Ptr system, bool askOnMismatch, const juce::ReferenceCountedArray<NetworkModelDevice>& devices)
{
    auto* updater = m_pInstance;
    if (updater == nullptr)
        return;
    ensureNetworkHosts(system);
    // A given device list is used as it is; the active network is asked for the system's devices
    // only when that list is empty.
    if (! devices.isEmpty())
        updater->m_DevicesToUpdate = devices;
    else
        _SetDevicesToUpdateFromSystem(system);
    _SetMandatoryFirmwareFileToUse();

    // A failed save ends the operation before the runner is touched. Without a system there is
    // nothing to save and the check is passed over.
    if (system != nullptr && ! system->SaveToJSONFileIfNeeded(false))
        return;

    auto* runner = NetworkModelDeviceScenarios::m_pInstance;
    if (runner == nullptr || runner->IsScenarioRunning())
        return;
    ensureNetworkHosts(system);
    // The question flag and the files are the runner's own state, so they are set only once it is
    // known to be idle, and before the precheck and the start.
    runner->m_bAskOnMismatch = askOnMismatch;
    runner->m_FirmwareFiles = updater->m_FilesToSend;
    if (runner->m_Precheck._Prepare(system, updater->m_DevicesToUpdate))
        runner->StartScenario(NetworkModelDeviceScenarios::NMDSTSID_UpdateMandatoryFirmwareThenUpload);
}
