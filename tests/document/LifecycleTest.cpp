// The document's construction, new system, device families, modified flags with their notifications, the
// default rule and teardown.
#include "tests/document/DocumentTestSupport.h"

using namespace documenttest;

namespace
{
// Answers -1 where the document keeps no list for that device type, so that a missing list and an
// empty one (0) stay distinct in the expectations. FrontCount and BackCount follow the same rule.
int RoleCount(const SystemFile& document, int deviceType)
{
    auto* list = document.GetRoleList(deviceType);
    return list != nullptr ? list->GetCount() : -1;
}

int FrontCount(const SystemFile& document, int deviceType)
{
    auto* list = document.GetIOSettingsFrontList(deviceType);
    return list != nullptr ? list->GetCount() : -1;
}

int BackCount(const SystemFile& document, int deviceType)
{
    auto* list = document.GetIOSettingsBackList(deviceType);
    return list != nullptr ? list->GetCount() : -1;
}
} // namespace

// Adds nothing to DocumentTest but gives these tests a suite of their own. GoogleTest makes a new
// fixture object for each test, so members such as the recorder are not carried over from one test
// to the next.
class LifecycleTest : public DocumentTest
{
};

// Builds one document per working mode and checks everything the constructor leaves behind: flags,
// fixed channels, empty lists, default items and options.
TEST_F(LifecycleTest, NewDocumentInventoryByWorkingMode)
{
    struct Case
    {
        WorkingMode mode;
        // The expected result, from which the beltpack flag, the modified flag and the number of
        // default beltpack items are all checked.
        bool usesBeltpacks;
    };
    for (const auto& c : { Case { WM_HardProduction, true }, Case { WM_Production, true }, Case { WM_Test, false },
                           Case { WM_AppCoding, false } })
    {
        SCOPED_TRACE(c.mode);
        // The mode has to be set before the document is made, since the constructor's result is
        // what depends on it.
        SetWorkingMode(c.mode);
        SystemFile::Ptr document = new SystemFile();

        EXPECT_EQ(document->m_UsingBeltpacks, c.usesBeltpacks);
        EXPECT_FALSE(document->m_UsingSpeakerStations);
        EXPECT_FALSE(document->m_UsingWallmounts);
        // Switching beltpacks on is a modification.
        EXPECT_EQ(document->IsModified(), c.usesBeltpacks);
        // Even a document that starts out modified belongs to no file until it is loaded or saved.
        EXPECT_EQ(document->GetCurrentFile(), juce::File());

        // The three fixed channels are there in every mode and in this order; the checks below go
        // by index.
        ASSERT_EQ(document->m_FixedChannels.GetCount(), 3);
        EXPECT_EQ(document->m_FixedChannels.GetItem(0)->GetItemType(), DT_MicKill);
        EXPECT_EQ(document->m_FixedChannels.GetItem(0)->GetInternalName(), "Mic Kill");
        EXPECT_EQ(document->m_FixedChannels.GetItem(1)->GetInternalName(), "System|Silent");
        EXPECT_EQ(document->m_FixedChannels.GetItem(2)->GetItemType(), DT_SystemMute);
        // The lists hold different item types, so each is cast to the common handle type to fit
        // into one initializer list.
        for (auto* list :
             { (DataListHandle*) &document->m_Partylines, (DataListHandle*) &document->m_ProgramSources,
               (DataListHandle*) &document->m_PublicAddresses, (DataListHandle*) &document->m_ControlOutputs,
               (DataListHandle*) &document->m_TTMGroups, (DataListHandle*) &document->m_InterconnectPatches })
            EXPECT_EQ(list->GetCount(), 0);

        // With beltpacks on, the role list and the front list each hold exactly one default item.
        // With them off both counts are 0, not -1: the lists exist but are empty.
        const int beltpackItems = c.usesBeltpacks ? 1 : 0;
        EXPECT_EQ(RoleCount(*document, DeviceType_Beltpack), beltpackItems);
        EXPECT_EQ(FrontCount(*document, DeviceType_Beltpack), beltpackItems);
        if (c.usesBeltpacks)
        {
            EXPECT_EQ(document->GetRoleList(DeviceType_Beltpack)->GetItem(0)->GetInternalName(), "BP Role");
            EXPECT_TRUE(document->GetRoleList(DeviceType_Beltpack)->GetItem(0)->IsDefault());
            EXPECT_EQ(document->GetIOSettingsFrontList(DeviceType_Beltpack)->GetItem(0)->GetInternalName(),
                      "BP IO Setting");
            EXPECT_TRUE(document->GetIOSettingsFrontList(DeviceType_Beltpack)->GetItem(0)->IsDefault());
        }
        // The other device families start with empty lists in every mode. A result of -1 here
        // would mean that the list itself is missing.
        for (int type : { 77, 80, 255 })
            EXPECT_EQ(RoleCount(*document, type), 0);

        // Options of a new system: interfaces, analog and GP ports on; connect and wireless off.
        for (int i = 0; i < SystemFile::NumSpeakerStationOptions; ++i)
            EXPECT_EQ(document->GetSpeakerStationOption(i), i <= SystemFile::UseGPOutputs) << i;
        EXPECT_TRUE(document->GetWallmountOption(0));
        EXPECT_TRUE(document->GetWallmountOption(1));
    }
}

