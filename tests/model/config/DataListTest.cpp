/*
 * Checks item hashes, item comparison and the bookkeeping of the document's data lists. The
 * expected hashes are rebuilt by hand with two small helpers, so the tests pin the numbers and not
 * just equality. The list tests drive a recording document, which counts modifications in
 * modifiedCount and logs notifications that takeCalls returns and empties. Tests that look at one
 * step therefore drain the log or save the count after their setup. Items refer to each other by
 * internal name, which is why deletion and renaming have to reach into other items.
 */
#include "tests/model/config/ConfigTestSupport.h"

#include "model/config/KDeviceInstance.h"
#include "model/config/KFastRoleSwitch.h"
#include "model/config/KHash.h"

using configtest::RecordingDocument;

namespace
{
// Folds one value into a running hash with wrapping unsigned arithmetic. From seed 0 the shifts
// vanish, so mix(0, v) is v + 0x9E3779B9, the form the single-name expectations use.
juce::uint32 mix(juce::uint32 seed, juce::uint32 value)
{
    return seed ^ (value + 0x9E3779B9u + (seed << 6) + (seed >> 2));
}

juce::uint32 textValue(const juce::String& text)
{
    // The cast binds before the remainder, so a negative hash code becomes a large unsigned number
    // first: -1 turns into 0xFFFFFFFF and yields 1. A signed remainder could stay negative.
    return (juce::uint32) text.hashCode() % 0x7FFFFFFFu;
}
} // namespace

TEST(ItemHash, FollowsTheConvention)
{
    // Items whose only element is their name.
    EXPECT_EQ(KMicKill(nullptr, {}).GetHash(), 0x9E3779B9u);
    EXPECT_EQ(KFastRoleSwitch(nullptr, {}).GetHash(), 0x9E3779B9u);
    EXPECT_EQ(KMicKill(nullptr, "Mic Kill").GetHash(), textValue("Mic Kill") + 0x9E3779B9u);
    // The class does not enter the hash, so equal hashes do not prove that two items are of the
    // same kind.
    EXPECT_EQ(KSystemSilent(nullptr, "System|Silent").GetHash(), KSystemMute(nullptr, "System|Silent").GetHash());

    // List elements: the n-th text t enters as mix (n, t).
    KTTMGroup group(nullptr, "TTM 1");
    // The position is mixed into each text before the result joins the outer chain: "A" enters as
    // mix(0, A) and "B" as mix(1, B).
    group.m_Partylines = { "A", "B" };
    auto expected = mix(0, textValue("TTM 1"));
    expected = mix(expected, 0); // talk to all
    expected = mix(expected, 0); // empty multicast address
    expected = mix(expected, mix(0, textValue("A")));
    expected = mix(expected, mix(1, textValue("B")));
    EXPECT_EQ(group.GetHash(), expected);

    // Typed values: from 0xA0B1C2D3, per value its id, then the element of its own hash (kind 2, text).
    KKWLANUser user(nullptr, "ann");
    user.Set(KKWLANUser::ValuePasswordHash, "ab12");
    // The 0 is the id of the password value; the next line adds the value itself as element 0 of
    // its own hash.
    auto values = mix(0xA0B1C2D3u, 0);
    values = mix(values, mix(0, mix(2, textValue("ab12"))));
    EXPECT_EQ(user.GetHash(), mix(mix(0, textValue("ann")), values));
}

TEST(ItemHash, OrderAndEveryElementCount)
{
    // Same name and same entries, so the order of the list is the sole difference.
    KTTMGroup ab(nullptr, "G"), ba(nullptr, "G");
    ab.m_Partylines = { "A", "B" };
    ba.m_Partylines = { "B", "A" };
    EXPECT_NE(ab.GetHash(), ba.GetHash());
    EXPECT_FALSE(ab.Compare(&ba));

    KPublicAddress pa1(nullptr, "PA 1"), pa2(nullptr, "PA 1");
    pa2.m_StreamName = "Stage";
    EXPECT_NE(pa1.GetHash(), pa2.GetHash());

    KDeviceInstance a(nullptr, "Dev"), b(nullptr, "Dev");
    a.m_Address.SetFromString("10.0.0.1");
    b.m_Address.SetFromString("10.0.0.1");
    // The address kind takes no part in comparison or hash, while the fields do: changing the
    // fourth one to "2" makes the items differ.
    b.m_Address.kind = KIP::Kind_AutoIPAllowed;
    EXPECT_TRUE(a.Compare(&b));
    EXPECT_EQ(a.GetHash(), b.GetHash());
    b.m_Address.fields.set(3, "2");
    EXPECT_FALSE(a.Compare(&b));
}

TEST(ItemCompare, KindsNamesAndContent)
{
    KPartyline partyline(nullptr, "X");
    KControlOutput control(nullptr, "X");
    KPartyline samePartyline(nullptr, "X");
    KPartyline otherName(nullptr, "Y");

    // Asked from both sides, because each class has to reject the other even though the names
    // match.
    EXPECT_FALSE(partyline.Compare(&control)); // another kind, same name
    EXPECT_FALSE(control.Compare(&partyline));
    EXPECT_TRUE(partyline.Compare(&samePartyline));
    EXPECT_FALSE(partyline.Compare(&otherName));
    EXPECT_FALSE(partyline.Compare(nullptr));
    // Name and kind still match here, so the differing address alone must make the result false.
    samePartyline.m_MulticastAddress = "239.1.1.1";
    EXPECT_FALSE(partyline.Compare(&samePartyline));

    KMicKill kill1(nullptr, "Mic Kill"), kill2(nullptr, "Mic Kill");
    EXPECT_TRUE(kill1.Compare(&kill2));
    KFastRoleSwitch switch1(nullptr, "R"), switch2(nullptr, "R");
    EXPECT_TRUE(switch1.Compare(&switch2));
}

