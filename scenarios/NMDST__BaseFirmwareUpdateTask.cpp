/*
 * Sends firmware images to the scenario's devices and watches them until each has ended or
 * progress stops. Run is called repeatedly and m_Phase selects the step: waiting for versions,
 * sending, following. A shared counter limits the two waiting steps, and _TimeOut turns what is
 * left of it into a rerun or a failure. Results for the later reset wait travel through the
 * scenario object: the skip flag, the set of devices to restart, the completion text and the
 * failed flag. These must be set before the task returns its final result.
 */
#include "scenarios/NMDST__BaseFirmwareUpdateTask.h"

#include "scenarios/FirmwareUpdater.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "widgets/popups/PopupInfo.h"

const char* const NMDST__BaseFirmwareUpdateTask::Texts::uploading = "Uploading firmware...";
const char* const NMDST__BaseFirmwareUpdateTask::Texts::flashing = "Flashing firmware...";
const char* const NMDST__BaseFirmwareUpdateTask::Texts::devicesUpdated = "Devices updated";
const char* const NMDST__BaseFirmwareUpdateTask::Texts::errorTitle = "Firmware update";
// _ShowFailure replaces %missing% after the translation, so a translated text must keep this
// placeholder.
const char* const NMDST__BaseFirmwareUpdateTask::Texts::impossible =
    "Impossible to send the firmware file to these devices:\n%missing%";

NMDST__BaseFirmwareUpdateTask::NMDST__BaseFirmwareUpdateTask(int id, NetworkModelDeviceScenarios* scenarios,
                                                             Limits limits)
    : NMDST_BaseTask(id, scenarios), m_Limits(limits)
{
}

NMDST_DeviceAccess& NMDST__BaseFirmwareUpdateTask::_Access()
{
    return m_pScenarios->GetAccess();
}

NetworkModelDevice::Ptr NMDST__BaseFirmwareUpdateTask::_FindAccessible(const CNM::InstanceID& id)
{
    auto device = _Access().FindDevice(id);
    return device != nullptr && _Access().IsDeviceAccessible(*device) ? device : nullptr;
}

FirmwareCacheFile::Ptr NMDST__BaseFirmwareUpdateTask::_PickImage(NetworkModelDevice& device)
{
    const auto deviceType = juce::uint32(_Access().GetDeviceType(device));
    for (auto* image : m_pScenarios->m_FirmwareFiles)
        if (image != nullptr && FirmwareUpdater::Fits(image->deviceType, deviceType))
            return image;
    return nullptr;
}

int NMDST__BaseFirmwareUpdateTask::Run(bool first)
{
    // The lists are emptied here because a task object may be run for more than one round, and an
    // id left in the ended lists would count as finished at once.
    if (first)
    {
        auto& access = _Access();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        m_LongestAccessTestMs = m_LongestVersionReadMs = 0.0;
        m_WaitingDevices.clearQuick();
        m_SentDevices.clearQuick();
        m_SucceededDevices.clearQuick();
        m_FailedDevices.clearQuick();
        for (const auto& id : m_pScenarios->m_DeviceIDs)
        {
            auto device = access.FindDevice(id);
            if (device == nullptr)
                continue;
            // Stored while the device can be found, because later messages must name devices that
            // have since gone.
            m_pScenarios->NoteDeviceName(id, access.GetInstanceName(*device));
            auto t0 = juce::Time::getMillisecondCounterHiRes();
            const bool accessible = access.IsDeviceAccessible(*device);
            auto t1 = juce::Time::getMillisecondCounterHiRes();
            m_LongestAccessTestMs = juce::jmax(m_LongestAccessTestMs, t1 - t0);
            // Devices that are offline or not accessible are not awaited, so they do not hold up
            // the sending to the others.
            if (! accessible)
                continue;
            const bool received = access.IsVersionReceived(*device);
            // t1 ends the access test and starts the version read, so the two durations do not
            // overlap.
            m_LongestVersionReadMs = juce::jmax(m_LongestVersionReadMs, juce::Time::getMillisecondCounterHiRes() - t1);
            if (! received)
                m_WaitingDevices.add(id);
        }
        if (! m_WaitingDevices.isEmpty())
        {
            m_Counter = m_Limits.waitRuns;
            m_Phase = PH_WaitingForVersions;
        }
        else
        {
            // With no version outstanding, the switch below sends in this same run.
            m_Phase = PH_ReadyToSend;
        }
        m_FirstRunMs = juce::Time::getMillisecondCounterHiRes() - start;
    }

    switch (m_Phase)
    {
        case PH_WaitingForVersions: return _WaitForVersions();
        case PH_ReadyToSend: return _Send();
        default: return _Follow();
    }
}