// Compares list pointers, not contents: 77, 79 and 84 must answer the same list object, so that an
// item added under one code is seen under the others.
TEST_F(LifecycleTest, MapsShareSpeakerStationListsAndHaveBackListsOnlyWhereDevicesHaveThem)
{
    SystemFile::Ptr document = new SystemFile();
    EXPECT_EQ(document->GetRoleList(77), document->GetRoleList(79));
    EXPECT_EQ(document->GetRoleList(77), document->GetRoleList(84));
    EXPECT_EQ(document->GetIOSettingsFrontList(84), document->GetIOSettingsFrontList(77));
    EXPECT_EQ(document->GetIOSettingsBackList(79), document->GetIOSettingsBackList(77));
    EXPECT_NE(document->GetIOSettingsBackList(80), nullptr);
    EXPECT_EQ(document->GetIOSettingsBackList(78), nullptr);
    EXPECT_EQ(document->GetIOSettingsBackList(255), nullptr);
    // A code without a device family answers null, so callers with an arbitrary code have to check
    // the pointer.
    EXPECT_EQ(document->GetRoleList(8), nullptr);
    // Shared lists count once: 77 with 79 and 84, then 78, 80 and 255 make four role lists. Back
    // lists exist only for the shared 77 family and for 80, which makes two.
    EXPECT_EQ(document->GetRoleLists().size(), 4);
    EXPECT_EQ(document->GetIOSettingsBackLists().size(), 2);
}

// The name is chosen during construction from what the library folder holds at that moment, so the
// files must be in place before the second document is made.
TEST_F(LifecycleTest, NewSystemTakesTheFirstFreeNameInTheLibrary)
{
    Library().createDirectory();
    SystemFile::Ptr first = new SystemFile();
    EXPECT_EQ(first->m_SystemName, "New System");

    Library().getChildFile("New System.rlns").replaceWithText("{}");
    Library().getChildFile("New System (1).rlns").replaceWithText("{}");
    // A folder of that name is no document.
    Library().getChildFile("New System (2).rlns").createDirectory();

    // "New System" and "New System (1)" are taken by files. The next candidate, (2), exists only
    // as a folder and is therefore free.
    SystemFile::Ptr second = new SystemFile();
    EXPECT_EQ(second->m_SystemName, "New System (2)");
}

// Switching a family on fills only what is still empty. The test goes through on, off and on again
// with different codes of the same family to show that nothing is added twice.
TEST_F(LifecycleTest, SwitchingSpeakerStationsOnCompletesTheirItemsOnce)
{
    SystemFile::Ptr document = new SystemFile();
    document->SetUsingDevice(84, true);

    EXPECT_TRUE(document->m_UsingSpeakerStations);
    // Switched on by code 84 but counted under 77, because both codes lead to the same lists.
    EXPECT_EQ(RoleCount(*document, 77), 1);
    EXPECT_EQ(FrontCount(*document, 77), 1);
    EXPECT_EQ(BackCount(*document, 77), 1);
    ASSERT_EQ(document->m_InterconnectPatches.GetCount(), 1);
    EXPECT_EQ(document->m_InterconnectPatches.GetItem(0)->m_InterconnectType, 1);
    EXPECT_TRUE(document->GetRoleList(77)->GetItem(0)->IsDefault());
    EXPECT_TRUE(document->GetIOSettingsFrontList(77)->GetItem(0)->IsDefault());
    EXPECT_TRUE(document->GetIOSettingsBackList(77)->GetItem(0)->IsDefault());
    // Made for 77, so the back setting has the speaker station's ports.
    EXPECT_EQ(document->GetIOSettingsBackList(77)->GetItem(0)->GetDeviceType(), 77);
    EXPECT_EQ(document->GetIOSettingsBackList(77)->GetItem(0)->m_GPIs.size(), 4);

    // Switching off only drops the flag; the items stay. The next switch-on, by code 79, finds the
    // lists filled and leaves each count at 1.
    document->SetUsingDevice(77, false);
    EXPECT_FALSE(document->m_UsingSpeakerStations);
    EXPECT_EQ(RoleCount(*document, 77), 1);
    document->SetUsingDevice(79, true);
    EXPECT_EQ(RoleCount(*document, 77), 1);
    EXPECT_EQ(BackCount(*document, 77), 1);
    EXPECT_EQ(document->m_InterconnectPatches.GetCount(), 1);

    // Wall-mount stations get a back setting and no patch; other codes change nothing.
    document->SetUsingDevice(80, true);
    EXPECT_EQ(RoleCount(*document, 80), 1);
    EXPECT_EQ(FrontCount(*document, 80), 1);
    EXPECT_EQ(BackCount(*document, 80), 1);
    EXPECT_EQ(document->m_InterconnectPatches.GetCount(), 1);
    // Cleared first, because the switches above modified the document; after this only the two
    // calls below could set the flag.
    document->ClearModifiedFlag();
    document->SetUsingDevice(255, true);
    document->SetUsingDevice(12, true);
    EXPECT_FALSE(document->IsModified());
}

