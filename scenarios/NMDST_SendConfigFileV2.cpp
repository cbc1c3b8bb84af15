/*
 * Compares each device's configuration hash with the document's and offers the document's file to
 * those that differ. The first run builds the item list, may ask the user what to do, and sends
 * the requests; each later run polls the same items until all hashes match or progress stalls. Two
 * kinds of evidence are kept apart: the upload status drives the progress display and the repeats,
 * while only a matching hash makes a reachable device count as up to date. One class serves both
 * sends, which differ in how they treat devices they cannot reach and in how they end.
 */
#include "scenarios/NMDST_SendConfigFileV2.h"

#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "scenarios/MainMenuMessage_BackToPreviousPageAndShowSaveAsDialog.h"
#include "scenarios/MainMenuMessage_OverwriteLocalFileWithRemoteCopyThenGoOnline.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "widgets/popups/PopupInfo.h"

// These texts are also the keys given to juce::translate, so a changed text no longer finds its
// translation and appears untranslated.
const char* const NMDST_SendConfigFileV2::Texts::updating = "Updating your system...";
const char* const NMDST_SendConfigFileV2::Texts::mismatchTitle = "Configuration mismatch";
const char* const NMDST_SendConfigFileV2::Texts::mismatchWithLoad =
    "The active system configuration of Tarvik is different from the system configuration available on the "
    "devices online.\nYou have 3 options to resolve this. Please choose one:<br/><br/><ul><li>You can "
    "<b>overwrite</b> the system configuration on your online devices.\nThis action cannot be undone!</li><li>You "
    "can <b>load</b> the system configuration available on your online devices.\nThis will overwrite your system "
    "configuration in Tarvik and cannot be undone!</li><li>You can <b>save</b> the active system configuration of "
    "Tarvik to a different system name.\nThis allows to save the differing configurations under different "
    "names.</li></ul>";
// Used when the question has no load button; the number of options named here has to agree with
// the buttons built in _AskOnMismatch.
const char* const NMDST_SendConfigFileV2::Texts::mismatchWithoutLoad =
    "The active system configuration of Tarvik is different from the system configuration available on the "
    "devices online.\nYou have 2 options to resolve this. Please choose one:<br/><br/><ul><li>You can "
    "<b>overwrite</b> the system configuration on your online devices.\nThis action cannot be undone!</li><li>You "
    "can <b>save</b> the active system configuration of Tarvik to a different system name.\nThis allows to save "
    "the differing configurations under different names.</li></ul>";
const char* const NMDST_SendConfigFileV2::Texts::overwrite = "Overwrite";
const char* const NMDST_SendConfigFileV2::Texts::load = "Load";
const char* const NMDST_SendConfigFileV2::Texts::save = "Save";
const char* const NMDST_SendConfigFileV2::Texts::failedTitle = "Configuration update";
// The device names replace %missing% after translation, so a translation has to keep this
// placeholder unchanged.
const char* const NMDST_SendConfigFileV2::Texts::failedDevices =
    "Impossible to send the system configuration file to these devices:\n%missing%";

namespace
{
constexpr int kProgressAnimation = 4;
const char* const kLogSource = "SendConfigFile";
} // namespace

NMDST_SendConfigFileV2::NMDST_SendConfigFileV2(int id, NetworkModelDeviceScenarios* scenarios)
    : NMDST_BaseTask(id, scenarios),
      m_bSecondRun(id == NetworkModelDeviceScenarios::NMDSTTID_SendConfigFileV2_SecondRun)
{
}

NMDST_DeviceAccess& NMDST_SendConfigFileV2::_Access()
{
    return m_pScenarios->GetAccess();
}

juce::String NMDST_SendConfigFileV2::GetName()
{
    return m_bSecondRun ? "NMDSTTID_SendConfigFileV2_SecondRun" : "NMDST_SendConfigFileV2";
}

// Each item falls into at most one group, by the first test that holds: an item with 3 idle polls
// and 2 attempts counts as waiting, not as retry. An item uploading at its first attempt, with no
// idle polls, appears in none, so the numbers need not add up to the item count.
juce::String NMDST_SendConfigFileV2::GetStatusDescription()
{
    int done = 0, waiting = 0, retry = 0;
    for (auto* item : m_Items)
    {
        if (item->m_bDone)
            ++done;
        else if (item->m_PollCount != 0)
            ++waiting;
        else if (item->m_Attempts != 0)
            ++retry;
    }
    return "Progress: " + juce::String(m_LastProgress * 100.0f) + "% Done: " + juce::String(done)
           + " Waiting: " + juce::String(waiting) + " Retry: " + juce::String(retry);
}

int NMDST_SendConfigFileV2::Run(bool first)
{
    return first ? _FirstRun() : _Poll();
}

