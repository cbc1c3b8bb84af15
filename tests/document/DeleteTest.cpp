// The delete question, deletions with and without force, the default hand-over and the fan-outs.
#include "tests/document/DocumentTestSupport.h"

#include "model/config/KBeltpackDefault.h"
#include "model/config/KHash.h"
#include "model/config/KSpeakerStationDefault.h"
#include "model/config/KWLANDefault.h"
#include "model/config/KWMBeltpackDefault.h"

using namespace documenttest;

namespace
{
/** A content hash of everything a deletion may touch, to show that a refused one changed nothing. */
juce::uint32 DocumentState(SystemFile& document)
{
    // Covers the partylines, the TTM groups and all role lists, but no other list. The default
    // flag is added next to each role's hash, so a default that moved would show.
    KHash hash;
    for (auto* item : document.m_Partylines)
        hash.AddRaw(item->GetHash());
    for (auto* item : document.m_TTMGroups)
        hash.AddRaw(item->GetHash());
    for (auto* list : document.GetRoleLists())
        for (auto* role : *list)
            hash.AddRaw(role->GetHash()).AddFlag(role->IsDefault());
    return hash.Get();
}

// Writes the key directly, without looking up the destination, so the name must be spelled as the
// internal name: "Channel|1", not "Channel 1".
void SetKey(KRole& role, int keySetKind, int n, int destinationType, const juce::String& name)
{
    auto* key = role.GetKeyset(keySetKind)->GetKey(n);
    key->m_DestinationType = destinationType;
    key->m_DestinationName = name;
}
} // namespace

class DeleteTest : public DocumentTest
{
protected:
    // Each test starts with one partyline that a TTM group refers to by its internal name, so the
    // partyline counts as used. The document already exists when this body runs, as members are
    // initialised first.
    DeleteTest()
    {
        m_Document->AddNewAsset(DT_Channel);  // Channel|1
        m_Document->AddNewAsset(DT_TTMGroup); // TTM 1
        m_Document->m_TTMGroups.GetItem(0)->m_Partylines.add("Channel|1");
        m_Document->ClearModifiedFlag();
    }

    SystemFile::Ptr m_Document { new SystemFile() };
};

// Without force a deletion asks first, and for a used asset it lists the users. The bar in
// Channel|1 is shown as a space. Answer 0 removes the partyline and its entry in the group.
TEST_F(DeleteTest, UsedAssetQuestionListsTheUsersAndYesDeletes)
{
    m_Asker.answer = 0;
    m_Document->DeleteDataListItem(m_Document->m_Partylines.GetItem(0), false);

    ASSERT_EQ(m_Asker.boxes.size(), 1u);
    const auto& box = m_Asker.boxes[0];
    EXPECT_EQ(box.icon, QuestionAsker::IconQuestion);
    EXPECT_EQ(box.title, "Deleting a used item");
    EXPECT_EQ(box.text, "Do you really want to delete the Channel 'Channel 1' which is used in the following list?\n"
                        "\n - TTM Group TTM 1");
    EXPECT_EQ(box.first, "Yes, delete it");
    EXPECT_EQ(box.second, "No, cancel");

    EXPECT_EQ(m_Document->m_Partylines.GetCount(), 0);
    EXPECT_TRUE(m_Document->m_TTMGroups.GetItem(0)->m_Partylines.isEmpty());
    EXPECT_TRUE(m_Document->IsModified());
}

TEST_F(DeleteTest, UnusedAssetGetsThePlainQuestion)
{
    m_Document->AddNewAsset(DT_Control);
    m_Asker.answer = 0;
    m_Document->DeleteDataListItem(m_Document->m_ControlOutputs.GetItem(0), false);

    ASSERT_EQ(m_Asker.boxes.size(), 1u);
    EXPECT_EQ(m_Asker.boxes[0].title, "Deleting an item");
    EXPECT_EQ(m_Asker.boxes[0].text, "Do you really want to delete the item 'Control 1' ?");
    EXPECT_EQ(m_Document->m_ControlOutputs.GetCount(), 0);
}

