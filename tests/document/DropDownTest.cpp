// The drop-down item lists of the editors, the native lookups and what a wireless user reaches.
#include "tests/document/DocumentTestSupport.h"

using namespace documenttest;

namespace
{
// One expected row, written as a brace list at the call. A negative children value selects the
// checks for an item, and zero or more those for a group, so an empty group is still told apart
// from an item.
struct ExpectedEntry
{
    int id;
    int image;
    const char* name; // internal name of the item, or the title of a group
    int children;     // -1 for an item entry
};

// Compares a list row by row with the expected table, in order. It looks at one level only: for a
// group it checks the number of children, and the caller passes the group's children to a second
// call to check what they are.
void ExpectEntries(const juce::ReferenceCountedArray<KDropdownListItem>& entries,
                   std::initializer_list<ExpectedEntry> expected)
{
    // A wrong size ends this helper before any row is indexed. ASSERT leaves only the helper, so
    // the calling test still runs on to its next statement.
    ASSERT_EQ(entries.size(), (int) expected.size());
    int i = 0;
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.name);
        auto* entry = entries[i++].get();
        EXPECT_EQ(entry->id, e.id);
        EXPECT_EQ(entry->unselectedImageID, e.image);
        EXPECT_EQ(entry->selectedImageID, e.image);
        EXPECT_TRUE(entry->enabled);
        EXPECT_TRUE(entry->visible);
        EXPECT_FALSE(entry->isHeader);
        EXPECT_EQ(entry->minIndent, -1);
        EXPECT_EQ(entry->minTextIndent, -1);
        EXPECT_EQ(entry->secondText, "");
        // An item entry leaves its own text empty and gets its name from the item it refers to. A
        // group is the reverse: it has no item, and its title is in displayText.
        if (e.children < 0)
        {
            // This has to be an ASSERT, because the next check reads through the pointer.
            ASSERT_NE(entry->configItem, nullptr);
            EXPECT_EQ(entry->configItem->GetInternalName(), e.name);
            EXPECT_EQ(entry->displayText, "");
            EXPECT_EQ(entry->children.size(), 0);
        }
        else
        {
            EXPECT_EQ(entry->configItem, nullptr);
            EXPECT_EQ(entry->displayText, e.name);
            EXPECT_EQ(entry->children.size(), e.children);
        }
    }
}
} // namespace

class DropDownTest : public DocumentTest
{
protected:
    // Gives each test three partylines, one public address, one talk-to-many group and two
    // beltpack roles. The expected names and ids in the tests rest on these counts.
    DropDownTest()
    {
        for (int i = 0; i < 3; ++i)
            m_Document->AddNewAsset(DT_Channel);
        m_Document->AddNewAsset(DT_PublicAddress);
        m_Document->AddNewAsset(DT_TTMGroup);
        m_Document->AddNewRole(78);
        m_Document->AddNewRole(78);
    }

    SystemFile::Ptr m_Document { new SystemFile() };
};

