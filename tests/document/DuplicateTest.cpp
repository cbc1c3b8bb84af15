// Duplicating roles and interconnect patches.
#include "tests/document/DocumentTestSupport.h"

using namespace documenttest;

namespace
{
// Returns the role's own key, not a copy, so the tests also use it to change the role. The key set
// must exist, as nothing is checked here.
KChannelConfig* Key(KRole& role, int keySetKind, int n)
{
    return role.GetKeyset(keySetKind)->GetKey(n);
}

/** Every value of a key that a duplication could disturb. */
juce::String KeyState(const KChannelConfig& key)
{
    // The five flags become one digit each, in the order talk, quiet, isolate, IFB, call. A key
    // with talk off and quiet on therefore starts that part with 01. Names may contain the
    // separator themselves, so the text is for comparing and not for splitting.
    return juce::String(key.m_DestinationType) + "|" + key.m_DestinationName + "|" + juce::String(key.m_TalkMode) + "|"
           + juce::String((int) key.m_TalkEnabled) + juce::String((int) key.m_QuietMode)
           + juce::String((int) key.m_Isolate) + juce::String((int) key.m_IFB) + juce::String((int) key.m_CallButton)
           + "|" + key.m_AltText;
}

// Lists the keys set by set in stored order, so a key that moved shows up as well as one that
// changed. The strings hold the values as they were, which lets a test compare them with the same
// role later.
juce::StringArray AllKeyStates(KRole& role)
{
    juce::StringArray states;
    for (auto* keySet : role.m_KeySets)
        for (auto* key : keySet->GetKeys())
            states.add(KeyState(*key));
    return states;
}
} // namespace

class DuplicateTest : public DocumentTest
{
protected:
    // Builds a source role with settings the tests can recognise in a copy, and a second role that
    // refers to the source.
    DuplicateTest()
    {
        m_Document->AddNewAsset(DT_Channel);
        m_Document->AddNewAsset(DT_ProgramInput);
        // Comes before AddNewRole, so that the default role is at index 0 and the added one at
        // index 1.
        m_Document->SetUsingDevice(78, true); // BP Role, the default
        m_Document->AddNewRole(78);           // BP Role 2, renamed below
        m_Source = m_Document->GetRoleList(78)->GetItem(0);
        m_Other = m_Document->GetRoleList(78)->GetItem(1);
        // Frees the name BP Role 2, which the first copy then takes.
        m_Other->SetInternalName(m_Document.get(), "Stage Role");

        m_Source->m_LockFrontPanelMode = 2;
        m_Source->m_LockFrontPanelPin = 4711;
        m_Source->m_MenuAccess = 77;
        m_Source->m_DisplayBrightness = 1;
        m_Source->m_DarkScreenSaver = true;
        m_Source->m_ProgramSource = "Program|1";
        m_Source->m_IFBDim = -20;
        m_Source->m_RolePriority = 2;
        // The repeated user is intended: the copy must keep the list as it is, with the repeat.
        m_Source->m_KWLANUsers = { "User 1", "User 1", "User 2" };

        auto* partylineKey = Key(*m_Source, DT_BeltpackMainKeySet, 0);
        partylineKey->m_DestinationType = DT_Channel;
        partylineKey->m_DestinationName = "Channel|1";
        partylineKey->m_TalkMode = KChannelConfig::TalkLatch;
        partylineKey->m_QuietMode = true;
        partylineKey->m_Isolate = true;
        partylineKey->m_CallButton = false;

        auto* switchKey = Key(*m_Source, DT_BeltpackAltKeySet, 1);
        switchKey->m_DestinationType = DT_FastRoleSwitch;
        switchKey->m_DestinationName = "BP Role"; // to itself: stays with the source name in the copy
        switchKey->m_TalkMode = KChannelConfig::TalkRoleChange;
        switchKey->m_AltText = "Back";

        // Another role's keys that name the source, with settings a fresh destination would not have.
        auto* otherSwitch = Key(*m_Other, DT_BeltpackMainKeySet, 1);
        otherSwitch->m_DestinationType = DT_FastRoleSwitch;
        otherSwitch->m_DestinationName = "BP Role";
        otherSwitch->m_TalkMode = KChannelConfig::TalkPush;
        otherSwitch->m_QuietMode = true;
        otherSwitch->m_TalkEnabled = false;
        otherSwitch->m_AltText = "To BP";

        // The setup changes the document. Clearing the flag here means that a set flag after
        // DuplicateRole comes from the duplication.
        m_Document->ClearModifiedFlag();
    }