// Restarts the idle count for the new request but keeps m_Attempts, so that the limit on repeats
// spans all requests to this device.
void NMDST_SendConfigFileV2::_Request(SCFItem& item, NetworkModelDevice& device)
{
    item.m_PollCount = 0;
    item.m_bRequested = true;
    _Access().FileUploadRequest(m_File, device);
}

void NMDST_SendConfigFileV2::_ShowProgress(float progress)
{
    _Access().ShowProgress(kProgressAnimation, juce::translate(Texts::updating), progress);
}

int NMDST_SendConfigFileV2::_FirstRun()
{
    auto& access = _Access();
    auto document = m_pScenarios->m_pSystemFile;
    m_Items.clear();
    if (document == nullptr)
        return RC_Done; // every scenario with this task starts with a document; nothing to send without one

    // A document without a path is saved first, because the hash and the file offered to the
    // devices are read from it just below.
    if (document->GetCurrentFile().getFullPathName().isEmpty())
        document->SaveToJSONFileIfNeeded(true);
    m_ConfigHash = document->GetNativeModel().conformanceHash;
    m_File = document->GetCurrentFile();

    for (const auto& id : m_pScenarios->m_DeviceIDs)
    {
        auto device = access.FindDevice(id);
        // Noted while the device can still be found, so that an item made after it has vanished
        // can still carry a name.
        if (device != nullptr)
            m_pScenarios->NoteDeviceName(id, access.GetInstanceName(*device));
        const bool reachable = device != nullptr && access.IsDeviceAccessible(*device);
        // A missing device gets hash 0. The match test below also requires a device, so a document
        // hash of 0 cannot make a vanished device look up to date.
        const auto hash = device != nullptr ? access.GetConfigHash(*device) : 0;
        // The second send accounts for every device of the scenario: one that vanished or cannot be reached
        // without holding the document gets an item, so that the report names it.
        if ((! reachable && ! m_bSecondRun) || (device != nullptr && hash == m_ConfigHash))
            continue;
        auto* item = m_Items.add(new SCFItem());
        item->m_InstanceID = id;
        item->m_Name = device != nullptr ? access.GetInstanceName(*device) : m_pScenarios->GetDeviceName(id);
        item->m_DeviceConfigHash = hash;
    }

    if (m_Items.isEmpty())
    {
        if (m_bSecondRun)
            access.HideProgress();
        return RC_Done;
    }

    // A negative answer means go on with the sends; any other is returned as the task's result.
    // This holds only while RC_Failed is not negative.
    if (! m_bSecondRun && m_pScenarios->m_bAskOnMismatch)
        if (const int answer = _AskOnMismatch(); answer >= 0)
            return answer;

    // Devices are looked up afresh, since the question may have been open for a while. An item
    // that gets no request here stays unrequested, and _Poll sends one once its device can be
    // reached.
    for (auto* item : m_Items)
        if (auto device = access.FindDevice(item->m_InstanceID);
            device != nullptr && access.IsDeviceAccessible(*device))
            _Request(*item, *device);

    m_LastProgress = 0.0f;
    m_StallCount = 0;
    _ShowProgress(0.0f);
    return RC_Retry1000ms;
}

int NMDST_SendConfigFileV2::_AskOnMismatch()
{
    auto& access = _Access();
    access.HideProgress();

    // The first reachable item supplies the hash that the load message carries; the hashes of
    // later items are not looked at.
    juce::uint32 devicesHash = 0;
    for (auto* item : m_Items)
        if (auto device = access.FindDevice(item->m_InstanceID);
            device != nullptr && access.IsDeviceAccessible(*device))
        {
            devicesHash = item->m_DeviceConfigHash;
            break;
        }

    // The answers in the order of the buttons; without a loadable copy there is nothing to load.
    juce::StringArray answers { juce::translate(Texts::overwrite) };
    if (devicesHash != 0)
        answers.add(juce::translate(Texts::load));
    answers.add(juce::translate(Texts::save));
    const auto text = juce::translate(devicesHash != 0 ? Texts::mismatchWithLoad : Texts::mismatchWithoutLoad);
    const int chosen =
        access.ShowOkCancelBox(PopupInfoIcon_Question, juce::translate(Texts::mismatchTitle), text, answers, -1);

    if (chosen == 0)
        return -1; // overwrite the devices' configuration
    // Save is always the last button, so it is tested before load. With a loadable copy the
    // indices are 0 overwrite, 1 load, 2 save; without one, 1 is save, and testing for load first
    // would take it wrongly.
    if (chosen > 0 && chosen == answers.size() - 1)
        MessageQueue::QueueMessage(new MainMenuMessage_BackToPreviousPageAndShowSaveAsDialog());
    else if (chosen == 1)
        MessageQueue::QueueMessage(new MainMenuMessage_OverwriteLocalFileWithRemoteCopyThenGoOnline(devicesHash));
    else
        // A question closed without an answer must not overwrite the devices: the scenario ends.
        NSLogger::Write(NSLogger::LevelInfo, kLogSource, "Configuration mismatch not resolved", "canceled");
    access.HideProgress();
    return RC_Failed;
}

