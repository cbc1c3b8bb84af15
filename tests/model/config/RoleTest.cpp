/*
 * Checks roles: the key sets each device type gets, how deletions, renames and control output
 * changes reach a role's keys, and how a role is converted into its native form. The fixture
 * supplies what the conversion looks up by name, namely two native channels, one program source
 * and a user list. Roles are placed in the document's own lists, since renames and type changes
 * start at the document or at another item and have to find the roles from there. Expected native
 * roles are compared as JSON text, and the modified count shows which calls mark the document.
 */
#include "tests/model/config/ConfigTestSupport.h"

#include "model/config/KFastRoleSwitch.h"
#include "model/native/DM_Role.h"

using configtest::compact;
using configtest::Entries;
using configtest::Entry;
using configtest::RecordingDocument;
using configtest::ScriptedAsker;
using configtest::written;

namespace
{
struct Roles : public ::testing::Test
{
    void SetUp() override
    {
        configtest::resetNativeCounters();
        document.nativeChannels.push_back(std::make_unique<DM_Partyline>("Channel|1"));
        document.nativeChannels.push_back(std::make_unique<DM_Channel>(DM_CT_MicKill, "Mic Kill"));
        document.nativeSources.push_back(std::make_unique<DM_AES67ProgramSource>("Program|1"));
        // Two entries share the name "ann" and differ in their second field. A role stores only
        // names, so one "ann" in a role selects both entries.
        users.push_back(std::make_unique<DM_KWLANUser>(DM_KWLANUser { "ann", "" }));
        users.push_back(std::make_unique<DM_KWLANUser>(DM_KWLANUser { "bob", "" }));
        users.push_back(std::make_unique<DM_KWLANUser>(DM_KWLANUser { "ann", "x" }));
    }

    // Creates a role and adds it to the given list. The list must be the one that fits the device
    // type, as the callers choose it and nothing here checks it.
    KRole* addRole(DataList<KRole>& list, int deviceType, const juce::String& name)
    {
        auto role = new KRole(&document, deviceType, name);
        list.Add(role);
        return role;
    }

    RecordingDocument document;
    DM_KWLANUserList users;
};

// Packs each key set into one number, kind times ten plus key count, so a role's layout compares
// as a plain list: 194 is kind 19 with 4 keys. This works as long as a set has fewer than ten
// keys.
juce::Array<int> keySetSizes(const KRole& role)
{
    juce::Array<int> sizes;
    for (auto* keySet : role.m_KeySets)
        sizes.add(keySet->GetKind() * 10 + keySet->GetCount());
    return sizes;
}
} // namespace

TEST_F(Roles, KeySetsAndDataTypeByDeviceType)
{
    struct Case
    {
        int deviceType, dataType;
        juce::Array<int> kindAndCount;
    };
    // The list gives the key sets in their order within the role, which later tests use as index.
    // Type 78, for example, has data type 5, a set of kind 17 with 2 keys and one of kind 18 with
    // 4. Type 81 has no key sets and, as checked after the loop, no native role either.
    const Case cases[] = {
        { 77, 7, { 194, 204, 214 } },
        { 79, 7, { 194, 204, 214 } },
        { 84, 7, { 194, 204, 214 } },
        { 78, 5, { 172, 184 } },
        { 80, 6, { 172, 184 } },
        { 255, 8, { 222, 234 } },
        { 81, 24, {} },
    };
    for (const auto& c : cases)
    {
        KRole role(&document, c.deviceType, "R");
        EXPECT_EQ(role.GetItemType(), c.dataType) << c.deviceType;
        EXPECT_EQ(keySetSizes(role), c.kindAndCount) << c.deviceType;
    }
    EXPECT_EQ(KRole(&document, 81, "R").Create_DM_Role(&document, users, true), nullptr);
}

