/*
 * Drives the restart of the scenario's wait set from a Run that asks to be repeated until the set
 * has ended. The first run turns the known device ids into items that already stand in the reset
 * state. Each run derives the overlay text from the item states, lets the inherited Process move
 * the items on, and gets the verdict on returned devices through DoCheckOnRecovered, while device
 * events change the same items between runs. When Process reports the end, one more run follows
 * before the result is returned, so the completion text stays visible for a moment.
 */
#include "scenarios/NMDST_WaitForDeviceReset.h"

#include "foundation/NSLogger.h"
#include "scenarios/NetworkModelDeviceScenarios.h"

// These strings are the lookup keys for juce::translate, so a changed wording no longer matches
// its entry in the translations.
const char* const NMDST_WaitForDeviceReset::Texts::closing = "Closing communication protocols...";
const char* const NMDST_WaitForDeviceReset::Texts::waitForDevices = "Wait for devices...";
const char* const NMDST_WaitForDeviceReset::Texts::restartDevices = "Restart devices...";
const char* const NMDST_WaitForDeviceReset::Texts::completed = "Reset completed...";
const char* const NMDST_WaitForDeviceReset::Texts::givenUpTitle = "Restart";
const char* const NMDST_WaitForDeviceReset::Texts::givenUpDevices =
    "These devices did not come back after the restart:\n";
const char* const NMDST_WaitForDeviceReset::Texts::givenUpWait =
    "The devices did not all come back after the restart. Please check them:\n";

namespace
{
constexpr int kResetProgressAnimation = 4;
} // namespace

NMDST_WaitForDeviceReset::NMDST_WaitForDeviceReset(int id, NetworkModelDeviceScenarios* scenarios)
    : NMDST__BaseDeviceRecoverAfterResetTask(id, scenarios)
{
}

int NMDST_WaitForDeviceReset::Run(bool first)
{
    // Tested before anything is touched: when the firmware task sent nothing, no item is built and
    // no device is flagged.
    if (m_pScenarios->m_bSkipResetWait)
        return RC_Done;

    auto& access = _Access();
    if (first)
    {
        _ClearItems();
        m_ResetPhase = 0;
        for (const auto& id : m_pScenarios->m_WaitDeviceIDs)
        {
            if (auto device = access.FindDevice(id))
            {
                auto* item = m_Items.add(_CreateItem(*device));
                // Starting in IS_Reset passes over the operation and waiting steps, as this task
                // has nothing to do on a device before its restart.
                item->m_State = IS_Reset;
            }
        }
        if (m_Items.isEmpty())
            return RC_Done;
        m_LastActivity = access.GetMillisecondCounter();
        m_StartCounter = m_LastActivity;
        m_bDone = 0;
        m_LastProgress = -1.0f;
        m_LastText.clear();
    }

    if (m_bDone != 0)
    {
        access.HideProgress();
        // A device given up here or by an earlier task was named to the user: the scenario has failed.
        return m_GivenUp.isEmpty() && ! m_pScenarios->m_bDevicesFailed ? RC_Done : RC_Failed;
    }

    // 9 lies above the highest state, 8, so the first item replaces it. States 5 and 6 give the
    // waiting text, 5 and 5 the restart text, and 4 and 7 the closing text, since one device that
    // is not yet gone decides.
    int lowest = 9, highest = 0;
    for (auto* item : m_Items)
    {
        lowest = juce::jmin(lowest, item->m_State);
        highest = juce::jmax(highest, item->m_State);
    }
    juce::String text = m_LastText;
    if (lowest <= IS_Flagged)
        text = juce::translate(Texts::closing);
    else if (highest > IS_Lost)
        text = juce::translate(Texts::waitForDevices);
    else if (lowest == IS_Lost)
        text = juce::translate(Texts::restartDevices);

    // Also true when the last open items were given up and the list is empty, so the names
    // collected in m_GivenUp are shown here.
    if (Process())
    {
        text = m_pScenarios->m_CompletionText.isNotEmpty() ? m_pScenarios->m_CompletionText
                                                           : juce::translate(Texts::completed);
        m_bDone = 1;
        if (! m_GivenUp.isEmpty())
            access.ShowMessage(juce::translate(Texts::givenUpTitle),
                               juce::translate(Texts::givenUpDevices) + m_GivenUp.joinIntoString("\n"));
    }
    else if (access.GetMillisecondCounter() - m_StartCounter > kGiveUpWaitMs)
    {
        // Devices that keep failing their check, or never answer it, would hold the overlay up for ever.
        juce::StringArray pending;
        for (auto* item : m_Items)
            if (item->m_State != IS_Done)
                pending.add(item->m_Name);
        pending.addArray(m_GivenUp); // dropped earlier, not yet named to the user
        NSLogger::Write(NSLogger::LevelWarning, "WaitForReset", "Reset wait given up",
                        GetStatusDescription() + pending.joinIntoString(", "));
        access.HideProgress();
        access.ShowMessage(juce::translate(Texts::givenUpTitle),
                           juce::translate(Texts::givenUpWait) + pending.joinIntoString("\n"));
        return RC_Failed;
    }

    float progress = 0.0f;
    if (! m_Items.isEmpty())
    {
        int sum = 0;
        for (auto* item : m_Items)
            sum += item->m_State;
        // The average state scaled by 9: states 4 and 6 give 10 / 2 / 9, about 0.56. A device that
        // starts over pulls the bar back.
        progress = float(sum) / float(m_Items.size()) / 9.0f;
    }
    // An overlay that was hidden in the meantime is shown again even if text and progress are
    // unchanged.
    if (progress != m_LastProgress || text != m_LastText || ! access.IsProgressShown())
    {
        m_LastProgress = progress;
        m_LastText = text;
        access.ShowProgress(kResetProgressAnimation, text, progress);
    }
    return RC_Retry1000ms;
}