// Each run handles every item once, then decides from the totals whether to finish, give up or
// come back in a second.
int NMDST_SendConfigFileV2::_Poll()
{
    auto& access = _Access();
    int upToDate = 0, progressing = 0;
    float progressSum = 0.0f;
    juce::StringArray pending, unreachable;

    for (auto* item : m_Items)
    {
        auto device = access.FindDevice(item->m_InstanceID);
        if (device == nullptr || ! access.IsDeviceAccessible(*device))
        {
            // A device that went away (or cannot be reached) holds up nobody. The first send leaves it for the
            // second; the second names it, as it cannot have received the document.
            const bool current = device != nullptr && access.GetConfigHash(*device) == m_ConfigHash;
            // Counting an absent device here lets the first send finish: with 3 items, one gone
            // and two matching, the count is 3 and the task is done.
            if (! m_bSecondRun || current)
                ++upToDate;
            else
                unreachable.add(item->m_Name);
            continue;
        }

        if (item->m_bRequested)
        {
            float progress = 0.0f;
            switch (access.GetTarvikStatus(*device, progress))
            {
                case KS_Idle:
                    // The count is compared before it is raised: idle polls 1 to 10 see 0 to 9,
                    // and the 11th sees 10 and drops the request. Polls in other states do not
                    // reset it.
                    if (item->m_PollCount++ >= kIdlePolls)
                    {
                        item->m_bRequested = false; // asked again at the next poll
                        ++item->m_Attempts;
                    }
                    break;
                case KS_UploadingSystemFile:
                    progressSum += progress;
                    ++progressing;
                    break;
                // A finished upload keeps its request and adds a full 1.0 at each poll, but the
                // item stays pending until the device announces the document's hash.
                case KS_SystemFileUploadSucceeded:
                    item->m_bDone = true;
                    progressSum += 1.0f;
                    ++progressing;
                    break;
                // Any other status is treated as a failure. Attempts 0 to 4 each allow a repeat,
                // and idle repeats use up the same count; after that the request stays set and the
                // item waits for the stall limit.
                default:
                    if (item->m_Attempts <= kMaxFailedAttempts)
                    {
                        item->m_bRequested = false;
                        ++item->m_Attempts;
                    }
                    break;
            }
        }
        else
            _Request(*item, *device);

        // Reads the hash the device announces now; the one stored in the item dates from the first
        // run and serves only the mismatch question.
        if (access.GetConfigHash(*device) == m_ConfigHash)
            ++upToDate;
        else
            pending.add(item->m_Name);
    }

    if (upToDate == m_Items.size())
    {
        if (m_bSecondRun)
            access.HideProgress();
        return RC_Done;
    }

    // Averages only devices that are uploading or finished: one at 0.5 and one finished give 1.5 /
    // 2 = 0.75, and a third, idle device does not lower it. With none of them the result is 0,
    // which avoids a division by zero.
    const float progress = progressing > 0 ? progressSum / float(progressing) : 0.0f;
    // Any change counts as movement, even a drop when a device leaves the average.
    if (progress != m_LastProgress)
    {
        m_LastProgress = progress;
        m_StallCount = 0;
        _ShowProgress(progress);
    }

    // From a fresh start, ten polls without change raise the count to 10 and the 11th gives up.
    // Only the second send fills the unreachable list, so only there can the task end at once
    // because no device can be reached.
    if (m_StallCount >= kStallPolls || unreachable.size() == m_Items.size())
    {
        NSLogger::Write(NSLogger::LevelWarning, kLogSource, "Configuration not sent to all devices",
                        GetName() + ": " + GetStatusDescription());
        if (! m_bSecondRun)
            return RC_Done;
        // Device names are the devices' own: escaped, so that the box shows them as they are written.
        juce::StringArray missing;
        for (const auto& name : pending)
            missing.add(PopupInfo::EscapeText(name));
        for (const auto& name : unreachable)
            missing.add(PopupInfo::EscapeText(name));
        // The box stays up while the task ends.
        access.ShowMessageBox(PopupInfoIcon_Error, juce::translate(Texts::failedTitle),
                              juce::translate(Texts::failedDevices).replace("%missing%", missing.joinIntoString(", ")),
                              {}, false);
        access.HideProgress();
        return RC_Failed;
    }

    ++m_StallCount;
    return RC_Retry1000ms;
}