TEST_F(Roles, UsageLines)
{
    auto role = addRole(document.rolesBeltpack, 78, "BP|Role");
    // The number in a usage line is the key's index plus one, counted within its own set and
    // without naming the set: keys 1 and 3 of the second set give #2 and #4, key 0 of the first
    // set gives #1.
    role->m_KeySets[1]->GetKey(1)->SetChannelIdentity(DT_Channel, "Channel|1");
    role->m_KeySets[1]->GetKey(3)->SetChannelIdentity(DT_Channel, "Channel|1");
    role->m_KeySets[0]->GetKey(0)->SetChannelIdentity(DT_TTMGroup, "Channel|1");
    role->m_ProgramSource = "Program|1";
    // The name is listed twice, yet FindUsage reports the wireless user in a single line.
    role->m_KWLANUsers = { "ann", "ann" };

    struct Case
    {
        int type;
        const char* name;
        juce::StringArray lines;
    };
    const Case cases[] = {
        { DT_Channel, "Channel|1", { "Role 'BP Role', KetSet #2", "Role 'BP Role', KetSet #4" } },
        { DT_TTMGroup, "Channel|1", { "Role 'BP Role', KetSet #1" } },
        { DT_ProgramInput, "Program|1", { "Role 'BP Role', Program Source" } },
        { DT_WirelessUser, "ann", { "Role 'BP Role', Wireless User" } },
        { DT_PublicAddress, "Channel|1", {} },
    };
    for (const auto& c : cases)
    {
        // FindUsage has to append to what the caller already collected. If it replaced the list,
        // removing entry 0 would drop a real usage line and the comparison would fail.
        juce::StringArray usages { "earlier line" };
        role->FindUsage(c.type, c.name, usages);
        usages.remove(0);
        EXPECT_EQ(usages, c.lines) << c.type << " " << c.name;
    }
}

TEST_F(Roles, DeletionClearsKeysProgramSourceAndUsers)
{
    auto role = addRole(document.rolesKwlan, 255, "APP Role");
    role->m_KeySets[0]->GetKey(0)->SetChannelIdentity(DT_Channel, "Channel|1");
    role->m_ProgramSource = "Program|1";
    // "ann" stands at both ends so that deleting the user must remove every occurrence, not just
    // the first.
    role->m_KWLANUsers = { "ann", "bob", "ann" };

    role->AssetDeleted(DT_WirelessUser, "ann");
    role->AssetDeleted(DT_ProgramInput, "Program|1");
    role->AssetDeleted(DT_Channel, "Channel|1");
    EXPECT_EQ(role->m_KWLANUsers, juce::StringArray("bob"));
    EXPECT_TRUE(role->m_ProgramSource.isEmpty());
    EXPECT_EQ(role->m_KeySets[0]->GetKey(0)->m_DestinationType, -1);
}

TEST_F(Roles, RenamesReachKeysSourcesAndUsers)
{
    auto partyline = new KPartyline(&document, "Channel|1");
    document.partylines.Add(partyline);
    auto beltpack = addRole(document.rolesBeltpack, 78, "BP Role");
    auto other = addRole(document.rolesBeltpack, 78, "Other");
    auto* partylineKey = beltpack->m_KeySets[0]->GetKey(0);
    partylineKey->SetChannelIdentity(DT_Channel, "Channel|1");
    // Latch and quiet are set after the assignment because a rename passes through as a new
    // identity: the key gets the new name but also falls back to auto and quiet off.
    partylineKey->m_TalkMode = KChannelConfig::TalkLatch;
    partylineKey->m_QuietMode = true;
    // A key that names the role "Other" with a destination type that is not a fast role switch.
    auto* oddKey = beltpack->m_KeySets[1]->GetKey(2);
    oddKey->m_DestinationType = DT_Channel;
    oddKey->m_DestinationName = "Other";
    auto* switchKey = beltpack->m_KeySets[1]->GetKey(3);
    switchKey->SetChannelIdentity(DT_FastRoleSwitch, "Other");

    // Renaming starts at the partyline, which is given the document and through it reaches the
    // keys of all listed roles.
    partyline->SetInternalName(&document, "Channel|9");
    EXPECT_EQ(partylineKey->m_DestinationName, "Channel|9");
    EXPECT_EQ(partylineKey->m_TalkMode, (int) KChannelConfig::TalkAuto);
    EXPECT_FALSE(partylineKey->m_QuietMode);

    other->SetInternalName(&document, "Renamed");
    // A role's rename matches keys by name alone, so this key follows it although its type is
    // DT_Channel; only the name changes, not the type.
    EXPECT_EQ(oddKey->m_DestinationName, "Renamed");
    EXPECT_EQ(oddKey->m_DestinationType, (int) DT_Channel);
    EXPECT_EQ(switchKey->m_DestinationName, "Renamed");

    beltpack->m_ProgramSource = "P";
    beltpack->m_KWLANUsers = { "ann", "bob", "ann" };
    beltpack->ChangeInternalName(DT_ProgramInput, "P", "Q");
    // Called on the role itself, without a document search. Every occurrence is replaced in place,
    // so the order and the duplicate entry are kept.
    beltpack->ChangeInternalName(DT_WirelessUser, "ann", "carl");
    EXPECT_EQ(beltpack->m_ProgramSource, "Q");
    EXPECT_EQ(beltpack->m_KWLANUsers, juce::StringArray({ "carl", "bob", "carl" }));
}