int NMDST__BaseFirmwareUpdateTask::_WaitForVersions()
{
    auto& access = _Access();
    // Tested before the list is worked through. With runs left on the counter, the run that
    // receives the last version empties the list, the next one changes the phase, and the one
    // after that sends.
    if (m_WaitingDevices.isEmpty())
    {
        m_Phase = PH_ReadyToSend;
        _OnAllVersionsReceived();
    }
    else
    {
        // Loops over a copy, since received ids are removed from m_WaitingDevices on the way.
        for (const auto& id : juce::Array<CNM::InstanceID>(m_WaitingDevices))
        {
            auto device = access.FindDevice(id);
            if (device == nullptr)
                continue; // gone for now: it stays awaited
            if (access.IsVersionReceived(*device))
                m_WaitingDevices.removeFirstMatchingValue(id);
            else
                access.QueryVersionInfo(*device);
        }
    }
    return _TimeOut({});
}

int NMDST__BaseFirmwareUpdateTask::_Send()
{
    auto& access = _Access();
    // Stays true unless _StartFollowing finds a sent device. The reset wait then returns at once
    // instead of restarting devices that got no image.
    m_pScenarios->m_bSkipResetWait = true;
    for (const auto& id : m_pScenarios->m_DeviceIDs)
    {
        auto device = _FindAccessible(id);
        if (device == nullptr)
            continue;
        // A device no image fits is offered none: the request is refused and the device is not followed.
        if (access.SendFirmwareUpdateRequest(_PickImage(*device), id))
            m_SentDevices.add(id);
    }
    return _StartFollowing();
}

int NMDST__BaseFirmwareUpdateTask::_StartFollowing()
{
    if (m_SentDevices.isEmpty())
        return RC_Done; // nothing sent: the reset wait is skipped
    m_pScenarios->m_bSkipResetWait = false;
    // The counter is used afresh here: what was left from waiting for versions does not carry
    // over.
    m_Counter = m_Limits.followRuns;
    m_Phase = PH_Following;
    m_Progress = 0.0f;
    _Access().ShowProgress(kProgressAnimation, juce::translate(Texts::uploading), 0.0f);
    return m_Limits.sendResult;
}

int NMDST__BaseFirmwareUpdateTask::_Follow()
{
    auto& access = _Access();
    juce::String text = juce::translate(Texts::uploading);
    float sum = 0.0f;
    int done = 0;
    // Every sent device is accounted for: busy, ended, or gone (named by what the scenario knew of it).
    juce::StringArray busy, failed;
    for (const auto& id : m_SentDevices)
    {
        if (m_SucceededDevices.contains(id) || m_FailedDevices.contains(id))
        {
            if (m_FailedDevices.contains(id))
                failed.add(m_pScenarios->GetDeviceName(id));
            ++done;
            // Each device is worth 2: upload covers 0 to 1 and flashing 1 to 2. A failed device
            // counts in full as well, so the bar can still reach its end.
            sum += 2.0f;
            continue;
        }
        auto device = access.FindDevice(id);
        if (device == nullptr)
        {
            busy.add(m_pScenarios->GetDeviceName(id));
            continue;
        }
        float progress = 0.0f;
        switch (access.GetTarvikStatus(*device, progress))
        {
            case KS_UploadingFirmware:
                busy.add(access.GetInstanceName(*device));
                sum += progress;
                break;
            case KS_FirmwareFlashing:
                busy.add(access.GetInstanceName(*device));
                // One flashing device is enough to change the text for the whole set.
                text = juce::translate(Texts::flashing);
                sum += progress + 1.0f;
                break;
            case KS_FirmwareFlashingSucceeded:
                // Recorded once; from the next run on, the test at the top of the loop counts the
                // device without asking for its status.
                m_SucceededDevices.add(id);
                ++done;
                sum += 2.0f;
                break;
            case KS_FirmwareUploadRejected:
            case KS_FirmwareUploadFailed:
            case KS_FirmwareFlashingFailed:
                m_FailedDevices.add(id);
                failed.add(access.GetInstanceName(*device));
                ++done;
                sum += 2.0f;
                break;
            default:
                // Back from a loss (idle) or elsewhere: not done, and named if it stays so.
                busy.add(access.GetInstanceName(*device));
                break;
        }
    }

    if (! m_SentDevices.isEmpty())
    {
        // With two devices, one halfway through its upload and one halfway through flashing, the
        // sum is 0.5 + 1.5 = 2 and the result 2 / 4 = 0.5.
        const float overall = sum / (2.0f * float(m_SentDevices.size()));
        // A change in either direction refills the counter, also when a device drops off and
        // counts 0 again. With followRuns 3, the third run in a row without a change finds the
        // counter at 0 and ends the wait.
        if (overall != m_Progress)
        {
            m_Progress = overall;
            m_Counter = m_Limits.followRuns;
            access.ShowProgress(kProgressAnimation, text, overall);
        }
    }

    if (done == m_SentDevices.size())
    {
        // Every device answered: those that refused or failed their image are named, and all are restarted
        // as they were all sent to. Only a device that never ends (gone, stuck) fails the scenario.
        if (! failed.isEmpty())
            _ShowFailure(failed);
        if (! m_SucceededDevices.isEmpty())
            m_pScenarios->m_CompletionText = juce::translate(Texts::devicesUpdated);
        // The reset wait builds its items from this set in its first run.
        m_pScenarios->m_WaitDeviceIDs = m_SentDevices;
        access.HideProgress();
        return RC_Done;
    }
    // Handled before _TimeOut is reached, because devices that succeeded must still be handed to
    // the reset wait, which _TimeOut does not do.
    if (m_Counter == 0)
    {
        failed.addArray(busy);
        return _EndWithFailures(failed);
    }
    return _TimeOut(busy);
}

