/*
 * Moves a list of device items through a restart, one step per item and pass, and holds them back
 * where they must wait for each other. Process does the steps the task controls: operation,
 * flagging in two phases, the recovery check and giving up. The event handlers do the steps the
 * devices cause, marking items lost or recovered between passes. Both sides work on m_Items, while
 * m_ResetPhase decides whether second-phase devices may be flagged yet. Process returns true once
 * the items still in the list are done, and the names of those dropped are kept in m_GivenUp.
 */
#include "scenarios/NMDST__BaseDeviceRecoverAfterResetTask.h"

#include "foundation/NSLogger.h"
#include "scenarios/NetworkModelDeviceScenarios.h"

namespace
{
const char* const kRecoverLogSource = "WaitForReset";

void LogRecoverInfo(const juce::String& event, const juce::String& details)
{
    NSLogger::Write(NSLogger::LevelInfo, kRecoverLogSource, event, details);
}

void LogWarning(const juce::String& event, const juce::String& details)
{
    NSLogger::Write(NSLogger::LevelWarning, kRecoverLogSource, event, details);
}

/** True for the devices restarted in the first phase: the speaker stations, and the beltpacks that head their
    daisy chain. */
bool IsFirstPhaseDevice(int type, int daisyChainNodeType)
{
    // A type 78 device with node type 2 goes in the first phase, one with node type 3 is held for
    // the second.
    return type == 77 || type == 79 || type == 84 || (type == 78 && daisyChainNodeType < 3);
}
} // namespace

// Indexed by ItemState, so the order must follow the enum. "Waiting" stands for both IS_Waiting
// and IS_Flagged; the second one in the status line counts the flagged devices.
const char* const NMDST__BaseDeviceRecoverAfterResetTask::kStateLabels[9] = {
    "Operation", "Waiting", "Reset", "Delayed Reset", "Waiting", "Lost", "Recovered", "Done", "Start again"
};

NMDST__BaseDeviceRecoverAfterResetTask::NMDST__BaseDeviceRecoverAfterResetTask(int id,
                                                                               NetworkModelDeviceScenarios* scenarios)
    : NMDST_BaseTask(id, scenarios)
{
}

NMDST_DeviceAccess& NMDST__BaseDeviceRecoverAfterResetTask::_Access()
{
    return m_pScenarios->GetAccess();
}

NMDST__BaseDeviceRecoverAfterResetTask::DeviceStatusItem*
NMDST__BaseDeviceRecoverAfterResetTask::_CreateItem(NetworkModelDevice& device)
{
    auto& access = _Access();
    auto* item = new DeviceStatusItem();
    // Address and settings are a snapshot taken now. Process and the recovery check later compare
    // the returned device against them.
    item->m_InstanceID = access.GetInstanceID(device);
    item->m_IP = access.GetRemoteServerIP(device);
    access.GetNetworkSettings(device, item->m_bDHCP, item->m_SettingsText);
    item->m_Name = access.GetInstanceName(device);
    return item;
}

NMDST__BaseDeviceRecoverAfterResetTask::DeviceStatusItem*
NMDST__BaseDeviceRecoverAfterResetTask::_FindItem(const CNM::InstanceID& id) const
{
    for (auto* item : m_Items)
        if (item->m_InstanceID == id)
            return item;
    return nullptr;
}

void NMDST__BaseDeviceRecoverAfterResetTask::_ClearItems()
{
    m_Items.clear();
    m_GivenUp.clear();
}

void NMDST__BaseDeviceRecoverAfterResetTask::_OnLost(const CNM::InstanceID& id)
{
    // Unlike the presence event, this one adds no item for a device outside the set.
    if (auto* item = _FindItem(id))
        _MarkLost(*item);
}