TEST_F(Roles, ControlOutputTypeChangeAndMenuAccess)
{
    auto output = new KControlOutput(&document, "Door");
    document.controlOutputs.Add(output);
    auto role = addRole(document.rolesSpst, 77, "SPST Role");
    auto* key = role->m_KeySets[2]->GetKey(1);
    key->SetChannelIdentity(DT_Control, "Door");

    // Writing the field changes only the output. Keys that point to it keep their old mode, push
    // from SetChannelIdentity, until ChangeControlOutputType is called with the output's name.
    output->m_ControlOutputType = KControlOutput::ToggleButton;
    const int before = document.modifiedCount;
    document.ChangeControlOutputType("Door");
    EXPECT_EQ(key->m_TalkMode, (int) KChannelConfig::TalkToggle);
    EXPECT_EQ(document.modifiedCount, before);

    // A mask of several bits acts as one switch. With 0x01 set, 0x01 & 0x03 is not zero, so both
    // bits are cleared; the next call finds neither and sets both, giving 0x03. Each of the two
    // calls marks the document once.
    role->m_MenuAccess = 0x01;
    role->ToggleMenuAccess(0x03); // one of the two is set: both clear
    EXPECT_EQ(role->m_MenuAccess, 0);
    role->ToggleMenuAccess(0x03); // neither set: both set
    EXPECT_EQ(role->m_MenuAccess, 0x03);
    EXPECT_EQ(document.modifiedCount, before + 2);
}

TEST_F(Roles, SettersMarkOnlyRealChanges)
{
    auto role = addRole(document.rolesKwlan, 255, "APP Role");
    // Of the six calls only two change something: the first AddKWLANUser and the program source
    // "P". Setting empty values on an empty role, adding "ann" again and setting the same list
    // leave the count alone.
    const int before = document.modifiedCount;
    role->SetProgramSource("");
    role->SetKWLANUsers({});
    role->AddKWLANUser("ann");
    role->AddKWLANUser("ann");
    role->SetKWLANUsers({ "ann" });
    role->SetProgramSource("P");
    EXPECT_EQ(role->m_KWLANUsers, juce::StringArray("ann"));
    EXPECT_EQ(document.modifiedCount, before + 2);
}

TEST_F(Roles, ComparisonAndHash)
{
    KRole a(&document, 78, "R"), b(&document, 78, "R");
    // For this device type the mic kill flag is left out of Compare but still enters the hash, so
    // roles that compare equal may have different hashes. The default flag set further down counts
    // in both.
    b.m_DisableMicKill = true;
    EXPECT_TRUE(a.Compare(&b));
    EXPECT_NE(a.GetHash(), b.GetHash());

    b.m_DisableMicKill = false;
    EXPECT_EQ(a.GetHash(), b.GetHash());
    b.SetDefault(true);
    EXPECT_FALSE(a.Compare(&b));
    EXPECT_NE(a.GetHash(), b.GetHash());

    KRole c(&document, 80, "R");
    EXPECT_FALSE(a.Compare(&c)); // another data type
}