TEST(DataList, ContainsByInternalOrDisplayName)
{
    RecordingDocument document;
    EXPECT_FALSE(document.fixedChannels.Contains("System Silent"));
    document.fixedChannels.Add(new KSystemSilent(&document, "System|Silent"));

    struct Case
    {
        const char* name;
        bool found;
    };
    // The display name shows the bar as a space, so both spellings match. The match is on the
    // whole name and is case-sensitive, and an empty name finds nothing.
    const Case cases[] = {
        { "System|Silent", true },
        { "System Silent", true },
        { "system silent", false },
        { "System", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(document.fixedChannels.Contains(c.name), c.found) << c.name;
}

TEST(DataList, AddFindAndPointers)
{
    RecordingDocument document;
    document.partylines.Add(new KPartyline(&document, "A"));
    document.partylines.Add(new KPartyline(&document, "B"));
    document.partylines.Add(new KControlOutput(&document, "C")); // not a partyline: ignored
    document.partylines.Add(nullptr);

    // Four calls to Add leave two items; the wrong kind and the null pointer neither mark the
    // document nor log an "add".
    EXPECT_EQ(document.partylines.GetCount(), 2);
    EXPECT_EQ(document.partylines.GetPointer(1)->GetInternalName(), "B");
    // An index past the end or below zero gives null, so callers may probe without checking the
    // count first.
    EXPECT_EQ(document.partylines.GetPointer(2), nullptr);
    EXPECT_EQ(document.partylines.GetPointer(-1), nullptr);
    EXPECT_EQ(document.partylines.Find("B")->GetInternalName(), "B");
    EXPECT_EQ(document.partylines.Find("b"), nullptr);
    EXPECT_EQ(document.modifiedCount, 2);
    EXPECT_EQ(document.takeCalls(), (std::vector<juce::String> { "add", "add" }));
}

TEST(DataList, DeleteAsksUnlessForced)
{
    RecordingDocument document;
    document.partylines.Add(new KPartyline(&document, "Channel|1"));
    auto group = new KTTMGroup(&document, "TTM 1");
    // This reference by name is what the deletion below reports as a usage.
    group->m_Partylines = { "Channel|1" };
    document.ttmGroups.Add(group);
    document.takeCalls();

    // With permission refused, an unforced delete must leave both the item and the group's
    // reference alone.
    document.allowDeletion = false;
    document.partylines.Delete("Channel|1", false);
    EXPECT_EQ(document.partylines.GetCount(), 1);
    EXPECT_EQ(group->m_Partylines.size(), 1);
    // The entry holds a number, the internal name and, in quotes, the display name.
    EXPECT_EQ(document.takeCalls(), (std::vector<juce::String> { "ask 0 Channel|1 'Channel 1'" }));
    EXPECT_EQ(document.usages, juce::StringArray("TTM Group TTM 1"));

    // An unknown name logs nothing, even when deletion is forced.
    document.partylines.Delete("nobody", true);
    EXPECT_TRUE(document.takeCalls().empty());

    document.partylines.Delete("Channel|1", true);
    EXPECT_EQ(document.partylines.GetCount(), 0);
    EXPECT_TRUE(group->m_Partylines.isEmpty());
    // Forcing skips the question. References are cleaned up under "deleted" before the list
    // reports "delete".
    EXPECT_EQ(document.takeCalls(), (std::vector<juce::String> { "deleted 0 Channel|1", "delete" }));
}

TEST(DataList, ClearDetachesItems)
{
    RecordingDocument document;
    // Clearing an empty list still sends its notification.
    document.controlOutputs.Clear();
    EXPECT_EQ(document.takeCalls(), (std::vector<juce::String> { "clear" }));

    // This extra reference keeps the source alive after Clear, so its detached state can be
    // examined.
    KProgramSource::Ptr source = new KProgramSource(&document, "Program|1");
    document.programSources.Add(source.get());
    source->Set(KProgramSource::ValueSDP, "v=0");
    const int before = document.modifiedCount;
    EXPECT_EQ(before, 2); // the addition and the value change

    document.programSources.Clear();
    EXPECT_EQ(source->GetDocument(), nullptr);
    // The item no longer has a document, so changing it must work without marking anything.
    source->Set(KProgramSource::ValueSDP, "v=1");
    source->SetProgramSourceType(nullptr, KProgramSource::TypeSAP);
    EXPECT_EQ(document.modifiedCount, before);
}

TEST(DataListBaseItem, RenameFansOutBeforeTheItemTakesItsName)
{
    RecordingDocument document;
    auto partyline = new KPartyline(&document, "Old");
    document.partylines.Add(partyline);
    auto group = new KTTMGroup(&document, "G");
    group->m_Partylines = { "Old", "Other", "Old" };
    document.ttmGroups.Add(group);
    document.takeCalls();

    // A rename without a document is ignored and the old name stays.
    partyline->SetInternalName(nullptr, "Ignored");
    EXPECT_EQ(partyline->GetInternalName(), "Old");

    const int before = document.modifiedCount;
    partyline->SetInternalName(&document, "New");
    EXPECT_EQ(partyline->GetInternalName(), "New");
    // Both duplicates follow the rename, and the unrelated entry keeps its place.
    EXPECT_EQ(group->m_Partylines, juce::StringArray({ "New", "Other", "New" }));
    // Two entries of the group followed, then the renamed item marked the document once.
    EXPECT_EQ(document.modifiedCount, before + 3);
}