TEST_F(DropDownTest, FlatListsAndTheirIdSchemes)
{
    // The argument is the id of the first entry and the rest count up from it, so 7 gives 7, 8 and
    // 9.
    ExpectEntries(*m_Document->GetDLPartylines(7),
                  { { 7, 0x100C, "Channel|1", -1 }, { 8, 0x100C, "Channel|2", -1 }, { 9, 0x100C, "Channel|3", -1 } });
    ExpectEntries(*m_Document->GetDLPublicAddresses(100), { { 100, 0x1012, "PA 1", -1 } });
    ExpectEntries(*m_Document->GetDLTTMGroups(0), { { 0, 0x100E, "TTM 1", -1 } });

    for (int i = 0; i < 3; ++i)
        m_Document->AddNewAsset(DT_Control);
    // This list takes no first id. Its numbers start at 10000.
    ExpectEntries(
        *m_Document->GetDLControlOutputs(),
        { { 10000, 0x1014, "Control|1", -1 }, { 10001, 0x1014, "Control|2", -1 }, { 10002, 0x1014, "Control|3", -1 } });

    // Own-device sources only, numbered over the entries added: types 4, 1, 4 give ids 5 and 6.
    for (int type : { KProgramSource::TypeKorvane, KProgramSource::TypeAES67, KProgramSource::TypeKorvane })
    {
        m_Document->AddNewAsset(DT_ProgramInput);
        // A new asset goes to the end of its list, so the last index is the source just added.
        m_Document->m_ProgramSources.GetItem(m_Document->m_ProgramSources.GetCount() - 1)->m_SourceType = type;
    }
    // Program|2 has another type, so it is left out and uses up no id: Program|3 follows directly
    // with 6. In the full list below, the same source has id 3.
    ExpectEntries(*m_Document->GetDLKorvaneProgramSources(5),
                  { { 5, 0x1010, "Program|1", -1 }, { 6, 0x1010, "Program|3", -1 } });
    ExpectEntries(*m_Document->GetDLProgramSources(),
                  { { 1, 0x1010, "Program|1", -1 }, { 2, 0x1010, "Program|2", -1 }, { 3, 0x1010, "Program|3", -1 } });

    // Entries refer to the items themselves.
    EXPECT_EQ(m_Document->GetDLPartylines(1)->getUnchecked(0)->configItem.get(), m_Document->m_Partylines.GetItem(0));
}

TEST_F(DropDownTest, DestinationGroups)
{
    // Ids run on from group to group: the two roles take 1 and 2, so the channels begin at 3. The
    // group entries themselves have id -1.
    auto destinations = m_Document->GetDLDestinationChannels(78, true, false, false, true, false, false, true);
    ExpectEntries(*destinations, { { -1, 0, "Roles", 2 }, { -1, 0, "Channels", 3 } });
    ExpectEntries(destinations->getUnchecked(0)->children, { { 1, 0, "BP Role", -1 }, { 2, 0, "BP Role 2", -1 } });
    ExpectEntries(destinations->getUnchecked(1)->children,
                  { { 3, 0x100C, "Channel|1", -1 }, { 4, 0x100C, "Channel|2", -1 }, { 5, 0x100C, "Channel|3", -1 } });
    // The roles group holds fast-role-switch items that stand for the roles.
    EXPECT_EQ(destinations->getUnchecked(0)->children[0]->configItem->GetItemType(), DT_FastRoleSwitch);

    // The three groups hold 3 + 1 + 1 entries, which use ids 1 to 5, so the first single entry,
    // Mic Kill, gets 6.
    auto everything = m_Document->GetDLDestinationChannels(78, true, true, true, true, true, false, false);
    ExpectEntries(*everything, { { -1, 0, "Channels", 3 },
                                 { -1, 0, "Talk to Many Groups", 1 },
                                 { -1, 0, "Public Addresses", 1 },
                                 { 6, 0, "Mic Kill", -1 },
                                 { 7, 0, "System|Silent", -1 },
                                 { 8, 0, "System|Mute", -1 } });

    // Ids go only to entries that are listed. With no groups and no Mic Kill, System|Silent moves
    // from 7 to 1.
    auto withoutMicKill = m_Document->GetDLDestinationChannels(80, false, false, false, false, true, true, true);
    ExpectEntries(*withoutMicKill, { { 1, 0, "System|Silent", -1 }, { 2, 0, "System|Mute", -1 } });
}