TEST_F(Roles, DestinationListEnablement)
{
    auto role = addRole(document.rolesBeltpack, 78, "BP Role");
    role->m_KeySets[0]->GetKey(0)->SetChannelIdentity(DT_Channel, "Channel|1");
    role->m_KeySets[0]->GetKey(1)->SetChannelIdentity(DT_FastRoleSwitch, "Other Role");

    // The items have no document and are not the objects the keys refer to; a match therefore
    // rests on type and name. They are declared before the entries, which hold raw pointers to
    // them, and so outlive them.
    KPartyline::Ptr used = new KPartyline(nullptr, "Channel|1");
    KPartyline::Ptr free = new KPartyline(nullptr, "Channel|2");
    KFastRoleSwitch::Ptr self = new KFastRoleSwitch(nullptr, "BP Role");
    KFastRoleSwitch::Ptr otherRole = new KFastRoleSwitch(nullptr, "Other Role");

    Entries entries;
    auto* group = entries.add(new Entry(-1, nullptr));
    group->enabled = false; // a header without item keeps its flag
    auto* usedEntry = group->children.add(new Entry(1, used.get()));
    auto* freeEntry = group->children.add(new Entry(2, free.get()));
    // Starts disabled to show that the call also switches entries back on, not merely off. It sits
    // inside a group, so the call has to descend into children as well.
    freeEntry->enabled = false;
    auto* selfEntry = entries.add(new Entry(3, self.get()));
    auto* otherEntry = entries.add(new Entry(4, otherRole.get()));

    role->DisableUsedDLDestinationChannels(&entries);
    EXPECT_FALSE(group->enabled);
    EXPECT_FALSE(usedEntry->enabled);
    EXPECT_TRUE(freeEntry->enabled);
    // A role may not offer a switch to itself, so the entry with its own name is disabled although
    // no key uses it.
    EXPECT_FALSE(selfEntry->enabled);
    EXPECT_TRUE(otherEntry->enabled); // offered although a key uses it
}

TEST_F(Roles, NativeBeltpackRole)
{
    auto role = addRole(document.rolesBeltpack, 78, "BP Role");
    role->m_LockFrontPanelMode = 2;
    role->m_LockFrontPanelPin = 1234;
    role->m_MenuAccess = 5;
    role->m_DisplayBrightness = 1;
    role->m_DarkScreenSaver = true;
    role->m_ProgramSource = "Program|1";
    role->m_IFBDim = -20;
    role->m_RolePriority = 2;
    role->m_KeySets[0]->GetKey(0)->SetChannelIdentity(DT_Channel, "Channel|1");
    // Key 2 of the second set is the left key of the second alternate record, so it appears under
    // altKS2.
    role->m_KeySets[1]->GetKey(2)->SetChannelIdentity(DT_MicKill, "Mic Kill");

    ScriptedAsker asker;
    // The last argument is the message recording flag and comes back as "msgrec":false. The users
    // are passed for every role but matter only for wireless ones.
    auto native = role->Create_DM_Role(&document, users, false);
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(asker.boxes.empty());
    // Converting changes the configuration too: the role's priority is copied into its keys,
    // replacing the 3 they start with, before the keys are written. That is why the partyline key
    // below reads "high".
    EXPECT_EQ(role->m_KeySets[1]->GetKey(0)->m_RolePriority, 2); // every key took the role's priority

    const auto none = R"({"tlkMod":"auto"})";
    const auto expected =
        std::string(R"({"name":"BP Role","type":"bp","IFBdim":-20,"lckm":"hft","pin":1234,)")
        + R"("pgmSrc":"Program|1","dspBrn":"medium","ScrSav":true,"msgrec":false,"mnuAcs":5,"rolePrty":"high",)"
        + R"("mainKS":{"left":{"chCfg":{"ch":"Channel|1","type":"PL","iso":false,"tlkEn":true,"callEn":true,"IFBEn":true,"quiet":false,"rolePrty":"high"},"tlkMod":"auto"},"right":)"
        + none + "}," + R"("altKS1":{"left":)" + none + R"(,"right":)" + none + "},"
        + R"("altKS2":{"left":{"chCfg":{"ch":"Mic Kill","type":"micKill"},"tlkMod":"push"},"right":)" + none + "}}";
    EXPECT_EQ(written(*native), compact(expected));
}

