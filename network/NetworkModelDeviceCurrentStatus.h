#pragma once

#include <juce_core/juce_core.h>

#include <memory>

#include "foundation/SharedTimer.h"
#include "network/NetworkModelDeviceCurrentValue.h"

class NetworkModelDevice;

/** The cache of everything the tool asks one online device about itself: version, network settings, up time,
    daisy-chain neighbour, role and I/O settings, connect patch and state, the wireless members' values and the
    support data. Polls the values that are due from a 100 ms shared timer (started and stopped by the device
    collection), stores the replies the device's listener hooks pass in on engine threads, and posts changes on
    the bus. Every access to the records goes through m_Lock, which is recursive because a reply runs a poll
    pass while holding it. Owned by its NetworkModelDevice. */
class NetworkModelDeviceCurrentStatus : public SharedTimer
{
public:
    using CurrentValue = ::CurrentValue;
    using NetworkSettings = ::NetworkSettings;
    using DaisyChainInfo = ::DaisyChainInfo;
    using SupportDataInfo = ::SupportDataInfo;

    /** What a poll pass needs from outside: the clock, the device's readiness, the engine's backlog and the
        sending of a query. The default one uses the wall clock, the device and the network model's engine; a
        test hands in its own. */
    class Environment
    {
    public:
        virtual ~Environment() = default;
        virtual juce::int64 NowMs();
        virtual bool IsReadyToCommunicate(NetworkModelDevice& device);
        /** Requests waiting in the engine's device request queue. */
        virtual int GetPendingRequestCount();
        /** Sends the query of a record; false when the engine could not queue or send it. */
        virtual bool SendQuery(NetworkModelDevice& device, const CurrentValue& value);
    };

    /** Gives up a query after this many retries (with a warning and one last query). */
    static constexpr int MaxRetries = 5;
    static constexpr int RetryDelayMs = 2000;
    static constexpr int PassBudgetMs = 200;
    static constexpr int LongPassMs = 50;
    static constexpr int MaxPendingRequests = 20;
    static constexpr int GraphRecordingPeriodMs = 1000;

    NetworkModelDeviceCurrentStatus(NetworkModelDevice* owner, int deviceType);
    ~NetworkModelDeviceCurrentStatus() override;

    /** Replaces the environment (not owned; nullptr restores the default). */
    void SetEnvironment(Environment* environment);

    // Query operations: each marks values for query; the poll sends them.
    void QueryAllData();
    void QueryVersionInfo();
    void QueryUpTimeInfo();
    void QueryNetworkSettings();
    void QuerySupportDataInfo();
    void QueryDaisyChainInfo();
    void QueryParametersAndStatusOnConfigChange();
    void QueryParametersAndStatusOnStatusChange(juce::uint32 oldFlags, juce::uint32 newFlags);

    /** Store a text the tool has just sent to a wireless member, as if the device had replied. */
    void SetKWLANMemberRoleInfo(int index, const juce::String& text);
    void SetKWLANMemberFrontIOSettingsInfo(int index, const juce::String& text);
    void SetKWLANMemberUserInfo(int index, const juce::String& text);
    void SetKWLANMemberClientNameInfo(int index, const juce::String& text);

    /** Stores a text the tool has just sent to the device (role, I/O settings, connect patch or state). */
    void SetSentValue(int gpsid, const juce::String& text);

    juce::uint64 GetVersionInfo() const;
    KIP GetCurrentSubnetMask();
    KIP GetCurrentGateway();
    /** The text when valid; otherwise empty, and the value is asked for unless a query is already under way. */
    juce::String GetRoleInfo();
    juce::String GetBackIOSettingsInfo();
    juce::String GetInterconnectPatchInfo();
    juce::String GetCurrentMemberClientName(int index);
    juce::String GetCurrentMemberUser(int index);
    juce::String GetCurrentMemberRole(int index);
    juce::String GetCurrentMemberFrontIOSetting(int index);
    juce::int64 GetUpTime();
    bool SupportsBackIOSetting() const noexcept;

    // Reply hooks (engine threads)
    void RemoteApp_OnVersionInfoReply();
    void RemoteApp_OnGeneralPurposeStringReply(int gpsid, const juce::String& text);
    void RemoteApp_OnIndexedGeneralPurposeStringReply(int index, int gpsid, const juce::String& text);

    /** One poll pass (message thread). */
    void sharedTimerCallback() override;

    /** Marks a record under the lock; exposed for the collection and the tests. */
    void MarkForQuery(CurrentValue& value);

    NetworkModelDevice* const m_pDevice;
    const int m_DeviceType;
    juce::CriticalSection m_Lock; // guards every member below and every record's fields
    bool m_FirstQuery = true;
    bool m_UpTimeReported = false;

    CurrentValue m_UpTimeInfo;
    NetworkSettings m_NetworkSettings;
    CurrentValue m_VersionInfo;
    DaisyChainInfo m_DaisyChainInfo;
    CurrentValue m_RoleInfo;
    CurrentValue m_FrontIOSettingsInfo;
    CurrentValue m_BackIOSettingsInfo;
    CurrentValue m_InterconnectPatchInfo;
    CurrentValue m_InterconnectStateInfo;
    juce::OwnedArray<CurrentValue> m_MemberClientNameInfo;
    juce::OwnedArray<CurrentValue> m_MemberUserInfo;
    juce::OwnedArray<CurrentValue> m_MemberRoleInfo;
    juce::OwnedArray<CurrentValue> m_MemberFrontIOSettingsInfo;
    SupportDataInfo m_SupportDataInfo;

    int DaisyChainID = 0;
    int DaisyChainNodeType = 0;

    juce::Array<CurrentValue*> m_PolledValues; // not owning
    int m_PollPosition = 0;

private:
    void _PollPass();
    void _Log(const juce::String& text);
    void _MarkLogged(const char* line, CurrentValue& value);
    int _MemberPosition(int index) const noexcept;
    CurrentValue* _MemberValue(juce::OwnedArray<CurrentValue>& values, int index);
    void _ReportMalformed(CurrentValue& value);
    void _PostParameterChange(int gpsid);
    void _PostStatusChange(int kind);

    Environment* m_pEnvironment;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDeviceCurrentStatus)
};
