/*
 * Turns the reply texts of a device into stored values, each with its query bookkeeping, and
 * extracts addresses, up time and graph samples from them. A poll marks a record for query; the
 * reply then goes to the record's SetValueAndEndQuery, which checks the text where its format
 * matters and either stores or rejects it. Both outcomes pass through _CountReply, so a bad reply
 * ends its query just as a good one does. Nothing here takes a lock, so the caller must hold the
 * owner's lock around each call that touches a record.
 */
#include "network/NetworkModelDeviceCurrentStatus.h"

#include <cmath>
#include <limits>

namespace
{
// The leading decimal digits of a text as a number; no digit reads as 0. Stops before it could overflow.
juce::int64 leadingDigits(const juce::String& text)
{
    juce::int64 value = 0;
    for (auto p = text.getCharPointer(); *p >= '0' && *p <= '9'; ++p)
    {
        // The limit leaves room for one more digit of up to 9, so the multiplication and addition
        // below stay in range. A longer number is cut to its first 18 or 19 digits, not rejected.
        if (value > (std::numeric_limits<juce::int64>::max() - 9) / 10)
            break;
        value = value * 10 + (juce::int64)(*p - '0');
    }
    return value;
}

// The leading decimal number of a text as the graph shows it; anything unreadable reads as 0.
float leadingNumber(const juce::String& text)
{
    const auto value = text.getDoubleValue();
    // A NaN or infinite result of the conversion becomes 0 here.
    return std::isfinite(value) ? (float) value : 0.0f;
}

bool isDottedAddress(const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens(text, ".", {});
    if (parts.size() != 4)
        return false;
    for (auto& part : parts)
        if (! KIP::IsValidOctet(part))
            return false;
    return true;
}

// Shared by the daisy-chain and the support data replies, which carry the downstream address under
// the same key.
const char* const downStreamKey = "DownStreamMACAddr";
} // namespace

//==============================================================================
bool NetworkModelDeviceCurrentStatus::CurrentValue::SetValueAndEndQuery(const juce::String& text, juce::int64 nowMs)
{
    // Must be worked out before _StoreReply, which overwrites both operands. As MarkForQuery
    // clears m_Valid, the first reply after it counts as a change even when the text is the same.
    const bool changed = ! m_Valid || text != m_Text;
    _StoreReply(text, nowMs);
    _AcceptedReply();
    return changed;
}

void NetworkModelDeviceCurrentStatus::CurrentValue::MarkForQuery(juce::int64 nowMs)
{
    m_Valid = false;
    m_DueTime = nowMs;
    m_RetryCount = 0;
}

bool NetworkModelDeviceCurrentStatus::CurrentValue::TakeMalformedReport()
{
    // Given the replies bad, bad, good, bad with a call after each, the results are true, false,
    // false, true.
    if (! m_Malformed || m_MalformedReported)
        return false;
    m_MalformedReported = true;
    return true;
}

void NetworkModelDeviceCurrentStatus::CurrentValue::_StoreReply(const juce::String& text, juce::int64 nowMs)
{
    m_Text = text;
    _CountReply(nowMs);
    m_Valid = true;
}

void NetworkModelDeviceCurrentStatus::CurrentValue::_RejectReply(juce::int64 nowMs)
{
    _CountReply(nowMs);
    // Only the step from readable to malformed re-arms the report, so this test has to come before
    // m_Malformed is set. m_Text and m_Valid are left alone: a record marked for query stays not
    // valid after a bad reply.
    if (! m_Malformed)
        m_MalformedReported = false;
    m_Malformed = true;
}

void NetworkModelDeviceCurrentStatus::CurrentValue::_CountReply(juce::int64 nowMs)
{
    m_DueTime = 0;
    // A text the tool stored itself without ever asking has no reply time to count.
    if (m_QueryTime == 0)
        return;
    // The wall clock can be set back between query and reply; the difference then counts as 0 and
    // not as a negative time.
    const auto d = juce::jmax((juce::int64) 0, nowMs - m_QueryTime);
    ++m_ReplyCount;
    m_TotalReplyTime += d;
    m_LongestReplyTime = juce::jmax(m_LongestReplyTime, d);
    // The first timed reply sets the minimum directly, because the initial 0 would otherwise win
    // every comparison.
    m_ShortestReplyTime = m_ReplyCount == 1 ? d : juce::jmin(m_ShortestReplyTime, d);
}