TEST_F(LifecycleTest, TwentyEditsWithinAThrottleSpanPostOneChange)
{
    SystemFile::Ptr document = new SystemFile();
    // Whatever the construction may have posted is let through and then forgotten, so that the
    // counts below belong to the edits alone.
    Settle();
    m_Recorder->received.clear();

    for (int i = 0; i < 20; ++i)
        document->SetModifiedFlag(true);

    // The wait ends with the first message. The Settle after it gives a second one time to arrive,
    // and only then does a count of 1 show that the twenty edits were merged.
    ASSERT_TRUE(WaitFor(SystemFileMessage_OnChange::TypeId));
    Settle();
    EXPECT_EQ(m_Recorder->Count(SystemFileMessage_OnChange::TypeId, document.get()), 1);
    EXPECT_EQ(m_Recorder->Count(SystemFileMessage_OnLoadOrNewFile::TypeId), 0);

    // A modification without notify marks the document but posts nothing.
    m_Recorder->received.clear();
    document->SetModifiedFlag(false);
    Settle();
    EXPECT_EQ(m_Recorder->Count(SystemFileMessage_OnChange::TypeId), 0);
}

TEST_F(LifecycleTest, ClearModifiedFlagPostsOnlyWhenSomethingWasModified)
{
    SystemFile::Ptr document = new SystemFile();
    Settle();
    // A precondition: had the construction modified the document, the clear below would rightly
    // post a change and the count of 0 would fail.
    ASSERT_FALSE(document->IsModified());
    m_Recorder->received.clear();

    document->ClearModifiedFlag();
    Settle();
    EXPECT_EQ(m_Recorder->Count(SystemFileMessage_OnChange::TypeId), 0);

    // The network settings have a flag of their own that does not show in IsModified.
    // ClearModifiedFlag resets it too, and its being set is enough for the clear to post a change.
    document->SetNetworkSettingsModifiedFlag();
    EXPECT_TRUE(document->IsNetworkSettingsModified());
    EXPECT_FALSE(document->IsModified());
    ASSERT_TRUE(WaitFor(SystemFileMessage_OnChange::TypeId));
    m_Recorder->received.clear();
    document->ClearModifiedFlag();
    EXPECT_FALSE(document->IsNetworkSettingsModified());
    ASSERT_TRUE(WaitFor(SystemFileMessage_OnChange::TypeId));
    Settle();
    EXPECT_EQ(m_Recorder->Count(SystemFileMessage_OnChange::TypeId), 1);
}

TEST_F(LifecycleTest, LoadOrNewNotificationIsTheApplicationsToTrigger)
{
    SystemFile::Ptr document = new SystemFile();
    Settle();
    EXPECT_EQ(m_Recorder->Count(SystemFileMessage_OnLoadOrNewFile::TypeId), 0);

    // Two triggers in a row are merged into one message, as edits are. The count asks for this
    // document, so the message must also name the right sender.
    document->TriggerLoadOrNewFileNotification();
    document->TriggerLoadOrNewFileNotification();
    ASSERT_TRUE(WaitFor(SystemFileMessage_OnLoadOrNewFile::TypeId));
    Settle();
    EXPECT_EQ(m_Recorder->Count(SystemFileMessage_OnLoadOrNewFile::TypeId, document.get()), 1);
}