void NMDST__BaseDeviceRecoverAfterResetTask::_MarkLost(DeviceStatusItem& item)
{
    // A device already done that goes silent again has restarted anew: its give-up counts from now.
    const bool again = item.m_State == IS_Done;
    item.m_State = IS_Lost;
    item.m_LostTime = _Access().Now();
    // A device flagged at 10000 and lost at 30000 keeps 10000 as its reset time, so its two
    // minutes end at 130000 and not at 150000.
    if (item.m_ResetTime == 0 || again)
        item.m_ResetTime = item.m_LostTime;
}

void NMDST__BaseDeviceRecoverAfterResetTask::OnRemoteAppPresenceStatusChange(NetworkModelDevice::Ptr device)
{
    if (device == nullptr)
        return;
    auto& access = _Access();
    const auto id = access.GetInstanceID(*device);
    const auto presence = access.GetPresenceStatus(*device);
    if (presence == CNM::PS_Lost1st)
    {
        // A device outside the set that goes silent now must come back too before the wait ends.
        auto* item = _FindItem(id);
        if (item == nullptr)
        {
            item = m_Items.add(_CreateItem(*device));
            // The new item has no flag time to measure an up time against; Process accepts its
            // return without the recovery check.
            item->m_bCreatedOnLoss = true;
        }
        _MarkLost(*item);
    }
    else if (presence == CNM::PS_Present || presence == CNM::PS_PresenceRestored)
        OnNewRemoteApp(device);
}

void NMDST__BaseDeviceRecoverAfterResetTask::OnNewRemoteApp(NetworkModelDevice::Ptr device)
{
    if (device == nullptr)
        return;
    auto* item = _FindItem(_Access().GetInstanceID(*device));
    // Flagged is accepted too, for a device whose return is seen without its loss. In other states
    // the event is ignored, so a repeated one does not push m_CheckTime forward and delay the
    // queries.
    if (item != nullptr && (item->m_State == IS_Flagged || item->m_State == IS_Lost))
    {
        item->m_State = IS_Recovered;
        item->m_CheckTime = _Access().Now();
    }
}

void NMDST__BaseDeviceRecoverAfterResetTask::OnRemoteAppLost(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app)
{
    if (app != nullptr)
        _OnLost(app->GetInstanceID());
}