//==============================================================================
NetworkModelDeviceCurrentStatus::NetworkSettings::NetworkSettings(int id, int index, const juce::String& name)
    : CurrentValue(id, index, name)
{
}

bool NetworkModelDeviceCurrentStatus::NetworkSettings::Parse(const juce::String& text, bool& dhcp, KIP& ip, KIP& mask,
                                                             KIP& gateway)
{
    juce::StringArray tokens;
    tokens.addTokens(text, ",", {});
    // All checks come before the first assignment, so a failed call leaves the caller's variables
    // untouched.
    if (tokens.size() != 4 || ! isDottedAddress(tokens[1]) || ! isDottedAddress(tokens[2])
        || ! isDottedAddress(tokens[3]))
        return false;
    dhcp = tokens[0] == "1";
    ip.SetFromString(tokens[1]);
    mask.SetFromString(tokens[2]);
    gateway.SetFromString(tokens[3]);
    return true;
}

bool NetworkModelDeviceCurrentStatus::NetworkSettings::SetValueAndEndQuery(const juce::String& text, juce::int64 nowMs)
{
    bool dhcp = false;
    KIP ip, mask, gateway;
    if (! Parse(text, dhcp, ip, mask, gateway))
    {
        _RejectReply(nowMs);
        return false;
    }
    _StoreReply(text, nowMs);
    _AcceptedReply();

    // Compares the parsed fields, not the text or m_Valid, so asking again and getting the same
    // settings reports no change. It must run before the members are overwritten below.
    const bool changed = dhcp != m_DHCP || ! ip.CompareFields(m_IP) || ! mask.CompareFields(m_SubnetMask)
                         || ! gateway.CompareFields(m_Gateway);
    // The kinds stay: the first address was stored with the kind of a heard address.
    m_DHCP = dhcp;
    m_IP.fields = ip.fields;
    m_SubnetMask.fields = mask.fields;
    m_Gateway.fields = gateway.fields;
    return changed;
}

//==============================================================================
NetworkModelDeviceCurrentStatus::DaisyChainInfo::DaisyChainInfo(NetworkModelDevice* owner, int id, int index,
                                                                const juce::String& name)
    : CurrentValue(id, index, name), m_pDevice(owner)
{
}

bool NetworkModelDeviceCurrentStatus::DaisyChainInfo::SetValueAndEndQuery(const juce::String& text, juce::int64 nowMs)
{
    // Upper case makes the comparison with the stored address independent of the case a device
    // sends. A reply without the key gives an empty text, which passes the check and clears the
    // stored address.
    const auto mac = SupportDataInfo::__ExtractJSONProperty(text, downStreamKey, {}).toUpperCase();
    if (! SupportDataInfo::IsPlausibleMACAddress(mac))
    {
        _RejectReply(nowMs);
        return true;
    }
    _StoreReply(text, nowMs);
    _AcceptedReply();
    if (mac != m_DownStreamMACAddr)
        m_DownStreamMACAddr = mac;
    return true;
}

//==============================================================================
NetworkModelDeviceCurrentStatus::SupportDataInfo::SupportDataInfo(NetworkModelDevice* owner, int id, int index,
                                                                  const juce::String& name)
    : CurrentValue(id, index, name), m_pDevice(owner)
{
    // The order must match the indices of Sample::values filled in SetValueAndEndQuery.
    m_GraphData.series = { { "V1", 2 }, { "V2", 2 }, { "I1", 3 }, { "I2", 3 }, { "T", 4 } };
}

