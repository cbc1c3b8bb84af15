// What the support bundle makes of the model's data without devices: the physical-network sections of
// "computer.txt", and the names of its entries made from device and system text.
#include "tool/support/SupportInfoBuilder.h"

#include <gtest/gtest.h>

namespace
{
PhysicalNetworks::PhysicalNetworkInfo Network(int number, juce::int64 signature, juce::StringArray names)
{
    PhysicalNetworks::PhysicalNetworkInfo info;
    info.number = number;
    info.signature = signature;
    info.names = std::move(names);
    return info;
}
} // namespace

TEST(SupportNamesTest, PhysicalNetworkSectionsListTheNetworksAndEachUsedAdaptersSignature)
{
    const std::vector<PhysicalNetworks::PhysicalNetworkInfo> networks {
        Network(1, 0x1a2b, { "eth0 Ethernet", "eth1 Ethernet" }),
        Network(2, -1 - 0x10, { "wlan0 Wireless" }),
    };
    struct Case
    {
        const char* name;
        juce::int64 active;
        juce::StringArray used;
        const char* expected;
    };
    const Case cases[] = {
        { "active first, one adapter in no network",
          0x1a2b,
          { "eth1 Ethernet", "veth9 Ethernet" },
          "\n## Detected Physical Networks\n*#1: eth0 Ethernet; eth1 Ethernet\n #2: wlan0 Wireless\n"
          "\n## Currently used interfaces\neth1 Ethernet: Physical network sig 1a2b\n"
          "veth9 Ethernet: Physical network sig ffffffffffffffff\n" },
        { "the second active, its signature as unsigned",
          -1 - 0x10,
          { "wlan0 Wireless" },
          "\n## Detected Physical Networks\n #1: eth0 Ethernet; eth1 Ethernet\n*#2: wlan0 Wireless\n"
          "\n## Currently used interfaces\nwlan0 Wireless: Physical network sig ffffffffffffffef\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SupportInfoBuilder::BuildPhysicalNetworkSections(networks, c.active, c.used), c.expected);
    }
    EXPECT_EQ(SupportInfoBuilder::BuildPhysicalNetworkSections({}, 0, {}),
              "\n## Detected Physical Networks\n\n## Currently used interfaces\n");
}

TEST(SupportNamesTest, EntryNamesAreLegalCappedAndUnique)
{
    const juce::String long400 = juce::String::repeatedString("Lobby", 80);
    // Two-byte characters: the cap counts bytes and never cuts a character in two.
    const juce::String wide = juce::String::repeatedString(juce::CharPointer_UTF8("\xc3\xa9"), 150);
    struct Case
    {
        const char* name;
        juce::String text, suffix;
        juce::String expected; // empty: only the length rules are checked
    };
    const Case cases[] = {
        { "short", "Show", ".rlns", "Show.rlns" },
        { "a separator", "../a/b", ".txt", "__a_b.txt" },
        { "400 characters", long400, ".rlns", {} },
        { "two-byte characters", wide, "", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::StringArray used;
        const auto name = SupportInfoBuilder::MakeEntryName(c.text, c.suffix, used);
        if (c.expected.isNotEmpty())
        {
            EXPECT_EQ(name, c.expected);
        }
        EXPECT_LE((int) name.getNumBytesAsUTF8(), SupportInfoBuilder::MaxEntryNameBytes);
        EXPECT_TRUE(name.endsWith(c.suffix));
        EXPECT_FALSE(name.containsChar('/'));
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(name.toRawUTF8(), 1 << 20));
        EXPECT_EQ(used, juce::StringArray(name));
    }

    // Names that come out equal (cut, or equal but for the letter case) are told apart, each within the cap.
    juce::StringArray used;
    const auto first = SupportInfoBuilder::MakeEntryName(long400 + "A", "", used);
    const auto second = SupportInfoBuilder::MakeEntryName(long400 + "B", "", used);
    const auto third = SupportInfoBuilder::MakeEntryName(long400.toUpperCase(), "", used);
    EXPECT_NE(first, second);
    EXPECT_TRUE(second.endsWith(" (2)")) << second;
    EXPECT_TRUE(third.endsWith(" (3)")) << third;
    for (const auto& name : used)
        EXPECT_LE((int) name.getNumBytesAsUTF8(), SupportInfoBuilder::MaxEntryNameBytes);

    // The proposed ZIP name follows the same rules.
    const auto proposed = SupportInfoBuilder::GetProposedFileName(long400, juce::Time(2026, 2, 5, 7, 8, 9, 0, true));
    EXPECT_LE((int) proposed.getNumBytesAsUTF8(), SupportInfoBuilder::MaxEntryNameBytes);
    EXPECT_TRUE(proposed.endsWith("_20260305070809.zip"));
}
