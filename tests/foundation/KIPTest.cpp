/*
 * Pins down how KIP, an IPv4 address kept as text fields plus a kind, parses, validates, converts
 * and compares. The helpers build a KIP either through the parser or by filling its fields
 * directly, and the tests check the results against literal values. Parsing stores text without
 * judging it; CheckErrors later reports faults as bit flags, which GetErrorString turns into
 * words. The kind affects validation but not comparison.
 */
#include "foundation/KIP.h"

#include <gtest/gtest.h>

namespace
{
KIP Make(const juce::String& text, int kind = KIP::Kind_Plain)
{
    KIP ip(kind);
    ip.SetFromString(text);
    return ip;
}

// Bypasses SetFromString, which would replace any list that is not four parts with zeros. This is
// how the tests get KIPs with three or five fields. It relies on a new KIP starting with no
// fields.
KIP WithFields(std::initializer_list<const char*> texts, int kind = KIP::Kind_Plain)
{
    KIP ip(kind);
    for (auto* text : texts)
        ip.fields.add(text);
    return ip;
}
} // namespace

TEST(KIPTest, CheckErrorsAndMessagesByKind)
{
    struct Case
    {
        const char* address;
        int kind;
        int flags;
        const char* message;
    };
    // Kind 1 accepts the null address, kind 2 accepts 169.254.x.x, and kind 3 requires a first
    // octet from 224 to 239, which the other kinds refuse.
    const Case cases[] = {
        { "192.168.1.10", 0, 0, "" },
        { "0.0.0.0", 0, 0x40, "Invalid Null address" },
        { "0.0.0.0", 1, 0, "" },
        { "0.0.0.0", 2, 0x40, "Invalid Null address" },
        { "0.0.0.0", 3, 0x40, "Invalid Null address" },
        { "169.254.3.4", 2, 0, "" },
        { "169.254.3.4", 0, 0x100, "Invalid Auto IP address" },
        { "169.254.3.4", 1, 0x100, "Invalid Auto IP address" },
        { "169.254.3.4", 3, 0x100, "Invalid Auto IP address" },
        { "169.253.3.4", 0, 0, "" },
        { "239.1.2.3", 3, 0, "" },
        { "224.0.0.1", 3, 0, "" },
        { "239.1.2.3", 0, 0x20, "Invalid Multicast address" },
        { "224.0.0.1", 2, 0x20, "Invalid Multicast address" },
        { "10.1.2.3", 3, 0x10, "Not a Multicast address" },
        { "240.0.0.1", 3, 0x10, "Not a Multicast address" },
        { "240.0.0.1", 0, 0x80, "Reserved address" },
        { "255.255.255.255", 0, 0x80, "Reserved address" },
        { "223.255.255.255", 0, 0, "" },
        { "192.168.300.1", 0, 0x04, "Invalid address field" },
        { "192..1.1", 0, 0x02, "Invalid address field" },
        { "1.2.3.256", 0, 0x08, "Invalid address field" },
        { "1.2.3.-1", 0, 0x08, "Invalid address field" },
        { "1.2.3.255", 0, 0, "" },
        { "007.2.3.4", 0, 0, "" },
        // An octet is one to three digits and nothing else.
        { "12ab.2.3.4", 0, 0x01, "Invalid address field" },
        { " 7.2.3.4", 0, 0x01, "Invalid address field" },
        { "1.2.3.4 ", 0, 0x08, "Invalid address field" },
        { "1.+2.3.4", 0, 0x02, "Invalid address field" },
        { "1.2.0255.4", 0, 0x04, "Invalid address field" },
        // Anything but four parts reads as 0.0.0.0.
        { "1.2.3", 0, 0x40, "Invalid Null address" },
        { "1.2.3.4.5", 0, 0x40, "Invalid Null address" },
        { "", 0, 0x40, "Invalid Null address" },
        { "", 1, 0, "" },
    };

    for (const auto& c : cases)
    {
        const KIP ip = Make(c.address, c.kind);
        EXPECT_EQ(ip.CheckErrors(), c.flags) << "\"" << c.address << "\" kind " << c.kind;
        EXPECT_EQ(KIP::GetErrorString(ip.CheckErrors()), juce::String(c.message)) << c.address;
    }
}

TEST(KIPTest, ErrorStringOfCombinedFlags)
{
    // Three bad octets still yield the field message once.
    EXPECT_EQ(KIP::GetErrorString(0x07), "Invalid address field");
    EXPECT_EQ(KIP::GetErrorString(0x30), "Not a Multicast address, Invalid Multicast address");
    // The order of the messages is not bit order: the null text (0x40) comes before the octet text
    // (0x01 to 0x08).
    EXPECT_EQ(KIP::GetErrorString(0x1FF),
              "Not a Multicast address, Invalid Multicast address, Invalid Null address, Invalid address field, "
              "Reserved address, Invalid Auto IP address");
    EXPECT_EQ(KIP::GetErrorString(0), "");
}

