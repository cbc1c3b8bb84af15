/*
 * Feeds reply texts into the status records of a device and checks what a record holds afterwards.
 * MarkForQuery makes a record invalid and due. SetValueAndEndQuery takes a reply with its time,
 * ends the query and returns whether the reply counts as a change. TakeMalformedReport then tells
 * once that a run of bad replies began. Times are passed in as plain numbers, so these tests wait
 * for no clock. The text helpers under the records, for properties and up times, are also called
 * directly with tables of input and result.
 */
#include <gtest/gtest.h>

#include "network/NetworkModelDeviceCurrentStatus.h"

#include <limits>

namespace
{
using CurrentValue = NetworkModelDeviceCurrentStatus::CurrentValue;
using NetworkSettings = NetworkModelDeviceCurrentStatus::NetworkSettings;
using DaisyChainInfo = NetworkModelDeviceCurrentStatus::DaisyChainInfo;
using SupportDataInfo = NetworkModelDeviceCurrentStatus::SupportDataInfo;

// Puts the DHCP flag and the three addresses into one text, so a single comparison per case shows
// a record that was only partly overwritten.
juce::String Addresses(const NetworkSettings& v)
{
    return (v.m_DHCP ? "dhcp " : "fixed ") + v.m_IP.ToString() + " " + v.m_SubnetMask.ToString() + " "
           + v.m_Gateway.ToString();
}

// Every reply form a device may send, including hostile ones: what the record holds afterwards and whether
// the reply counted as a change. Each case starts from a record that already holds a known good value.
TEST(NetworkSettingsReply, ParsesOrKeepsThePreviousValue)
{
    // The flag here is 0, so a bad reply starting with "1," that got half applied would show up as
    // "dhcp" in the result.
    const juce::String previous = "0,10.0.0.5,255.0.0.0,10.0.0.1";
    struct Case
    {
        const char* name;
        juce::String reply;
        const char* expected;
        bool changed;
        // Also selects the text expected in m_Text: the previous one if true, the reply if false.
        bool malformed;
    };
    const juce::String huge = juce::String::repeatedString("9", 100000);
    // The flag is matched as exact text: only "1" means DHCP, while "01" and " 1" read as fixed.
    // Those two are well formed, yet give the same settings as before, so they are neither a
    // change nor malformed. A change here depends on the parsed settings and not on the reply
    // text.
    const Case cases[] = {
        { "fixed address", "0,192.168.1.20,255.255.255.0,192.168.1.1", "fixed 192.168.1.20 255.255.255.0 192.168.1.1",
          true, false },
        { "same again", previous, "fixed 10.0.0.5 255.0.0.0 10.0.0.1", false, false },
        { "dhcp", "1,10.0.0.5,255.0.0.0,10.0.0.1", "dhcp 10.0.0.5 255.0.0.0 10.0.0.1", true, false },
        { "01 is no dhcp", "01,10.0.0.5,255.0.0.0,10.0.0.1", "fixed 10.0.0.5 255.0.0.0 10.0.0.1", false, false },
        { "blank 1 is no dhcp", " 1,10.0.0.5,255.0.0.0,10.0.0.1", "fixed 10.0.0.5 255.0.0.0 10.0.0.1", false, false },
        { "three tokens", "1,10.0.0.6,255.0.0.0", "fixed 10.0.0.5 255.0.0.0 10.0.0.1", false, true },
        { "five tokens", "1,10.0.0.6,255.0.0.0,10.0.0.1,x", "fixed 10.0.0.5 255.0.0.0 10.0.0.1", false, true },
        { "empty", "", "fixed 10.0.0.5 255.0.0.0 10.0.0.1", false, true },
        { "not an address", "0,10.0.0,255.0.0.0,10.0.0.1", "fixed 10.0.0.5 255.0.0.0 10.0.0.1", false, true },
        { "octet too large", "0,10.0.0.256,255.0.0.0,10.0.0.1", "fixed 10.0.0.5 255.0.0.0 10.0.0.1", false, true },
        { "hostile length", "0," + huge + ".1.1.1,255.0.0.0,10.0.0.1", "fixed 10.0.0.5 255.0.0.0 10.0.0.1", false,
          true },
        { "only commas", ",,,", "fixed 10.0.0.5 255.0.0.0 10.0.0.1", false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        NetworkSettings value(0x8000002, -1, "Network settings");
        ASSERT_TRUE(value.SetValueAndEndQuery(previous, 1000));
        // Makes the record due again, so that the zero due time below proves the reply ended the
        // query. The case "same again" also shows that a new query alone does not turn equal
        // settings into a change.
        value.MarkForQuery(2000);
        EXPECT_EQ(value.SetValueAndEndQuery(c.reply, 2100), c.changed);
        EXPECT_EQ(Addresses(value), juce::String(c.expected));
        EXPECT_EQ(value.m_Text, c.malformed ? previous : c.reply);
        EXPECT_EQ(value.m_DueTime, 0) << "the query ends either way";
        EXPECT_EQ(value.TakeMalformedReport(), c.malformed);
    }
}

// Parsing a reply replaces the address but leaves the kind of the field alone: the kind set by
// hand on m_IP and the one the gateway was built with both outlast two replies.
TEST(NetworkSettingsReply, ANewRecordReportsTheFirstReplyAndKeepsTheKinds)
{
    NetworkSettings value(0x8000002, -1, "Network settings");
    value.m_IP = KIP::FromIP32(0x0a000005, KIP::Kind_Plain);
    EXPECT_TRUE(value.SetValueAndEndQuery("0,192.168.1.20,255.255.255.0,192.168.1.1", 10));
    EXPECT_FALSE(value.SetValueAndEndQuery("0,192.168.1.20,255.255.255.0,192.168.1.1", 20));
    EXPECT_EQ(value.m_IP.kind, (int) KIP::Kind_Plain);
    EXPECT_EQ(value.m_Gateway.kind, (int) KIP::Kind_NullAllowed);
}

// For a plain value a reply is a change if its text differs or if the record was invalid. Unlike
// the network settings, the same text therefore counts again once MarkForQuery has cleared
// m_Valid.
TEST(CurrentValueReply, ChangeFollowsTextAndValidity)
{
    CurrentValue value(0x8000102, -1, "Role");
    EXPECT_TRUE(value.SetValueAndEndQuery("Director", 100)) << "first reply";
    EXPECT_FALSE(value.SetValueAndEndQuery("Director", 110)) << "same text, still valid";
    value.MarkForQuery(200);
    EXPECT_FALSE(value.m_Valid);
    EXPECT_EQ(value.m_DueTime, 200);
    EXPECT_TRUE(value.SetValueAndEndQuery("Director", 210)) << "same text after a new query";
    EXPECT_TRUE(value.SetValueAndEndQuery("", 220)) << "emptied";
}

TEST(CurrentValueReply, ReplyTimesAreCountedOnlyForQueriesSent)
{
    CurrentValue value(0x8000102, -1, "Role");
    // No query time was set before this reply, so it must stay out of the statistics; otherwise
    // 5000 would spoil the total and the longest time.
    value.SetValueAndEndQuery("sent by the tool", 5000);
    EXPECT_EQ(value.m_ReplyCount, 0);

    const struct
    {
        juce::int64 query, reply;
    } replies[] = { { 1000, 1040 }, { 2000, 2010 }, { 3000, 3300 } };
    for (auto r : replies)
    {
        value.MarkForQuery(r.query);
        // Set by hand because no poll runs here; the reply time is the reply's time minus this
        // one.
        value.m_QueryTime = r.query;
        value.SetValueAndEndQuery("x", r.reply);
    }
    EXPECT_EQ(value.m_ReplyCount, 3);
    // 1040 - 1000, 2010 - 2000 and 3300 - 3000 give 40 + 10 + 300 = 350. The shortest comes
    // second, so neither the first nor the last reply could pass for the minimum.
    EXPECT_EQ(value.m_TotalReplyTime, 350);
    EXPECT_EQ(value.m_ShortestReplyTime, 10);
    EXPECT_EQ(value.m_LongestReplyTime, 300);
}

TEST(ExtractJSONProperty, FollowsTheFirstOccurrence)
{
    struct Case
    {
        const char* text;
        const char* key;
        const char* expected;
    };
    // The search works on plain text and does not parse JSON. The key is found even inside another
    // value, which is why "Note" yields 7. A value ends at the first comma, line break or closing
    // brace, so "a,b" gives "a" and a text cut off before the brace gives the fallback. Quotes and
    // blanks around the value are dropped, and a key without a colon counts as not found.
    const Case cases[] = {
        { R"({"UpTime":"1 d h 02:03:04.005","Volt1":"12.5"})", "UpTime", "1 d h 02:03:04.005" },
        { R"({"Volt1": " 12.5 "})", "Volt1", "12.5" },
        { R"({"Name":"a,b"})", "Name", "a" },
        { R"({"Note":"Volt1:7,"Volt1":"12"})", "Volt1", "7" },
        { "Volt1:3\nVolt2:4", "Volt1", "3" },
        { R"({"Volt1":"12")", "Volt1", "<fallback>" },
        { R"({"Volt1" 12})", "Volt1", "<fallback>" },
        { R"({"Volt2":"12"})", "Volt1", "<fallback>" },
        { "", "Volt1", "<fallback>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SupportDataInfo::__ExtractJSONProperty(c.text, c.key, "<fallback>"), juce::String(c.expected))
            << c.text;
}

TEST(SupportDataReply, StoresAddressUpTimeAndGraphSamples)
{
    SupportDataInfo value(nullptr, 0x8000104, -1, "Support data");
    // Must stop the test on failure, as the next line reads index 4.
    ASSERT_EQ(value.m_GraphData.series.size(), 5u);
    EXPECT_EQ(value.m_GraphData.series[4].name, "T");

    EXPECT_TRUE(value.SetValueAndEndQuery(R"({"DownStreamMACAddr":"0a:1b:2c:3d:4e:5f","UpTime":"0 d h 00:00:10.000",
"Volt1":"48.1","Volt2":"47.9","Cur1":"250","Cur2":"120","Temperature":"41"})",
                                          1000));
    EXPECT_EQ(value.m_DownStreamMACAddr, "0A:1B:2C:3D:4E:5F");
    EXPECT_EQ(value.m_UpTime, "0 d h 00:00:10.000");
    EXPECT_TRUE(value.m_GraphData.samples.empty()) << "not recording";

    value.m_GraphRecording = true;
    // Volt1 decides whether a reply becomes a sample. This one also moves no time origin: the
    // first sample below is at 0, though it arrives at 2000.
    value.SetValueAndEndQuery(R"({"Volt2":"47.9"})", 1500);
    EXPECT_TRUE(value.m_GraphData.samples.empty()) << "no Volt1, no sample";
    EXPECT_EQ(value.m_DownStreamMACAddr, "") << "a missing key reads as empty";

    // Volt2 is no number and is stored as 0 without dropping the sample. The currents are divided
    // by 1000, so 250 becomes 0.25, and sample times count from the first sample: 3000 - 2000 =
    // 1000.
    value.SetValueAndEndQuery(R"({"Volt1":"48.1","Volt2":"x","Cur1":"250","Cur2":"120","Temperature":"41"})", 2000);
    value.SetValueAndEndQuery(R"({"Volt1":"48.0"})", 3000);
    ASSERT_EQ(value.m_GraphData.samples.size(), 2u);
    const auto& first = value.m_GraphData.samples[0];
    EXPECT_EQ(first.timeMs, 0);
    EXPECT_FLOAT_EQ(first.values[0], 48.1f);
    EXPECT_FLOAT_EQ(first.values[1], 0.0f);
    EXPECT_FLOAT_EQ(first.values[2], 0.25f);
    EXPECT_FLOAT_EQ(first.values[3], 0.12f);
    EXPECT_FLOAT_EQ(first.values[4], 41.0f);
    EXPECT_EQ(value.m_GraphData.samples[1].timeMs, 1000);
}

// A neighbour address that cannot be a MAC address (a device sending garbage or a huge text) leaves the
// address the chain was built with.
TEST(DaisyChainReply, KeepsTheAddressWhenTheReplyIsNoAddress)
{
    DaisyChainInfo value(nullptr, 0x8000105, -1, "Daisychain");
    EXPECT_TRUE(value.SetValueAndEndQuery(R"({"DownStreamMACAddr":"aa-bb-cc-dd-ee-ff"})", 10));
    EXPECT_EQ(value.m_DownStreamMACAddr, "AA-BB-CC-DD-EE-FF");
    EXPECT_FALSE(value.TakeMalformedReport());

    const juce::String hostile[] = { R"({"DownStreamMACAddr":"../../etc"})",
                                     "DownStreamMACAddr:" + juce::String::repeatedString("A", 5000) + "}" };
    for (const auto& reply : hostile)
    {
        // The flag is deliberately not taken inside the loop: two bad replies in a row must leave
        // a single report.
        value.SetValueAndEndQuery(reply, 20);
        EXPECT_EQ(value.m_DownStreamMACAddr, "AA-BB-CC-DD-EE-FF");
    }
    EXPECT_TRUE(value.TakeMalformedReport()) << "reported once";
    EXPECT_FALSE(value.TakeMalformedReport()) << "not again while the device keeps sending it";

    // An empty address is a valid answer, unlike a malformed one. It replaces the stored address
    // and ends the run of bad replies, so the next bad one is reported anew.
    value.SetValueAndEndQuery(R"({"DownStreamMACAddr":""})", 30);
    EXPECT_EQ(value.m_DownStreamMACAddr, "") << "end of the chain";
    value.SetValueAndEndQuery(R"({"DownStreamMACAddr":"not a MAC"})", 40);
    EXPECT_TRUE(value.TakeMalformedReport()) << "a new run of bad replies is reported again";
}

TEST(UpTimeText, ReadsDaysAndClock)
{
    struct Case
    {
        const char* text;
        juce::int64 ms;
    };
    // The first case adds up as 3 * 86400000 + 4 * 3600000 + 5 * 60000 + 6789 = 273906789. The two
    // huge ones show the limits that keep the sum inside 64 bits: the days stop at 53375995583,
    // the most whole days that fit in half the range, and the milliseconds stop at a quarter of
    // the range.
    const Case cases[] = {
        { "3 d h 04:05:06.789", 273906789 },
        { "h 00:00:10.000", 10000 },
        { "12 d ", 12 * 86400000LL },
        { " d h 00:00:01.000", 1000 }, // " d " at the very start counts no days
        { "", 0 },
        { "h ", 0 },
        { "h 0x:1", 60000 }, // non-digits end a part, the positions stay
        { "99999999999999999999999 d h 00:00:00.0", 53375995583 * 86400000LL },
        { "h 99:00:00.9223372036853366146", 356400000 + std::numeric_limits<juce::int64>::max() / 4 }, // no overflow
    };
    for (const auto& c : cases)
        EXPECT_EQ(SupportDataInfo::ParseUpTime(c.text), c.ms) << c.text;
}
} // namespace