bool NMDST__BaseDeviceRecoverAfterResetTask::Process()
{
    auto& access = _Access();
    // Looks at the live states, including changes made earlier in the same pass. The asking item
    // is left out so that it cannot block itself.
    auto anyOtherIn = [this](const DeviceStatusItem* self, int from, int to) {
        for (auto* other : m_Items)
            if (other != self && other->m_State >= from && other->m_State <= to)
                return true;
        return false;
    };

    bool metReset = false;
    int done = 0;
    for (auto* item : m_Items)
    {
        const auto device = access.FindDevice(item->m_InstanceID);
        switch (item->m_State)
        {
            case IS_Operation:
                if (device != nullptr)
                {
                    DoOperation(device, *item);
                    item->m_State = IS_Waiting;
                    item->m_OperationTime = access.Now();
                    m_LastActivity = access.GetMillisecondCounter();
                }
                else
                    _MarkLost(*item);
                break;

            case IS_Waiting:
                // A barrier: this item is not reset while another still has its operation to do.
                if (! anyOtherIn(item, IS_Operation, IS_Operation))
                {
                    item->m_State = IS_Reset;
                    LogRecoverInfo("Do reset as set of devices", {});
                    m_LastActivity = access.GetMillisecondCounter();
                }
                break;

            case IS_Reset:
                // Set even when the device is offline or gets delayed, so the second phase opens
                // after this pass in either case.
                metReset = true;
                if (device == nullptr)
                    break;
                // With a type 77 device and a type 78 one of node type 5, the first pass flags the
                // 77 and delays the 78. When the 78 returns to IS_Reset, the phase is 1 and it is
                // flagged whatever its type.
                if (m_ResetPhase == 1
                    || IsFirstPhaseDevice(access.GetDeviceType(*device), access.GetDaisyChainNodeType(*device)))
                {
                    access.WriteDevlog(*device, "FlagToBeReset");
                    access.SetTarvikStatus(*device, KS_ResetPending, 0.0f);
                    item->m_FlaggedTime = access.Now();
                    if (item->m_ResetTime == 0)
                        item->m_ResetTime = item->m_FlaggedTime;
                    item->m_State = IS_Flagged;
                }
                else
                    item->m_State = IS_DelayedReset;
                break;

            case IS_DelayedReset:
                // Holds the device until no other is flagged, lost or awaiting its check. One that
                // is done, given up or due to start again no longer holds it back.
                if (! anyOtherIn(item, IS_Flagged, IS_Recovered))
                    item->m_State = IS_Reset;
                break;

            case IS_Flagged:
                if (device == nullptr)
                    break;
                if (! access.GetRemoteServerIP(*device).CompareFields(item->m_IP))
                {
                    item->m_State = IS_Recovered; // restarted with another address
                    item->m_CheckTime = access.Now();
                }
                else if (access.Now() - item->m_FlaggedTime > kNotLostReflagMs)
                {
                    // The phase is 1 by now, so the next pass flags the device again directly.
                    // m_ResetTime is kept: first flagged at 0, the device is flagged again soon
                    // after 60000 and still given up after 120000.
                    item->m_State = IS_Reset;
                    LogWarning("Device not lost after 1 min, restart", access.GetInstanceName(*device));
                }
                break;

            case IS_Lost: break;

            case IS_Recovered:
                // Waiting for the check is no progress: only a verdict counts as activity.
                if (device != nullptr)
                {
                    // The verdict is stored as the state without a check, so DoCheckOnRecovered
                    // must return an ItemState value.
                    item->m_State = item->m_bCreatedOnLoss ? int(IS_Done) : DoCheckOnRecovered(device, *item);
                    if (item->m_State != IS_Recovered)
                        m_LastActivity = access.GetMillisecondCounter();
                }
                break;

            // An item that becomes done in this pass is counted in the next one, so the end is
            // reported a pass later.
            case IS_Done: ++done; break;

            case IS_StartAgain:
                // Items that start again together do not block each other, since states 8 and 0
                // lie outside the range. Returning to phase 0 while another item stood in IS_Reset
                // could delay that item a second time.
                if (! anyOtherIn(item, IS_Waiting, IS_Recovered))
                {
                    item->m_State = IS_Operation;
                    item->m_ResetTime = 0; // a new round: a new reset
                    m_ResetPhase = 0;
                }
                break;

            default: break;
        }
    }

    // Set after the loop so that the whole pass sees one phase. Set inside it, second-phase
    // devices further down the list would be flagged together with the first.
    if (metReset)
        m_ResetPhase = 1;

    // A device not back and checked two minutes after its reset is given up, by name, whatever other devices
    // do meanwhile and however often it shows a sign of life without passing its check.
    const auto now = access.Now();
    // Runs backwards because remove(i) shifts the items behind it. It also deletes the item, so
    // the name is copied out first.
    for (int i = m_Items.size(); --i >= 0;)
    {
        auto* item = m_Items.getUnchecked(i);
        if (item->m_State < IS_Flagged || item->m_State > IS_Recovered || item->m_ResetTime == 0
            || now - item->m_ResetTime <= juce::int64(kGiveUpLostMs))
            continue;
        LogWarning("Device not back after reset, given up", item->m_Name);
        m_GivenUp.add(item->m_Name);
        m_Items.remove(i);
    }

    // If all items were given up, both sides are 0 and the wait ends as well.
    if (done != m_Items.size())
        return false;
    LogRecoverInfo("All device recovered", {});
    return true;
}

juce::String NMDST__BaseDeviceRecoverAfterResetTask::GetStatusDescription()
{
    int counts[9] = {};
    for (auto* item : m_Items)
        if (juce::isPositiveAndBelow(item->m_State, 9))
            ++counts[item->m_State];
    juce::String text;
    // Each group ends in a space, which also separates the line from names appended to it in a log
    // entry.
    for (int i = 0; i < 9; ++i)
        text << kStateLabels[i] << "(" << counts[i] << ") ";
    return text;
}
