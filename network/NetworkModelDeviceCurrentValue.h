#pragma once

#include <juce_core/juce_core.h>

#include <vector>

#include "foundation/KIP.h"

class NetworkModelDevice;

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

    /** True for an empty text or one that can stand as a MAC address (hex digits and separators). */
    static bool IsPlausibleMACAddress(const juce::String& text);

    NetworkModelDevice* const m_pDevice;
    bool m_GraphRecording = false;
    juce::String m_DownStreamMACAddr;
    juce::String m_UpTime;
    GraphData m_GraphData;
};