int NMDST__BaseFirmwareUpdateTask::_EndWithFailures(const juce::StringArray& names)
{
    auto& access = _Access();
    access.HideProgress();
    _ShowFailure(names);
    // The reset wait reads this at its end and returns RC_Failed even if the devices it restarted
    // have all come back.
    m_pScenarios->m_bDevicesFailed = true;
    // An empty text makes the reset wait show its own completion text instead of reporting the
    // devices as updated.
    m_pScenarios->m_CompletionText.clear();
    // Without a success there is no device to restart, so the failure is returned directly.
    if (m_SucceededDevices.isEmpty())
        return RC_Failed;
    // The devices that took their image still need their restart; the reset wait then ends the scenario as
    // failed.
    m_pScenarios->m_WaitDeviceIDs = m_SucceededDevices;
    return RC_Done;
}

int NMDST__BaseFirmwareUpdateTask::_TimeOut(const juce::StringArray& busyNames)
{
    // Every version has arrived: the sending follows in the next run whatever is left of the counter, so that
    // the reset wait never restarts devices to which nothing was sent.
    if (m_Phase == PH_ReadyToSend)
        return m_Limits.waitRerun;
    // Tested before it is lowered: a counter of 3 gives three more reruns before the time is up.
    if (m_Counter > 0)
    {
        --m_Counter;
        return m_Phase == PH_WaitingForVersions ? m_Limits.waitRerun : m_Limits.followRerun;
    }
    auto& access = _Access();
    access.HideProgress();
    if (m_Phase == PH_WaitingForVersions)
    {
        // Devices that never told their version are named: nothing was sent to any device.
        juce::StringArray silent;
        // The names come from what Run noted at the start, so a device that went offline while it
        // was awaited is still listed.
        for (const auto& id : m_WaitingDevices)
            silent.add(m_pScenarios->GetDeviceName(id));
        _ShowFailure(silent);
        return RC_Failed;
    }
    // No names means nothing is outstanding, which is not treated as a failure.
    if (busyNames.isEmpty())
        return RC_Done;
    _ShowFailure(busyNames);
    return RC_Failed;
}

void NMDST__BaseFirmwareUpdateTask::_ShowFailure(const juce::StringArray& names)
{
    juce::StringArray escaped;
    // Each name is escaped by itself before the names are joined, so that characters in a device
    // name are not read as formatting by the popup, while the message template stays as it is.
    for (const auto& name : names)
        escaped.add(PopupInfo::EscapeText(name));
    // The text is translated first and filled in afterwards; with the names already inside, it
    // would no longer match its translation key.
    _Access().ShowMessageBox(PopupInfoIcon_Error, juce::translate(Texts::errorTitle),
                             juce::translate(Texts::impossible).replace("%missing%", escaped.joinIntoString(", ")), {},
                             true);
}