    // Declared before the roles, so it is destroyed after them.
    SystemFile::Ptr m_Document { new SystemFile() };
    KRole::Ptr m_Source, m_Other;
};

TEST_F(DuplicateTest, RoleCopyHasANewNameTheSameContentAndIsNoDefault)
{
    // Taken before the duplication, because m_Other is the same object afterwards and could not
    // show a change by itself.
    const auto otherBefore = AllKeyStates(*m_Other);
    const auto name = m_Document->DuplicateRole(m_Source);

    EXPECT_EQ(name, "BP Role 2");
    auto* roles = m_Document->GetRoleList(78);
    ASSERT_EQ(roles->GetCount(), 3);
    // The copy is added at the end, so the source keeps index 0.
    auto copy = roles->GetItem(2);
    EXPECT_EQ(copy->GetInternalName(), "BP Role 2");
    EXPECT_EQ(copy->GetItemType(), DT_BeltpackRole);
    EXPECT_FALSE(copy->IsDefault());
    EXPECT_TRUE(m_Source->IsDefault());
    EXPECT_EQ(m_Source->GetInternalName(), "BP Role");
    EXPECT_EQ(roles->GetItem(0), m_Source.get());

    EXPECT_EQ(copy->m_LockFrontPanelMode, 2);
    EXPECT_EQ(copy->m_LockFrontPanelPin, 4711);
    EXPECT_EQ(copy->m_MenuAccess, 77);
    EXPECT_EQ(copy->m_DisplayBrightness, 1);
    EXPECT_TRUE(copy->m_DarkScreenSaver);
    EXPECT_EQ(copy->m_ProgramSource, "Program|1");
    EXPECT_EQ(copy->m_IFBDim, -20);
    EXPECT_EQ(copy->m_RolePriority, 2);
    EXPECT_EQ(copy->m_KWLANUsers, (juce::StringArray { "User 1", "User 1", "User 2" }));

    auto* partylineKey = Key(*copy, DT_BeltpackMainKeySet, 0);
    // KeyState includes the alternate text, which a copy loses, so the two can only match because
    // this key has none.
    EXPECT_EQ(KeyState(*partylineKey), KeyState(*Key(*m_Source, DT_BeltpackMainKeySet, 0)));
    auto* switchKey = Key(*copy, DT_BeltpackAltKeySet, 1);
    EXPECT_EQ(switchKey->m_DestinationName, "BP Role");
    EXPECT_EQ(switchKey->m_AltText, ""); // the alternate text is not carried

    // Every other role's keys stay exactly as they were; the source keeps its references.
    EXPECT_EQ(AllKeyStates(*m_Other), otherBefore);
    EXPECT_EQ(Key(*m_Source, DT_BeltpackAltKeySet, 1)->m_DestinationName, "BP Role");
    EXPECT_EQ(Key(*m_Source, DT_BeltpackAltKeySet, 1)->m_AltText, "Back");
    EXPECT_TRUE(m_Document->IsModified());
}

