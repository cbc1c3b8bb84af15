/*
 * Checks the tables that turn message type words and general-purpose string ids into names for
 * display. The lookups are static but work through the instance registered in m_pInstance, so a
 * CNMMsgLookup must be alive while they are called; without one, names and table come back empty.
 */
#include <gtest/gtest.h>

#include "network/CNMMsgLookup.h"

namespace
{
TEST(CNMMsgLookup, NamesMessageTypesWithoutTheirFlags)
{
    // Not used by name, but its lifetime makes the static calls below find their table.
    CNMMsgLookup lookup;
    struct Case
    {
        int typeWord;
        const char* name;
    };
    // Flag bits are stripped before the lookup: 0x2019 is 0x2000 plus 0x19, which is type 25.
    // Unlisted types such as 29 give an empty name.
    const Case cases[] = {
        { 1, "MT_Discovery" },
        { 0x2019, "MT_GeneralPurposeStringReply" }, // type 25 with the reply flag
        { 0x4000 | 16, "MT_QueryFileChunk" },
        { 0x8000 | 0x2000 | 0x4000 | 28, "MT_IndexedGeneralPurposeStringReply" },
        { 20, "MT_FileuploadRequest" },
        { 1008, "MT_Test" },
        { 1024, "MT_ApplicationExtensionBase" },
        { 29, "" },
        { 0, "" },
        { 1025, "" },
    };
    for (auto& c : cases)
        EXPECT_EQ(CNMMsgLookup::GetMsgTypeName(c.typeWord), juce::String(c.name)) << c.typeWord;

    const auto& table = CNMMsgLookup::GetMsgLookupTable();
    // Types 1 to 28 plus 1008 and 1024 make 30; the loop below shows that the first range has no
    // gap.
    EXPECT_EQ(table.size(), 30u);
    for (int type = 1; type <= 28; ++type)
        EXPECT_TRUE(CNMMsgLookup::GetMsgTypeName(type).startsWith("MT_")) << type;
}

TEST(CNMMsgLookup, NamesGeneralPurposeStringIdsInFull)
{
    CNMMsgLookup lookup;
    struct Case
    {
        int id;
        const char* name;
    };
    // Ids must match in full: 0x010b stays unnamed although 0x800010b is known.
    const Case cases[] = {
        { 0x8000001, "GPSID_DeviceName" },
        { 0x8000002, "GPSID_NetworkSettings" },
        { 0x8000100, "GPSID_RLN_Identify" },
        { 0x8000107, "GPSID_RLN_ResetLocalChanges" },
        { 0x800010a, "GPSID_RLN_DisconnectUser" },
        { 0x800010b, "GPSID_RLN_UpTime" },
        { 0x800010d, "GPSID_RLN_CurrentAlternateIOSetting0" },
        { 0x800020c, "" },
        { 0x8000200, "" },
        { 0x010b, "" }, // no masking of the id
    };
    for (auto& c : cases)
        EXPECT_EQ(CNMMsgLookup::GetGeneralPurposeStringName(c.id), juce::String(c.name)) << c.id;
}

TEST(CNMMsgLookup, WithoutAnInstanceEveryNameIsEmpty)
{
    {
        CNMMsgLookup lookup;
        EXPECT_EQ(CNMMsgLookup::m_pInstance, &lookup);
    }
    // Leaving the block destroyed the instance, which must also clear the pointer so that later
    // calls don't reach a dead object.
    EXPECT_EQ(CNMMsgLookup::m_pInstance, nullptr);
    EXPECT_TRUE(CNMMsgLookup::GetMsgLookupTable().empty());
    EXPECT_EQ(CNMMsgLookup::GetMsgTypeName(1), juce::String());
    EXPECT_EQ(CNMMsgLookup::GetGeneralPurposeStringName(0x800010b), juce::String());
}
} // namespace