bool NetworkModelDeviceCurrentStatus::SupportDataInfo::SetValueAndEndQuery(const juce::String& text, juce::int64 nowMs)
{
    const auto mac = __ExtractJSONProperty(text, downStreamKey, {}).toUpperCase();
    if (! IsPlausibleMACAddress(mac))
    {
        _RejectReply(nowMs);
        return true;
    }
    _StoreReply(text, nowMs);
    _AcceptedReply();
    if (mac != m_DownStreamMACAddr)
        m_DownStreamMACAddr = mac;
    m_UpTime = __ExtractJSONProperty(text, "UpTime", {});

    if (m_GraphRecording)
    {
        const auto volt1 = __ExtractJSONProperty(text, "Volt1", {});
        // A reply without a first voltage adds no sample; the other readings count as 0 when
        // missing.
        if (volt1.isNotEmpty())
        {
            // The first sample fixes the time origin, so its own timeMs is 0.
            if (m_GraphData.samples.empty())
                m_GraphData.firstSampleMs = nowMs;
            GraphData::Sample sample;
            sample.timeMs = nowMs - m_GraphData.firstSampleMs;
            sample.values[0] = leadingNumber(volt1);
            sample.values[1] = leadingNumber(__ExtractJSONProperty(text, "Volt2", {}));
            // Currents arrive in thousandths of an ampere: 250 is stored as 0.25.
            sample.values[2] = leadingNumber(__ExtractJSONProperty(text, "Cur1", {})) / 1000.0f;
            sample.values[3] = leadingNumber(__ExtractJSONProperty(text, "Cur2", {})) / 1000.0f;
            sample.values[4] = leadingNumber(__ExtractJSONProperty(text, "Temperature", {}));
            m_GraphData.samples.push_back(sample);
        }
    }
    return true;
}

juce::String NetworkModelDeviceCurrentStatus::SupportDataInfo::__ExtractJSONProperty(const juce::String& text,
                                                                                     const juce::String& key,
                                                                                     const juce::String& fallback)
{
    const int keyAt = text.indexOf(key);
    if (keyAt < 0 || key.isEmpty())
        return fallback;
    const int colon = text.indexOfChar(keyAt, ':');
    if (colon < 0)
        return fallback;
    // Takes the nearest of the three stop characters. A value that runs to the end of the text
    // without one gives the fallback, and a value containing a comma is cut there.
    int end = -1;
    for (const juce::juce_wchar stop : { (juce::juce_wchar) '\n', (juce::juce_wchar) '}', (juce::juce_wchar) ',' })
    {
        const int at = text.indexOfChar(colon + 1, stop);
        if (at >= 0 && (end < 0 || at < end))
            end = at;
    }
    if (end < 0)
        return fallback;
    return text.substring(colon + 1, end).trimCharactersAtStart("\" ").trimCharactersAtEnd("\" ");
}

juce::int64 NetworkModelDeviceCurrentStatus::SupportDataInfo::ParseUpTime(const juce::String& text)
{
    juce::int64 days = 0;
    const int dayMark = text.indexOf(" d ");
    if (dayMark > 0)
        days = leadingDigits(text);

    juce::int64 clock = 0;
    const int p = text.indexOf("h ");
    if (p >= 0)
    {
        // Fixed offsets from the "h " mark; the hours come from the clock part after it, not from
        // the digits before it. For "2 d 03h 03:04:05.006" the mark is at 6, so the parts are 3,
        // 4, 5 and 6, the clock is 11045006 and the result with two days is 183845006.
        const auto hours = leadingDigits(text.substring(p + 2, p + 4));
        const auto minutes = leadingDigits(text.substring(p + 5, p + 7));
        const auto seconds = leadingDigits(text.substring(p + 8, p + 10));
        // The other parts have two digits at most; the milliseconds run to the end of the text.
        const auto millis =
            juce::jmin(leadingDigits(text.substring(p + 11)), std::numeric_limits<juce::int64>::max() / 4);
        clock = hours * 3600000 + minutes * 60000 + seconds * 1000 + millis;
    }
    // A hostile day count must not wrap the sum into a negative up time.
    const juce::int64 maxDays = (std::numeric_limits<juce::int64>::max() / 2) / 86400000;
    // Each term is held to half the range, so their sum cannot overflow.
    return juce::jmin(days, maxDays) * 86400000 + juce::jmin(clock, std::numeric_limits<juce::int64>::max() / 2);
}

juce::int64 NetworkModelDeviceCurrentStatus::SupportDataInfo::ParseLeadingDecimal(const juce::String& text)
{
    return leadingDigits(text);
}

bool NetworkModelDeviceCurrentStatus::SupportDataInfo::IsPlausibleMACAddress(const juce::String& text)
{
    // Checks only length and character set, not the number or grouping of digits; an empty text
    // passes.
    return text.length() <= 32 && text.containsOnly("0123456789ABCDEFabcdef:-");
}