// Runs one key through four combinations of destination, talk and IFB, and checks what the copy
// makes of them.
TEST_F(DuplicateTest, KeyAdjustmentsOfTheCopy)
{
    struct Case
    {
        int destinationType;
        bool talkEnabled, ifb;
        bool copyTalkEnabled, copyIfb;
    };
    // Talk is settled first: a partyline key keeps its value, any other key gets true. IFB then
    // survives only where the copy has talk on. In the first row talk stays false, so IFB true
    // becomes false; in the third, talk turns true and IFB stays true.
    const Case cases[] = {
        { DT_Channel, false, true, false, false },       // a partyline key keeps talk off; IFB goes with it
        { DT_PublicAddress, false, false, true, false }, // any other destination gets talk back
        { -1, false, true, true, false },                // so does a key without destination
        { DT_Channel, true, true, true, true },
    };
    for (const auto& c : cases)
    {
        // The same source key is used on each pass, so every field that matters is written again.
        auto* key = Key(*m_Source, DT_BeltpackAltKeySet, 2);
        key->m_DestinationType = c.destinationType;
        key->m_DestinationName = c.destinationType == DT_Channel ? "Channel|1" : "PA 1";
        key->m_TalkEnabled = c.talkEnabled;
        key->m_IFB = c.ifb;

        const auto name = m_Document->DuplicateRole(m_Source);
        // Each pass leaves one more role in the list, so the copy is found by the returned name
        // and not by a fixed index.
        auto copy = m_Document->GetRoleList(78)->Find(name);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Key(*copy, DT_BeltpackAltKeySet, 2)->m_TalkEnabled, c.copyTalkEnabled) << c.destinationType;
        EXPECT_EQ(Key(*copy, DT_BeltpackAltKeySet, 2)->m_IFB, c.copyIfb) << c.destinationType;
    }
}

TEST_F(DuplicateTest, PatchCopyTakesTheFirstFreeNameAndTheContent)
{
    m_Document->AddNewInterconnectPatch(2);
    auto source = m_Document->m_InterconnectPatches.GetItem(0);
    // Each of the four arrays gets its values in a different slot, so content copied to the wrong
    // slot or array would be noticed.
    source->m_InChannels[2]->m_ChannelType = 1;
    source->m_InChannels[2]->m_ChannelName = "Channel|1";
    source->m_InChannels[2]->m_Volume = -7;
    source->m_OutChannels[4]->m_ChannelType = 2;
    source->m_OutChannels[4]->m_AnalogInputId = 3;
    source->m_OutChannels[4]->m_BuzzerFader = -20;
    source->m_GPIns[5]->m_Function = 5;
    source->m_GPIns[5]->m_Target = "Channel|1";
    source->m_GPIns[5]->m_ActiveState = false;
    source->m_GPOuts[0]->m_Function = 1;
    source->m_GPOuts[0]->m_Target = "Control|1";

    EXPECT_EQ(m_Document->DuplicateInterconnectionPatch(source), "Connect Patch 2");
    ASSERT_EQ(m_Document->m_InterconnectPatches.GetCount(), 2);
    auto copy = m_Document->m_InterconnectPatches.GetItem(1);
    // The index is the patch's position in the list, not a value taken from the source.
    EXPECT_EQ(copy->m_Index, 1);
    EXPECT_EQ(copy->m_InterconnectType, 2);
    EXPECT_EQ(copy->GetItemType(), DT_OltrixInterconnectPatch);
    EXPECT_EQ(copy->m_DeviceType, source->m_DeviceType);
    // Same content, so the same hash apart from the name.
    EXPECT_EQ(copy->m_InChannels[2]->m_ChannelName, "Channel|1");
    EXPECT_EQ(copy->m_InChannels[2]->m_Volume, -7);
    EXPECT_EQ(copy->m_OutChannels[4]->m_AnalogInputId, 3);
    EXPECT_EQ(copy->m_OutChannels[4]->m_BuzzerFader, -20);
    EXPECT_EQ(copy->m_GPIns[5]->m_Target, "Channel|1");
    EXPECT_FALSE(copy->m_GPIns[5]->m_ActiveState);
    EXPECT_EQ(copy->m_GPOuts[0]->m_Target, "Control|1");
    for (int n = 0; n < 6; ++n)
    {
        EXPECT_EQ(copy->m_InChannels[n]->m_Index, n);
        EXPECT_EQ(copy->m_GPOuts[n]->m_Index, n);
        // The channel must be a new object. If it were shared, editing the copy would also change
        // the source.
        EXPECT_NE(copy->m_InChannels[n], source->m_InChannels[n]);
    }

    // The first free number, not the next one.
    copy->SetInternalName(m_Document.get(), "Connect Patch 3");
    // With the copy renamed to number 3, number 2 is free again. Duplicating number 3 therefore
    // gives 2 and not 4.
    EXPECT_EQ(m_Document->DuplicateInterconnectionPatch(copy), "Connect Patch 2");
}
