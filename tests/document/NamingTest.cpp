// Adding assets within their limits, free names, and the name test of the rename editors.
#include "tests/document/DocumentTestSupport.h"

using namespace documenttest;

// Adds assets, roles, settings and patches through the document's own methods and checks the name
// each call returns, which is empty when nothing was added. Boxes the document wants to show are
// collected in m_Asker, where the tests count and read them. Each test starts with a new document,
// but within a test the lists fill up and names stay taken, so the order of the calls decides
// which name comes next.
class NamingTest : public DocumentTest
{
protected:
    // Created after the DocumentTest base has been constructed and released before it is
    // destroyed, so the base's services are there for the whole time.
    SystemFile::Ptr m_Document { new SystemFile() };
};

TEST_F(NamingTest, FirstNamesLimitsAndLimitBoxesPerAssetKind)
{
    struct Case
    {
        int dataType;
        int limit;
        const char* firstName;
        const char* secondName;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        { DT_Channel, 32, "Channel|1", "Channel|2", "Asset limit reached",
          "The System is designed to support up to 32 Channels." },
        { DT_ProgramInput, 4, "Program|1", "Program|2", "Asset limit reached",
          "The System is designed to support up to 4 Program Inputs." },
        { DT_PublicAddress, 4, "PA 1", "PA 2", "Asset limit reached",
          "The System is designed to support up to 4 Public Addresses." },
        { DT_Control, 32, "Control|1", "Control|2", "Asset limit reached",
          "The System is designed to support up to 32 Controls." },
        { DT_TTMGroup, 2, "TTM 1", "TTM 2", "Asset limit reached",
          "The System is designed to support up to 2 Talk To Many." },
        { DT_WirelessUser, 32, "User 1", "User 2", "KWLAN User limit reached",
          "The System is designed to support up to 32 Users." },
    };

    // All kinds fill the same document one after the other, which also shows that a full list of
    // one kind does not count against the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dataType);
        m_Asker.boxes.clear();
        EXPECT_EQ(m_Document->AddNewAsset(c.dataType), c.firstName);
        EXPECT_EQ(m_Document->AddNewAsset(c.dataType), c.secondName);
        // Two assets exist already, so the loop adds the rest up to the limit. For the limit of 2
        // it does not run at all, and the next addition is the refused one.
        for (int i = 2; i < c.limit; ++i)
            EXPECT_TRUE(m_Document->AddNewAsset(c.dataType).isNotEmpty());
        // Reaching the limit is silent; the box comes with the first addition beyond it.
        EXPECT_TRUE(m_Asker.boxes.empty());

        EXPECT_EQ(m_Document->AddNewAsset(c.dataType), "");
        ASSERT_EQ(m_Asker.boxes.size(), 1u);
        EXPECT_EQ(m_Asker.boxes[0].icon, QuestionAsker::IconInformation);
        EXPECT_EQ(m_Asker.boxes[0].title, c.title);
        EXPECT_EQ(m_Asker.boxes[0].text, c.text);
        EXPECT_EQ(m_Asker.boxes[0].first, "");
    }

    // Kinds that are no assets add nothing and ask nothing.
    m_Asker.boxes.clear();
    for (int dataType : { 5, 15, 24, 28, 37, 39, -1 })
        EXPECT_EQ(m_Document->AddNewAsset(dataType), "");
    EXPECT_TRUE(m_Asker.boxes.empty());
}

TEST_F(NamingTest, ALoadedListBeyondItsLimitRefusesFurtherAdditions)
{
    // Adding to the list directly bypasses the limit, as it leaves three groups where two are
    // allowed. A check for a count equal to the limit would let a fourth in.
    for (int i = 0; i < 3; ++i)
        m_Document->m_TTMGroups.Add(new KTTMGroup(m_Document.get(), "Group " + juce::String(i)));
    EXPECT_EQ(m_Document->AddNewAsset(DT_TTMGroup), "");
    EXPECT_EQ(m_Asker.boxes.size(), 1u);
    EXPECT_EQ(m_Document->m_TTMGroups.GetCount(), 3);
}

TEST_F(NamingTest, FreedNamesAreReusedAndNumberingSkipsTakenNames)
{
    m_Document->AddNewAsset(DT_Channel);
    m_Document->AddNewAsset(DT_Channel);
    // "Channel|1" goes and "Channel|2" stays, so the next name is the lowest free number and not
    // the list's count plus one.
    m_Document->DeleteDataListItem(m_Document->m_Partylines.GetItem(0), true);
    EXPECT_EQ(m_Document->AddNewAsset(DT_Channel), "Channel|1");

    // A user's name with a blank instead of the bar does not take "Channel|3".
    m_Document->m_Partylines.Add(new KPartyline(m_Document.get(), "Channel 3"));
    // The test is one-sided: asking for "Channel 3" would match a "Channel|3" by its display name,
    // but asking for "Channel|3" does not match a plain "Channel 3".
    EXPECT_FALSE(m_Document->AssetNameExists(DT_Channel, "Channel|3"));
    EXPECT_EQ(m_Document->AddNewAsset(DT_Channel), "Channel|3");
}

