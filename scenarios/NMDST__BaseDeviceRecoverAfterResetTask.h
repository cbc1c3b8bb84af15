#pragma once

#include "foundation/KIP.h"
#include "scenarios/NMDST_BaseTask.h"
#include "scenarios/NMDST_DeviceAccess.h"

/** The base of the tasks that act on every device of a set, have the devices restarted and wait until each
    has gone silent and come back: one item per device, moved through a fixed state machine once per pass
    (`Process`), following the device events the runner forwards. A device is restarted by flagging it
    (`KS_ResetPending`); the network model's timer sends the reset. The concrete task gives the operation and
    the verdict on a device that is back. Message thread. */
class NMDST__BaseDeviceRecoverAfterResetTask : public NMDST_BaseTask
{
public:
    enum ItemState
    {
        IS_Operation = 0,
        IS_Waiting = 1,
        IS_Reset = 2,
        IS_DelayedReset = 3,
        IS_Flagged = 4,
        IS_Lost = 5,
        IS_Recovered = 6,
        IS_Done = 7,
        IS_StartAgain = 8
    };

    class DeviceStatusItem
    {
    public:
        virtual ~DeviceStatusItem() = default;

        CNM::InstanceID m_InstanceID;
        bool m_bDHCP = false;
        KIP m_IP;
        juce::String m_SettingsText;
        int m_State = IS_Operation;
        juce::int64 m_OperationTime = 0;
        juce::int64 m_FlaggedTime = 0;
        juce::int64 m_LostTime = 0;
        juce::int64 m_CheckTime = 0;
        juce::int64 m_ResetTime = 0; // first flag (or loss) of this round; re-flags keep it
        bool m_bCreatedOnLoss = false;
        juce::String m_Name; // for log lines about a device that is gone
    };

    static constexpr juce::int64 kNotLostReflagMs = 60000;
    static constexpr juce::uint32 kGiveUpLostMs = 120000;

    NMDST__BaseDeviceRecoverAfterResetTask(int id, NetworkModelDeviceScenarios* scenarios);

    /** One pass over all items; true when every item is done. */
    bool Process();

    void OnRemoteAppPresenceStatusChange(NetworkModelDevice::Ptr device) override;
    void OnNewRemoteApp(NetworkModelDevice::Ptr device) override;
    void OnRemoteAppLost(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app) override;

    /** "Operation(n) Waiting(n) ..." for the nine states. */
    juce::String GetStatusDescription() override;

    const juce::OwnedArray<DeviceStatusItem>& GetItems() const noexcept { return m_Items; }
    /** The names of the devices dropped because they did not come back in time, since the first run. */
    const juce::StringArray& GetGivenUpDevices() const noexcept { return m_GivenUp; }

protected:
    virtual void DoOperation(NetworkModelDevice::Ptr device, DeviceStatusItem& item) = 0;
    virtual int DoCheckOnRecovered(NetworkModelDevice::Ptr device, DeviceStatusItem& item) = 0;

    /** A new item filled from the device; a subclass may make its own item type. */
    virtual DeviceStatusItem* _CreateItem(NetworkModelDevice& device);
    DeviceStatusItem* _FindItem(const CNM::InstanceID& id) const;
    /** Lost handling shared by the presence and the lost events. */
    void _OnLost(const CNM::InstanceID& id);
    /** Moves the item to lost; its give-up counts from its first reset, or from now when it was done. */
    void _MarkLost(DeviceStatusItem& item);
    void _ClearItems();

    NMDST_DeviceAccess& _Access();

    juce::OwnedArray<DeviceStatusItem> m_Items;
    juce::uint32 m_LastActivity = 0;
    int m_ResetPhase = 0;
    juce::StringArray m_GivenUp;

    static const char* const kStateLabels[9];
};