TEST_F(LifecycleTest, PendingMessagesOfTwoDocumentsAreNotMerged)
{
    SystemFile::Ptr first = new SystemFile();
    SystemFile::Ptr second = new SystemFile();
    Settle();
    m_Recorder->received.clear();

    first->SetModifiedFlag(true);
    second->SetModifiedFlag(true);
    // Waits for two messages from any document. If pending messages were merged by type alone, the
    // second would never come and the wait would fail.
    ASSERT_TRUE(WaitFor(SystemFileMessage_OnChange::TypeId, nullptr, 2));
    EXPECT_EQ(m_Recorder->Count(SystemFileMessage_OnChange::TypeId, first.get()), 1);
    EXPECT_EQ(m_Recorder->Count(SystemFileMessage_OnChange::TypeId, second.get()), 1);
}

TEST_F(LifecycleTest, AModificationForgetsTheCurrentFile)
{
    Library().createDirectory();
    SystemFile::Ptr document = new SystemFile();
    // The argument true saves even when nothing was modified, which a fresh document may need to
    // get a current file at all.
    ASSERT_TRUE(document->SaveToJSONFileIfNeeded(true));
    ASSERT_NE(document->GetCurrentFile(), juce::File());

    // Adding an asset sets the modified flag, and that empties the current file until the next
    // save or load sets it again. Code that needs the path after an edit must have kept it
    // beforehand.
    document->AddNewAsset(DT_Channel);
    EXPECT_EQ(document->GetCurrentFile(), juce::File());
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(document->IsNativeModelUpToDate());
}

// The rule under test is that a list with items has a default after each modification. Here the
// default is lost by clearing the flag on the first role.
TEST_F(LifecycleTest, DeletingTheDefaultRoleHandsTheDefaultOn)
{
    SystemFile::Ptr document = new SystemFile();
    document->AddNewRole(78);
    document->AddNewRole(78);
    auto* roles = document->GetRoleList(78);
    ASSERT_EQ(roles->GetCount(), 2);
    // The modification of the addition applied the default rule.
    EXPECT_TRUE(roles->GetItem(0)->IsDefault());
    EXPECT_FALSE(roles->GetItem(1)->IsDefault());

    // A list without a default (a page cleared it) gets its first item as default at the next change.
    roles->GetItem(0)->SetDefault(false);
    // The rule runs inside SetModifiedFlag, even with false, where no change message is posted.
    document->SetModifiedFlag(false);
    EXPECT_TRUE(roles->GetItem(0)->IsDefault());
}

TEST_F(LifecycleTest, TeardownDetachesItemsThatOthersStillHold)
{
    // Declared outside the block so that these references outlive the document, whose own
    // reference ends with the block.
    KPartyline::Ptr kept;
    KRole::Ptr keptRole;
    {
        SystemFile::Ptr document = new SystemFile();
        document->AddNewAsset(DT_Channel);
        document->AddNewRole(78);
        kept = document->m_Partylines.GetItem(0);
        keptRole = document->GetRoleList(78)->GetItem(0);
        // Shows that the link to the document was set at first; without this, the null checks
        // below would prove nothing.
        ASSERT_EQ(kept->GetSystem(), document.get());
    }
    // Items point back to their document without keeping it alive. Teardown must reset that
    // pointer, or a holder of the item would follow it into freed memory.
    EXPECT_EQ(kept->GetSystem(), nullptr);
    EXPECT_EQ(keptRole->GetSystem(), nullptr);
    // Editing a detached item reaches no document.
    kept->SetInternalName(nullptr, "Other");
    keptRole->SetProgramSource("Program|1");
}

// Labels are found by index, so their order is part of what is checked. Indices 6 and 8 carry the
// same text, which means a label cannot be used to look up its option.
TEST_F(LifecycleTest, OptionLabels)
{
    EXPECT_STREQ(SystemFile::m_SpeakerStationOptionLabels[0], "Use Interface 1");
    EXPECT_STREQ(SystemFile::m_SpeakerStationOptionLabels[6], "Use Morvek Connect");
    EXPECT_STREQ(SystemFile::m_SpeakerStationOptionLabels[7], "Use Wireless App");
    EXPECT_STREQ(SystemFile::m_SpeakerStationOptionLabels[8], "Use Morvek Connect");
    EXPECT_STREQ(SystemFile::m_WallmountOptionLabels[1], "Use GP Outputs");
}