TEST_F(DeleteTest, NamesakesOfTheSameKindAreListed)
{
    // Two groups of one name: deleting the second names the first as a namesake.
    m_Document->m_TTMGroups.Add(new KTTMGroup(m_Document.get(), "TTM 1"));
    m_Asker.answer = 1;
    m_Document->DeleteDataListItem(m_Document->m_TTMGroups.GetItem(1), false);
    ASSERT_EQ(m_Asker.boxes.size(), 1u);
    EXPECT_TRUE(m_Asker.boxes[0].text.endsWith("\n - TTM Group 'TTM 1'")) << m_Asker.boxes[0].text;
}

TEST_F(DeleteTest, NoOrClosingTheBoxChangesNothing)
{
    // Taking the device type into use already brings its first role, so the role added next is the
    // second. The keys below turn the first role and the partyline into used items.
    m_Document->SetUsingDevice(78, true);
    m_Document->AddNewRole(78);
    auto* roles = m_Document->GetRoleList(78);
    SetKey(*roles->GetItem(1), DT_BeltpackMainKeySet, 0, DT_FastRoleSwitch, "BP Role");
    SetKey(*roles->GetItem(1), DT_BeltpackMainKeySet, 1, DT_Channel, "Channel|1");
    m_Document->ClearModifiedFlag();
    const auto before = DocumentState(*m_Document);

    m_Asker.answer = 1;
    m_Document->DeleteDataListItem(roles->GetItem(0), false);
    m_Document->DeleteDataListItem(m_Document->m_Partylines.GetItem(0), false);
    // Without an asker (a call off the message thread) the default answer is "No, cancel".
    QuestionAsker::SetInstance(nullptr);
    m_Document->DeleteDataListItem(m_Document->m_Partylines.GetItem(0), false);
    QuestionAsker::SetInstance(&m_Asker);

    EXPECT_EQ(m_Asker.boxes.size(), 2u);
    EXPECT_EQ(roles->GetCount(), 2);
    EXPECT_EQ(m_Document->m_Partylines.GetCount(), 1);
    EXPECT_EQ(DocumentState(*m_Document), before);
    EXPECT_FALSE(m_Document->IsModified());
}

TEST_F(DeleteTest, ForceDeletesWithoutAsking)
{
    // The scripted answer is still 1, "No, cancel", so the deletion succeeds only because force
    // skips the question. The group's reference is removed as in the confirmed case.
    m_Document->DeleteDataListItem(m_Document->m_Partylines.GetItem(0), true);
    EXPECT_TRUE(m_Asker.boxes.empty());
    EXPECT_EQ(m_Document->m_Partylines.GetCount(), 0);
    EXPECT_TRUE(m_Document->m_TTMGroups.GetItem(0)->m_Partylines.isEmpty());
}

// The default goes to the item after the deleted one, or to the one before it when the last is
// deleted. With three items, deleting index 1 passes it to index 2, which then moves down to index
// 1; a single item leaves no heir.
TEST_F(DeleteTest, DefaultPassesToTheNextOrThePreviousItem)
{
    struct Case
    {
        int count;
        int deleted;    // the default one
        int newDefault; // its index after the deletion, -1 for none
    };
    for (const auto& c : { Case { 3, 0, 0 }, Case { 3, 2, 1 }, Case { 3, 1, 1 }, Case { 1, 0, -1 } })
    {
        SCOPED_TRACE(juce::String(c.count) + " " + juce::String(c.deleted));
        SystemFile::Ptr document = new SystemFile();
        for (int i = 0; i < c.count; ++i)
            document->AddNewIOSettingsBack(80);
        auto* list = document->GetIOSettingsBackList(80);
        // Adding may have made a default already, so all are cleared first and exactly one is set
        // before the deletion.
        for (auto* setting : *list)
            setting->SetDefault(false);
        list->GetItem(c.deleted)->SetDefault(true);
        // The heir is picked while the old indices still hold and is then followed as an object.
        // Of newDefault only the sign is used, to tell whether a default must remain.
        const auto heir = c.newDefault >= 0 && c.count > 1
                              ? list->GetItem(c.deleted + 1 < c.count ? c.deleted + 1 : c.deleted - 1)
                              : nullptr;

        document->DeleteDataListItem(list->GetItem(c.deleted), true);
        ASSERT_EQ(list->GetCount(), c.count - 1);
        int defaults = 0;
        for (auto* setting : *list)
            defaults += setting->IsDefault() ? 1 : 0;
        EXPECT_EQ(defaults, c.newDefault >= 0 ? 1 : 0);
        if (heir != nullptr)
        {
            EXPECT_TRUE(heir->IsDefault());
        }
    }
}