TEST(KIPTest, FromStringKeepsKindAndEmptyParts)
{
    KIP ip(KIP::Kind_Multicast);
    ip.SetFromString("10..3.4");
    EXPECT_EQ(ip.kind, KIP::Kind_Multicast);
    EXPECT_EQ(ip.fields, juce::StringArray({ "10", "", "3", "4" }));

    ip.SetFromString(" 1 . 2.3.4");
    EXPECT_EQ(ip.fields, juce::StringArray({ " 1 ", " 2", "3", "4" })) << "nothing is trimmed";

    for (const char* text : { "1.2.3", "1.2.3.4.5", "", "..." })
    {
        KIP other;
        other.SetFromString(text);
        // Three dots split into four empty parts, so the count is right and they are kept; the
        // other inputs have the wrong count and become zeros.
        const juce::StringArray expected = juce::String(text) == "..." ? juce::StringArray({ "", "", "", "" })
                                                                       : juce::StringArray({ "0", "0", "0", "0" });
        EXPECT_EQ(other.fields, expected) << text;
    }
}

TEST(KIPTest, ThirtyTwoBitConversions)
{
    // 192 * 2^24 + 168 * 2^16 + 1 * 2^8 + 10 = 3232235786, the first octet being the highest byte.
    EXPECT_EQ(Make("192.168.1.10").GetIP32(), 3232235786u);
    EXPECT_EQ(Make("255.255.255.255").GetIP32(), 0xFFFFFFFFu);
    // Octet values are added in place, not masked: 1.256.0.0 spills into the first octet.
    EXPECT_EQ(Make("1.256.0.0").GetIP32(), 0x02000000u);
    // The conversion does not validate: CheckErrors would flag this first field, yet here it
    // counts as 7.
    EXPECT_EQ(Make(" 7x.0.0.1").GetIP32(), 0x07000001u) << "the leading number of a field counts";
    EXPECT_EQ(WithFields({ "10" }).GetIP32(), 0x0A000000u) << "missing fields count as 0";

    KIP ip(KIP::Kind_NullAllowed);
    ip.SetFromIP32(3232235786u);
    EXPECT_EQ(ip.fields, juce::StringArray({ "192", "168", "1", "10" }));
    EXPECT_EQ(ip.kind, KIP::Kind_NullAllowed);

    // The first four fields are overwritten by position and the list is not cleared, so a fifth
    // one survives.
    KIP longer = WithFields({ "1", "2", "3", "4", "extra" });
    longer.SetFromIP32(0x0A000001u);
    EXPECT_EQ(longer.fields, juce::StringArray({ "10", "0", "0", "1", "extra" }));
}

TEST(KIPTest, NullAndFieldComparison)
{
    EXPECT_TRUE(Make("0.0.0.0").IsNull());
    EXPECT_TRUE(KIP::nullIP.IsNull());
    EXPECT_EQ(KIP::nullIP.kind, KIP::Kind_NullAllowed);
    EXPECT_EQ(KIP::nullIP.CheckErrors(), 0);
    // The test for null compares text, not numbers: "00" and an empty part are not "0", and
    // exactly four fields are needed.
    EXPECT_FALSE(Make("00.0.0.0").IsNull());
    EXPECT_FALSE(Make(".0.0.0").IsNull());
    EXPECT_FALSE(Make(" 0.0.0.0").IsNull());
    EXPECT_FALSE(WithFields({ "0", "0", "0" }).IsNull());

    EXPECT_TRUE(Make("1.2.3.4", 0).CompareFields(Make("1.2.3.4", 3))) << "kinds are not compared";
    EXPECT_FALSE(Make("1.2.3.4").CompareFields(Make("1.2.3.04")));
    // The field count matters too: a missing fourth field differs from an empty one.
    EXPECT_FALSE(WithFields({ "1", "2", "3" }).CompareFields(WithFields({ "1", "2", "3", "" })));
    EXPECT_TRUE(KIP().CompareFields(KIP(2)));
}

TEST(KIPTest, NetworkMatch)
{
    const KIP mask = Make("255.255.255.0");
    EXPECT_TRUE(KIP::IsIPMatchingNetworkConfig(Make("192.168.1.77"), Make("192.168.1.0"), mask));
    EXPECT_FALSE(KIP::IsIPMatchingNetworkConfig(Make("192.168.1.77"), Make("192.168.1.1"), mask))
        << "the network address itself is not masked";
    EXPECT_FALSE(KIP::IsIPMatchingNetworkConfig(Make("192.168.2.77"), Make("192.168.1.0"), mask));
    EXPECT_TRUE(KIP::IsIPMatchingNetworkConfig(Make("10.9.8.7"), Make("10.0.0.0"), Make("255.0.0.0")));
}