TEST_F(NamingTest, NameTestComparesInternalAndDisplayNamesExactly)
{
    m_Document->AddNewAsset(DT_Channel); // Channel|1
    m_Document->AddNewRole(78);          // BP Role
    m_Document->AddNewInterconnectPatch(2);

    struct Case
    {
        int dataType;
        const char* name;
        bool exists;
    };
    // The last names in the table were never added here: a new document already holds its three
    // fixed channels. Roles are looked up per device type, so the beltpack role's name is free for
    // a wallmount role.
    const Case cases[] = {
        { DT_Channel, "Channel|1", true },
        { DT_Channel, "Channel 1", true },  // the display name
        { DT_Channel, "channel 1", false }, // letter case counts
        { DT_Channel, "Channel  1", false },
        { DT_PublicAddress, "Channel 1", false },
        { DT_BeltpackRole, "BP Role", true },
        { DT_WallmountRole, "BP Role", false },
        { DT_VantorInterconnectPatch, "Connect Patch", true }, // patches share names across types
        { DT_OltrixInterconnectPatch, "Connect Patch", true },
        { DT_MicKill, "Mic Kill", true },
        { DT_SystemSilent, "System Silent", true },
        { DT_SystemMute, "System|Mute", true },
        { DT_AnalogOutput, "Channel|1", false },
        { 40, "Channel|1", false },
    };
    // The row's type and name are streamed into the failure message, since the loop has no trace
    // of its own.
    for (const auto& c : cases)
        EXPECT_EQ(m_Document->AssetNameExists(c.dataType, c.name), c.exists) << c.dataType << " " << c.name;
}

TEST_F(NamingTest, PerDeviceTypeNames)
{
    // The first name carries no number and the second gets 2, unlike channels, which start at 1.
    // Types 77, 84 and 79 share a list and therefore count on together.
    EXPECT_EQ(m_Document->AddNewRole(77), "SPST Role");
    EXPECT_EQ(m_Document->AddNewRole(84), "SPST Role 2"); // one numbering for the shared list
    EXPECT_EQ(m_Document->AddNewRole(79), "SPST Role 3");
    EXPECT_EQ(m_Document->AddNewRole(255), "APP Role");
    EXPECT_EQ(m_Document->AddNewIOSettingsFront(78), "BP IO Setting");
    EXPECT_EQ(m_Document->AddNewIOSettingsFront(78), "BP IO Setting 2");
    EXPECT_EQ(m_Document->AddNewIOSettingsFront(80), "DWM F IO Setting");
    EXPECT_EQ(m_Document->AddNewIOSettingsFront(80), "DWM F IO Setting 2");
    EXPECT_EQ(m_Document->AddNewIOSettingsFront(77), "SPST F IO Setting");
    EXPECT_EQ(m_Document->AddNewIOSettingsFront(255), "APP IO Setting");
    EXPECT_EQ(m_Document->AddNewIOSettingsBack(77), "SPST B IO Setting");
    EXPECT_EQ(m_Document->AddNewIOSettingsBack(80), "DWM B IO Setting");

    // No back list for beltpacks or the wireless app, no list at all for an unknown type.
    EXPECT_EQ(m_Document->AddNewIOSettingsBack(78), "");
    EXPECT_EQ(m_Document->AddNewIOSettingsBack(255), "");
    EXPECT_EQ(m_Document->AddNewRole(8), "");
    // The name finder still answers for an unknown type, although AddNewRole has no list to put
    // such a role into.
    EXPECT_EQ(m_Document->_FindNewDeviceRoleName(8), "? Role");

    EXPECT_EQ(m_Document->AddNewInterconnectPatch(1), "Connect Patch");
    EXPECT_EQ(m_Document->AddNewInterconnectPatch(2), "Connect Patch 2");
    // The index is the patch's position counted from 0, so the second patch has 1.
    EXPECT_EQ(m_Document->m_InterconnectPatches.GetItem(1)->m_Index, 1);
    EXPECT_EQ(m_Document->m_InterconnectPatches.GetItem(1)->GetItemType(), DT_OltrixInterconnectPatch);

    // The device-type names count only exact internal names: a display-name twin does not take the base.
    m_Document->GetRoleList(80)->Add(new KRole(m_Document.get(), 80, "DWM|Role"));
    EXPECT_EQ(m_Document->AddNewRole(80), "DWM Role");
    EXPECT_TRUE(m_Document->ContainsRole(80, "DWM Role"));
    EXPECT_FALSE(m_Document->ContainsRole(78, "DWM Role"));
}

TEST_F(NamingTest, ANewWirelessUserJoinsTheDefaultWirelessRoleAndFrontSetting)
{
    m_Document->SetSpeakerStationOption(SystemFile::UseWirelessApp, true);
    m_Document->AddNewRole(255);
    auto* roles = m_Document->GetRoleList(255);
    auto* fronts = m_Document->GetIOSettingsFrontList(255);
    // One role was added but two are there: the wireless list already held its default role before
    // the call.
    ASSERT_EQ(roles->GetCount(), 2);
    ASSERT_TRUE(roles->GetItem(0)->IsDefault());

    // The front setting lists the name already: it is not listed twice.
    fronts->GetItem(0)->m_KWLANUsers.add("User 1");
    // The new user's name is known beforehand, so the entry placed above collides with it. The
    // role gets the name, and the front setting keeps a single entry.
    EXPECT_EQ(m_Document->AddNewAsset(DT_WirelessUser), "User 1");
    EXPECT_EQ(roles->GetItem(0)->m_KWLANUsers, juce::StringArray { "User 1" });
    EXPECT_TRUE(roles->GetItem(1)->m_KWLANUsers.isEmpty());
    EXPECT_EQ(fronts->GetItem(0)->m_KWLANUsers, juce::StringArray { "User 1" });

    EXPECT_EQ(m_Document->AddNewAsset(DT_WirelessUser), "User 2");
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(fronts->GetItem(0)->m_KWLANUsers, (juce::StringArray { "User 1", "User 2" }));
}