// A fast role switch refers to a role of its own device type. The wallmount key holds the same
// text as the beltpack keys but must keep it, while both key sets of the remaining beltpack role
// are cleared.
TEST_F(DeleteTest, DeletingARoleClearsFastRoleSwitchesOfItsDeviceTypeOnly)
{
    m_Document->AddNewRole(78);
    m_Document->AddNewRole(78);
    m_Document->AddNewRole(80);
    auto* beltpacks = m_Document->GetRoleList(78);
    auto* wallmounts = m_Document->GetRoleList(80);
    SetKey(*beltpacks->GetItem(1), DT_BeltpackMainKeySet, 0, DT_FastRoleSwitch, "BP Role");
    SetKey(*beltpacks->GetItem(1), DT_BeltpackAltKeySet, 3, DT_FastRoleSwitch, "BP Role");
    SetKey(*wallmounts->GetItem(0), DT_BeltpackMainKeySet, 0, DT_FastRoleSwitch, "BP Role");

    m_Document->DeleteDataListItem(beltpacks->GetItem(0), true);

    ASSERT_EQ(beltpacks->GetCount(), 1);
    EXPECT_TRUE(beltpacks->GetItem(0)->IsDefault());
    EXPECT_EQ(beltpacks->GetItem(0)->GetKeyset(DT_BeltpackMainKeySet)->GetKey(0)->m_DestinationName, "");
    EXPECT_EQ(beltpacks->GetItem(0)->GetKeyset(DT_BeltpackAltKeySet)->GetKey(3)->m_DestinationName, "");
    EXPECT_EQ(wallmounts->GetItem(0)->GetKeyset(DT_BeltpackMainKeySet)->GetKey(0)->m_DestinationName, "BP Role");
}

// Force is set throughout, so the item itself stops the deletion: a fixed channel, a null pointer
// and a partyline never added to the list. None may raise a question or mark the document
// modified.
TEST_F(DeleteTest, ItemsThatCannotBeDeletedThisWay)
{
    m_Document->ClearModifiedFlag();

    m_Document->DeleteDataListItem(m_Document->m_FixedChannels.GetItem(0), true);
    m_Document->DeleteDataListItem(nullptr, true);
    KDataListBaseItem::Ptr stray = new KPartyline(m_Document.get(), "Not in the list");
    m_Document->DeleteDataListItem(stray, true);

    EXPECT_EQ(m_Document->m_FixedChannels.GetCount(), 3);
    EXPECT_EQ(m_Document->m_Partylines.GetCount(), 1);
    EXPECT_FALSE(m_Document->IsModified());
    EXPECT_TRUE(m_Asker.boxes.empty());
}

// m_Index follows the position in the list, so removing the middle one of 0, 1, 2 leaves 0 and 1.
// The name does not follow: the patch now at index 1 is still Connect Patch 3.
TEST_F(DeleteTest, DeletingAPatchRenumbersTheOthers)
{
    for (int i = 0; i < 3; ++i)
        m_Document->AddNewInterconnectPatch(1);
    m_Document->DeleteDataListItem(m_Document->m_InterconnectPatches.GetItem(1), true);
    ASSERT_EQ(m_Document->m_InterconnectPatches.GetCount(), 2);
    EXPECT_EQ(m_Document->m_InterconnectPatches.GetItem(0)->m_Index, 0);
    EXPECT_EQ(m_Document->m_InterconnectPatches.GetItem(1)->m_Index, 1);
    EXPECT_EQ(m_Document->m_InterconnectPatches.GetItem(1)->GetInternalName(), "Connect Patch 3");
}