// Returns the next state of a device that is back. Returning the current state leaves the question
// open, and Process asks again in its next pass.
int NMDST_WaitForDeviceReset::DoCheckOnRecovered(NetworkModelDevice::Ptr device, DeviceStatusItem& item)
{
    auto& access = _Access();
    const auto now = access.Now();

    if ((access.GetStatusWord(*device) >> 16) > 2)
        return IS_StartAgain; // busy with an upload or flashing

    bool dhcp = false;
    juce::String settings;
    if (! access.GetNetworkSettings(*device, dhcp, settings))
    {
        // m_CheckTime was set when the device came back, so the first query goes out more than
        // 2000 ms after that. The up time query below shares the same time stamp.
        if (now - item.m_CheckTime > kRequeryMs)
        {
            access.QueryNetworkSettings(*device);
            item.m_CheckTime = now;
        }
        return item.m_State;
    }
    // Settings that differ from those stored in the item count as proof of the restart, so no up
    // time is needed.
    if (settings != item.m_SettingsText)
        return IS_Done;
    if (! access.IsDeviceAccessible(*device))
        return IS_Done;

    juce::int64 upTime = 0;
    if (! access.GetUpTime(*device, upTime))
    {
        if (now - item.m_CheckTime > kRequeryMs)
        {
            access.QueryUpTimeInfo(*device);
            item.m_CheckTime = now;
        }
        return item.m_State;
    }
    // Zero is taken as not yet reported, and the item stays where it is.
    if (upTime == 0)
        return item.m_State;

    // Restarted since it was flagged: the time it has been up is shorter than the time since the flag. The
    // operation time is no reference here, as this task does no operation and leaves it 0.
    const auto since = item.m_FlaggedTime != 0 ? item.m_FlaggedTime : item.m_OperationTime;
    // Flagged at 100000 and checked at 160000, an up time of 20000 is below 60000 and means done.
    // An up time of 500000 means the device was already running before the flag and needs another
    // round.
    return upTime < now - since ? IS_Done : IS_StartAgain;
}
