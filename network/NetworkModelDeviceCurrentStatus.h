#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

#include "foundation/SharedTimer.h"
#include "foundation/KIP.h"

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
    /** One value the tool queries from a device: the last reply text with its query bookkeeping and reply-time
        statistics. The records have no lock of their own; the owning NetworkModelDeviceCurrentStatus holds its
        lock around every access, on engine threads for replies and on the message thread for everything else.
        Times are wall-clock milliseconds handed in by the caller, so that a test can run the clock. */
    class CurrentValue
    {
    public:
        CurrentValue(int id, int index, const juce::String& name) : m_ID(id), m_Index(index), m_Name(name) {}
        virtual ~CurrentValue() = default;

        /** Stores a reply and tells whether the value changed: the text differs from the stored one or the value
            was not valid. */
        virtual bool SetValueAndEndQuery(const juce::String& text, juce::int64 nowMs);

        /** Asks for the value again: not valid, due now, a new series of retries. */
        void MarkForQuery(juce::int64 nowMs);

        /** True once after a reply that could not be read, until a readable one arrives; so the caller logs a
            device that keeps sending the same bad reply once, not at every poll. */
        bool TakeMalformedReport();

        const int m_ID;    // the general-purpose string id; 0 for the version value
        const int m_Index; // -1 for a plain query
        bool m_Valid = false;
        juce::String m_Text;
        juce::int64 m_DueTime = 0; // 0: no query pending
        int m_RetryCount = 0;
        const juce::String m_Name;
        juce::int64 m_QueryTime = 0;
        int m_HighestRetryCount = 0;
        int m_TimeOutCount = 0;
        juce::int64 m_ReplyCount = 0;
        juce::int64 m_TotalReplyTime = 0;
        juce::int64 m_ShortestReplyTime = 0; // 0 until the first timed reply
        juce::int64 m_LongestReplyTime = 0;

    protected:
        /** The storing rule every record applies first: text, end of the query, statistics, valid. */
        void _StoreReply(const juce::String& text, juce::int64 nowMs);
        /** Ends the query without taking the reply: the previous value stands. */
        void _RejectReply(juce::int64 nowMs);
        void _AcceptedReply() noexcept { m_Malformed = false; }

    private:
        void _CountReply(juce::int64 nowMs);

        bool m_Malformed = false;
        bool m_MalformedReported = false;

        JUCE_DECLARE_NON_COPYABLE(CurrentValue)
    };

    /** The network settings a device reports: "1" for DHCP or another token for a fixed address, then address,
        mask and gateway, joined by ",". */
    class NetworkSettings : public CurrentValue
    {
    public:
        NetworkSettings(int id, int index, const juce::String& name);

        /** True when the DHCP flag or any address changed. A reply that is not four tokens with three dotted
            addresses leaves the stored settings as they are and reports no change. */
        bool SetValueAndEndQuery(const juce::String& text, juce::int64 nowMs) override;

        /** Splits a reply; false when it is not four tokens with three dotted addresses of valid octets. */
        static bool Parse(const juce::String& text, bool& dhcp, KIP& ip, KIP& mask, KIP& gateway);

        bool m_DHCP = false;
        KIP m_IP { KIP::nullIP };
        KIP m_SubnetMask { KIP::nullIP };
        KIP m_Gateway { KIP::nullIP };
    };

    /** The daisy-chain report of a beltpack: the MAC address of the next device down its chain. */
    class DaisyChainInfo : public CurrentValue
    {
    public:
        DaisyChainInfo(NetworkModelDevice* owner, int id, int index, const juce::String& name);

        /** Always true; a reply whose address is not a MAC address leaves the stored one. */
        bool SetValueAndEndQuery(const juce::String& text, juce::int64 nowMs) override;

        NetworkModelDevice* const m_pDevice;
        juce::String m_DownStreamMACAddr;
    };

    /** The support data of a device: a small JSON-like text with the downstream MAC address, the up time and
        the supply voltages, currents and temperature, which are graphed while the graph is recording. */
    class SupportDataInfo : public CurrentValue
    {
    public:
        /** The recorded samples: five series (V1, V2 in volts, I1, I2 in amperes, T in degrees Celsius). */
        struct GraphData
        {
            struct Series
            {
                juce::String name;
                int labelFormat; // 2 volts, 3 amperes, 4 degrees Celsius
            };
            struct Sample
            {
                juce::int64 timeMs; // since the first sample
                float values[5];
            };

            std::vector<Series> series;
            std::vector<Sample> samples;
            juce::int64 firstSampleMs = 0;
        };

        SupportDataInfo(NetworkModelDevice* owner, int id, int index, const juce::String& name);

        /** Always true. */
        bool SetValueAndEndQuery(const juce::String& text, juce::int64 nowMs) override;

        /** The text after the first ":" that follows the first occurrence of key, up to a line feed, "}" or ",",
            with quotes and blanks trimmed from both ends; fallback when any of these is missing. Not a JSON
            parser: the first occurrence counts wherever it stands. */
        static juce::String __ExtractJSONProperty(const juce::String& text, const juce::String& key,
                                                  const juce::String& fallback);

        /** Milliseconds of an up-time text "<days> d <hh>h <hh>:<mm>:<ss>.<ms>"; parts that are missing count 0. */
        static juce::int64 ParseUpTime(const juce::String& text);

        /** The leading decimal digits of a device's number text; 0 without digits. Stops short of overflowing
            however many digits a device sends. */
        static juce::int64 ParseLeadingDecimal(const juce::String& text);

        /** True for an empty text or one that can stand as a MAC address (hex digits and separators). */
        static bool IsPlausibleMACAddress(const juce::String& text);

        NetworkModelDevice* const m_pDevice;
        bool m_GraphRecording = false;
        juce::String m_DownStreamMACAddr;
        juce::String m_UpTime;
        GraphData m_GraphData;
    };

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
    juce::String GetFrontIOSettingsInfo();
    juce::String GetBackIOSettingsInfo();
    juce::String GetInterconnectPatchInfo();
    juce::String GetCurrentMemberClientName(int index);
    juce::String GetCurrentMemberUser(int index);
    juce::String GetCurrentMemberRole(int index);
    juce::String GetCurrentMemberFrontIOSetting(int index);
    juce::int64 GetUpTime();
    bool SupportsBackIOSetting() const noexcept;
    /** Whether the device has reported the value yet; read under the lock. */
    bool IsReported(const CurrentValue& value) const;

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