TEST_F(Roles, NativeSpeakerStationAndWirelessRoles)
{
    auto station = addRole(document.rolesSpst, 79, "SPST Role");
    station->m_DisableMicKill = true;
    station->m_KeySets[2]->GetKey(3)->SetChannelIdentity(DT_Channel, "Channel|1");
    auto native = station->Create_DM_Role(&document, users, true);
    // The pointer looks into the object that `native` owns. It becomes invalid when `native`
    // receives the wireless role further down, so all checks on it come before that.
    auto* spst = dynamic_cast<DM_Role_SPST*>(native.get());
    ASSERT_NE(spst, nullptr);
    EXPECT_TRUE(spst->dismickill);
    EXPECT_TRUE(spst->msgrec);
    // The third key set becomes the alternate one-way set. The same key index in the main two-way
    // set must stay unassigned, which shows that the sets are not mixed up.
    EXPECT_EQ(spst->alternateOneWayKeySet.keys[3].channelConfig->channel->name, "Channel|1");
    EXPECT_EQ(spst->mainTwoWayKeySet.keys[3].channelConfig, nullptr);

    auto wireless = addRole(document.rolesKwlan, 255, "APP Role");
    // Lock mode, pin, brightness and screen saver are given unusual values because a wireless role
    // must not pass them on: the expected text has "none", 0, "bright" and false. Menu access, in
    // contrast, is written as 7.
    wireless->m_LockFrontPanelMode = 3;
    wireless->m_LockFrontPanelPin = 42;
    wireless->m_DisplayBrightness = 0;
    wireless->m_DarkScreenSaver = true;
    wireless->m_MenuAccess = 7;
    // Each name is looked up in the user list. "ann" yields both entries of that name, "nobody" is
    // dropped without a message, and "bob" follows, so three names give "ann", "ann", "bob".
    wireless->m_KWLANUsers = { "ann", "nobody", "bob" };
    wireless->m_KeySets[0]->GetKey(1)->SetChannelIdentity(DT_FastRoleSwitch, "SPST Role");
    native = wireless->Create_DM_Role(&document, users, true);

    const auto none = R"({"tlkMod":"auto"})";
    const auto expected =
        std::string(R"({"name":"APP Role","type":"kwlan","IFBdim":-12,"lckm":"none","pin":0,"pgmSrc":"",)")
        + R"("dspBrn":"bright","ScrSav":false,"msgrec":true,"mnuAcs":7,"rolePrty":"normal",)" + R"("mainKS":[)" + none
        + R"(,{"chCfg":{"ch":"SPST Role","type":"FRS","alttext":""},"tlkMod":"roleChange"}],)" + R"("altKS":[)" + none
        + "," + none + "," + none + "," + none + "]," + R"("users":["ann","ann","bob"]})";
    EXPECT_EQ(written(*native), compact(expected));
}

TEST_F(Roles, MissingProgramSourceIsReportedOnce)
{
    auto role = addRole(document.rolesBeltpack, 78, "BP|Role");
    role->m_ProgramSource = "Gone";

    ScriptedAsker asker;
    auto native = role->Create_DM_Role(&document, users, true);
    ASSERT_NE(native, nullptr);
    // A source that cannot be found does not stop the conversion: the role is still created, its
    // source stays null and the user gets one error box, in which the bar in the role's name
    // appears as a space.
    EXPECT_EQ(native->programSource, nullptr);
    ASSERT_EQ(asker.boxes.size(), 1u);
    EXPECT_EQ(asker.boxes[0].icon, (int) QuestionAsker::IconError);
    EXPECT_EQ(asker.boxes[0].title, "ERROR");
    EXPECT_EQ(asker.boxes[0].text,
              "The Program Input 'Gone' referred from the Role 'BP Role' is not present in the native data model.");
}