// References are held by name, so a rename has to be carried into each place that stores it: the
// group's list, the role's key and the patch's channel.
TEST_F(DeleteTest, RenamesReachTheReferringItemsOnly)
{
    m_Document->AddNewRole(78);
    m_Document->AddNewInterconnectPatch(1);
    auto role = m_Document->GetRoleList(78)->GetItem(0);
    SetKey(*role, DT_BeltpackMainKeySet, 0, DT_Channel, "Channel|1");
    auto patch = m_Document->m_InterconnectPatches.GetItem(0);
    patch->m_InChannels[0]->m_ChannelType = 1;
    patch->m_InChannels[0]->m_ChannelName = "Channel|1";
    // A second partyline of the old name is not touched: partylines are not told.
    m_Document->m_Partylines.Add(new KPartyline(m_Document.get(), "Channel|1"));

    m_Document->m_Partylines.GetItem(0)->SetInternalName(m_Document.get(), "Stage");

    EXPECT_EQ(m_Document->m_Partylines.GetItem(0)->GetInternalName(), "Stage");
    EXPECT_EQ(m_Document->m_Partylines.GetItem(1)->GetInternalName(), "Channel|1");
    EXPECT_EQ(m_Document->m_TTMGroups.GetItem(0)->m_Partylines, juce::StringArray { "Stage" });
    EXPECT_EQ(role->GetKeyset(DT_BeltpackMainKeySet)->GetKey(0)->m_DestinationName, "Stage");
    EXPECT_EQ(patch->m_InChannels[0]->m_ChannelName, "Stage");
    EXPECT_TRUE(m_Document->IsModified());
}

TEST_F(DeleteTest, DeletingAPartylineMovesTheLaterDefaultLevelsUp)
{
    // Partylines 1 to 3 (the fixture's, then two more), each with its own level in every kind's defaults.
    m_Document->AddNewAsset(DT_Channel);
    m_Document->AddNewAsset(DT_Channel);
    ASSERT_EQ(m_Document->m_Partylines.GetCount(), 3);
    const auto third = m_Document->m_Partylines.GetItem(2)->GetInternalName();

    const int kinds[] = { DeviceType_Beltpack, DeviceType_Wallmount, DeviceType_SpeakerStation, DeviceType_KWLAN };
    // Each kind has its own class with its own faders, hence the chain of casts. The returned
    // reference outlives the local pointer because the document keeps the defaults object. The
    // last cast throws std::bad_cast if the class is none of the four.
    auto fadersOf = [this](int kind) -> KDeviceDefaults::PartylineFaders& {
        auto defaults = m_Document->GetDeviceDefaults(kind);
        if (auto* d = dynamic_cast<KBeltpackDefault*>(defaults.get()))
            return d->m_PartylineFaders;
        if (auto* d = dynamic_cast<KWMBeltpackDefault*>(defaults.get()))
            return d->m_PartylineFaders;
        if (auto* d = dynamic_cast<KSpeakerStationDefault*>(defaults.get()))
            return d->m_PartylineFaders;
        return dynamic_cast<KWLANDefault&>(*defaults).m_PartylineFaders;
    };
    for (int kind : kinds)
    {
        auto& faders = fadersOf(kind);
        faders[0] = -1;
        faders[1] = -2;
        // The remainder is between 0 and 6, so this level is between -3 and -9 and differs from
        // the other markers; kind 78 gives -4.
        faders[2] = -3 - kind % 7;
        // A marker in the last slot, beyond the partylines in use, shows whether the whole array
        // moves up or just its used part.
        faders.back() = -40;
    }

    // Refused: nothing moves.
    m_Asker.answer = 1;
    m_Document->DeleteDataListItem(m_Document->m_Partylines.GetItem(1), false);
    ASSERT_EQ(m_Document->m_Partylines.GetCount(), 3);
    for (int kind : kinds)
        EXPECT_EQ(fadersOf(kind)[1], -2) << kind;

    m_Asker.answer = 0;
    m_Document->DeleteDataListItem(m_Document->m_Partylines.GetItem(1), false);
    ASSERT_EQ(m_Document->m_Partylines.GetCount(), 2);
    ASSERT_EQ(m_Document->m_Partylines.GetItem(1)->GetInternalName(), third);
    for (int kind : kinds)
    {
        SCOPED_TRACE(kind);
        const auto& faders = fadersOf(kind);
        // Slots before the deleted index stay, later ones move up by one and the last becomes 0.
        // For kind 78 the levels -1, -2, -4 up to a final -40 become -1, -4 up to -40, 0.
        EXPECT_EQ(faders[0], -1);
        EXPECT_EQ(faders[1], -3 - kind % 7); // the third partyline keeps its level at its new place
        EXPECT_EQ(faders[KDeviceDefaults::numPartylineFaders - 2], -40);
        EXPECT_EQ(faders.back(), 0);
    }
}