TEST_F(DropDownTest, RolesFrontSettingsAndUsers)
{
    // One quiet key, here in the alternate set, is enough to mark the whole role as quiet in the
    // list.
    m_Document->GetRoleList(78)->GetItem(1)->GetKeyset(DT_BeltpackAltKeySet)->GetKey(2)->m_QuietMode = true;
    auto roles = m_Document->GetDLRoles(78);
    ExpectEntries(*roles, { { 1, 0, "BP Role", -1 }, { 2, 0, "BP Role 2", -1 } });
    EXPECT_FALSE(roles->getUnchecked(0)->quietMode);
    EXPECT_TRUE(roles->getUnchecked(1)->quietMode);
    // A device type without roles gives an empty list, not null, so the result can be used
    // directly.
    EXPECT_EQ(m_Document->GetDLRoles(12)->size(), 0);

    m_Document->AddNewIOSettingsFront(80);
    ExpectEntries(*m_Document->GetDLIOSettingsFront(80), { { 1, 0, "DWM F IO Setting", -1 } });
    EXPECT_EQ(m_Document->GetDLIOSettingsFront(12)->size(), 0);

    m_Document->m_KWLANConfig.m_Users.Add(new KKWLANUser(m_Document.get(), "Ann"));
    // The user exists but is not offered until user management is strict, as the next two lines
    // show.
    EXPECT_EQ(m_Document->GetDLKWLANUsers()->size(), 0);
    m_Document->m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementStrict;
    ExpectEntries(*m_Document->GetDLKWLANUsers(), { { 1, 0, "Ann", -1 } });
}

TEST_F(DropDownTest, NativeLookupsAndWhatAUserReaches)
{
    // Shares its name with a partyline, so a lookup by name alone would be ambiguous and the
    // channel type has to decide.
    m_Document->m_PublicAddresses.Add(new KPublicAddress(m_Document.get(), "Channel|1"));
    // Built after the clashing address is added and before the first lookup, so both channels can
    // be found.
    m_Document->BuildNativeDataModel(false);
    EXPECT_EQ(m_Document->Find_DM_Channel(DM_CT_Partyline, ""), nullptr);
    auto* partyline = m_Document->Find_DM_Channel(DM_CT_Partyline, "Channel|1");
    auto* address = m_Document->Find_DM_Channel(DM_CT_PublicAddress, "Channel|1");
    ASSERT_NE(partyline, nullptr);
    ASSERT_NE(address, nullptr);
    EXPECT_NE(partyline, address);
    EXPECT_EQ(m_Document->Find_DM_ProgramSource(""), nullptr);

    m_Document->AddNewRole(255);
    m_Document->AddNewRole(255);
    m_Document->AddNewRole(255);
    auto* roles = m_Document->GetRoleList(255);
    // Writes the key's fields directly and checks no pointer, so the role must have that key set
    // and key.
    const auto setKey = [](KRole* role, int kind, int n, int type, const char* name) {
        auto* key = role->GetKeyset(kind)->GetKey(n);
        key->m_DestinationType = type;
        key->m_DestinationName = name;
    };
    // Ann's two roles name Channel|1 three times and Channel|2 once, and both name the same
    // program source.
    for (int i = 0; i < 2; ++i)
    {
        auto* role = roles->GetItem(i);
        role->m_KWLANUsers = { "Ann" };
        role->m_ProgramSource = "Program|1";
        setKey(role, DT_KWLANMainKeySet, 0, DT_Channel, "Channel|1");
        setKey(role, DT_KWLANAltKeySet, 1, DT_Channel, i == 0 ? "Channel|2" : "Channel|1");
    }
    setKey(roles->GetItem(2), DT_KWLANMainKeySet, 0, DT_Channel, "Channel|3"); // not Ann's

    // Four keys give two names: repeats are dropped, and Channel|3 is missing because its role
    // does not list Ann.
    EXPECT_EQ(m_Document->FindDataForUser(DT_Channel, "Ann"), (juce::StringArray { "Channel|1", "Channel|2" }));
    EXPECT_EQ(m_Document->FindDataForUser(DT_ProgramInput, "Ann"), juce::StringArray { "Program|1" });
    // User names are matched with case.
    EXPECT_TRUE(m_Document->FindDataForUser(DT_Channel, "ann").isEmpty());
}
