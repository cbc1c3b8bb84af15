/*
 * Finds the scenario's devices whose firmware is older than the image picked for them, asks the
 * user once for all of them, and requests the updates. The base class drives the runs; this class
 * supplies the sending step, a log line once all versions are in, and the status text. The devices
 * whose request was accepted go into m_SentDevices, which the status text counts.
 */
#include "scenarios/NMDST_UpdateMandatoryFirmware.h"

#include "foundation/NSLogger.h"
#include "network/NetworkModel.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "widgets/popups/PopupInfo.h"

const char* const NMDST_UpdateMandatoryFirmware::Texts::questionTitle = "Firmware Update Required";
const char* const NMDST_UpdateMandatoryFirmware::Texts::question =
    "Your device firmware must be updated to benefit from the enhanced functions of Tarvik. Please choose "
    "one:<br/><br/><ul><li><b>Cancel</b> and use offline. You will not be able to apply system configurations to "
    "your devices unless you update their firmware beforehand.</li><li><b>Update</b> the devices of the current "
    "system and auto save system configurations available online.</li></ul>";
const char* const NMDST_UpdateMandatoryFirmware::Texts::cancel = "Cancel";
const char* const NMDST_UpdateMandatoryFirmware::Texts::update = "Update";
const char* const NMDST_UpdateMandatoryFirmware::Texts::notAccessible =
    "The devices are not accessible due to their network configuration not compatible with the computer network "
    "settings.<br/><br/>Please fix the network configuration, or remove the devices from the current System by "
    "reseting to factory default configuration.";
const char* const NMDST_UpdateMandatoryFirmware::Texts::ok = "OK";

namespace
{
const char* const kTaskName = "NMDST_UpdateMandatoryFirmware";
} // namespace

// The limits count runs, not seconds: 150 runs at 200 ms make the 30 s for the versions, and
// likewise for the time without progress.
NMDST_UpdateMandatoryFirmware::NMDST_UpdateMandatoryFirmware(int id, NetworkModelDeviceScenarios* scenarios)
    : NMDST__BaseFirmwareUpdateTask(id, scenarios, { 150, RC_Retry200ms, RC_Retry200ms, 150, RC_Retry200ms })
{
}

// The base class does the work. Logging only after the first run keeps the 200 ms repeats from
// filling the log.
int NMDST_UpdateMandatoryFirmware::Run(bool first)
{
    const int result = NMDST__BaseFirmwareUpdateTask::Run(first);
    if (first)
        NSLogger::Write(NSLogger::LevelDebug, "NMDST_UpdateMandatoryFirmware::Run", "Initial run",
                        juce::String(m_pScenarios->m_DeviceIDs.size()) + " devices, "
                            + juce::String(juce::roundToInt(m_FirstRunMs)) + "ms, mt1 "
                            + juce::String(juce::roundToInt(m_LongestAccessTestMs)) + "ms, mt2 "
                            + juce::String(juce::roundToInt(m_LongestVersionReadMs)) + "ms");
    return result;
}

void NMDST_UpdateMandatoryFirmware::_OnAllVersionsReceived()
{
    NSLogger::Write(NSLogger::LevelInfo, kTaskName, "all versions received", {});
}

int NMDST_UpdateMandatoryFirmware::_Send()
{
    auto& access = _Access();
    // Set before any device is examined, so it also holds when nothing needs an update or the user
    // declines.
    m_pScenarios->m_bSkipResetWait = true;

    struct Pair
    {
        CNM::InstanceID id;
        FirmwareCacheFile::Ptr image;
    };
    // Ids and images are collected before the question and no device pointer is kept, so the
    // requests sent after the answer use exactly the images compared here.
    std::vector<Pair> pairs;
    for (const auto& id : m_pScenarios->m_DeviceIDs)
    {
        auto device = _FindAccessible(id);
        if (device == nullptr)
            continue;
        const KVersion current(access.GetFirmwareVersion(*device));
        auto image = _PickImage(*device);
        // Only a device that told a version below the image's: an unknown version is never "older".
        if (image == nullptr || current.value == 0 || current.value >= image->version.value)
            continue;
        NetworkModel::LogInfo("UpdateMandatoryFirmware", "Device to be updated",
                              access.GetInstanceName(*device) + ",Current:" + current.text
                                  + ",Expected:" + image->version.text);
        pairs.push_back({ id, image });
    }
    // When no accessible device is known to be outdated, the task ends without asking.
    if (pairs.empty())
        return RC_Done;

    // The button order has to match the Answer enum: Cancel is index 0 and Update is 1. A_Closed
    // is passed as the default, so closing the box is told apart from both.
    const int answer = access.ShowOkCancelBox(
        PopupInfoIcon_Question, juce::translate(Texts::questionTitle), juce::translate(Texts::question),
        { juce::translate(Texts::cancel), juce::translate(Texts::update) }, A_Closed);
    if (answer == A_Closed || answer == A_Cancel)
    {
        access.ShowSelectDevicesPage();
        access.HideProgress();
        return RC_Failed;
    }
    if (answer == A_Update)
    {
        // Only an accepted request puts the device into m_SentDevices; a refused one is left out
        // and does not stop the others.
        for (const auto& pair : pairs)
            if (access.SendFirmwareUpdateRequest(pair.image, pair.id))
                m_SentDevices.add(pair.id);
        // Shown only when every request was refused; one accepted request is enough to skip it.
        // The following phase is started in either case.
        if (m_SentDevices.isEmpty())
            access.ShowMessageBox(PopupInfoIcon_Warning, juce::translate(Texts::questionTitle),
                                  juce::translate(Texts::notAccessible), juce::translate(Texts::ok), true);
    }
    return _StartFollowing();
}

juce::String NMDST_UpdateMandatoryFirmware::GetStatusDescription()
{
    if (m_Phase != PH_WaitingForVersions)
        return "Pending devices(" + juce::String(m_SentDevices.size())
               + "), Progress: " + juce::String(m_Progress * 100.0f) + " %, Phase: " + juce::String(m_Phase);

    // Asking for the description in this phase also writes a log line. Devices that can no longer
    // be found are missing from the logged names but still counted in the text.
    auto& access = _Access();
    juce::String names;
    for (const auto& id : m_WaitingDevices)
        if (auto device = access.FindDevice(id))
            names << access.GetInstanceName(*device) << ",";
    NSLogger::Write(NSLogger::LevelInfo, kTaskName, "waiting for version", names);
    const juce::String n(m_WaitingDevices.size());
    return "Devices waiting for version " + n + n + " dev waiting for version";
}
