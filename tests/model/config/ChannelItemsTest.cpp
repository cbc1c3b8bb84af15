/*
 * Checks how TTM groups and fast role switch entries react when another configuration item is
 * looked up, deleted or renamed. The items are called directly, so modifiedCount holds what they
 * report themselves, not what a document-wide deletion would add.
 */
#include "tests/model/config/ConfigTestSupport.h"

#include "model/config/KFastRoleSwitch.h"

using configtest::RecordingDocument;

TEST(TTMGroup, UsageOnlyWithoutTalkToAll)
{
    KTTMGroup group(nullptr, "TTM|1");
    group.m_Partylines = { "Channel|1" };

    juce::StringArray usages;
    group.FindUsage(DT_Channel, "Channel|1", usages);
    EXPECT_EQ(usages, juce::StringArray("TTM Group TTM 1"));

    usages.clear();
    // The kind must match as well as the name, so this adds nothing; the final check covers this
    // call and the talk-to-all one together.
    group.FindUsage(DT_PublicAddress, "Channel|1", usages); // a public address of the same name
    group.m_TalkToAll = true;
    group.FindUsage(DT_Channel, "Channel|1", usages);
    EXPECT_TRUE(usages.isEmpty());
}

TEST(TTMGroup, DeletionRenameAndToggle)
{
    RecordingDocument document;
    KTTMGroup group(&document, "G");
    group.m_Partylines = { "A", "B", "A" };

    group.AssetDeleted(DT_PublicAddress, "A"); // same text, other kind
    EXPECT_EQ(group.m_Partylines.size(), 3);
    group.AssetDeleted(DT_Channel, "A");
    EXPECT_EQ(group.m_Partylines, juce::StringArray("B"));

    group.m_Partylines = { "A", "B", "A" };
    group.ChangeInternalName(DT_Channel, "A", "C");
    EXPECT_EQ(group.m_Partylines, juce::StringArray({ "C", "B", "C" }));
    // Removing two entries above added nothing to this count.
    EXPECT_EQ(document.modifiedCount, 2); // once per replaced entry

    // Toggling a name that is present removes every occurrence; an absent one is appended at the
    // end. Each toggle counts once, giving 2 + 2 = 4.
    group.Toggle("C");
    EXPECT_EQ(group.m_Partylines, juce::StringArray("B"));
    group.Toggle("C");
    EXPECT_EQ(group.m_Partylines, juce::StringArray({ "B", "C" }));
    EXPECT_EQ(document.modifiedCount, 4);
}

TEST(FastRoleSwitch, FollowsAnyRenameOfItsName)
{
    KFastRoleSwitch entry(nullptr, "BP Role");
    entry.ChangeInternalName(DT_Channel, "Other", "X");
    EXPECT_EQ(entry.GetInternalName(), "BP Role");

    // Whatever renamed item had that name, the entry takes the new name and that item's type.
    entry.ChangeInternalName(DT_Channel, "BP Role", "Renamed");
    EXPECT_EQ(entry.GetInternalName(), "Renamed");
    EXPECT_EQ(entry.GetItemType(), (int) DT_Channel);
}
