// The sanity check of the native model: its exact lines and its repairs.
#include "tests/document/DocumentTestSupport.h"

#include "document/SystemFileSanityCheck.h"
#include "model/native/DM_IOSettingRear.h"

using namespace documenttest;

namespace
{
// Turns a dotted address into a KIP, so that the tests can pass plain literals to the model's
// constructors.
KIP Address(const char* text)
{
    KIP address;
    address.SetFromString(juce::String(text));
    return address;
}

// Expected word for word. Entries end in a newline except the last, but the repairs within an
// IOSetting or Interconnect entry follow one another without any separator. These two entries
// therefore count as one line each, which makes ten in total. Positions in brackets count from
// one: "GPIn (4)" is m_GPIs[3].
const char* const brokenFixtureReport =
    "Channel(PL low) DM_ChannelType_Partyline, wrong multicast address 239.153.255.255\n"
    "Channel(Group) DM_ChannelType_TalkToMultiplePartylines, is not TTA and has no PL, wrong multicast address "
    "239.30.0.1\n"
    "Channel(Speech) DM_ChannelType_PublicAddress, empty SDP\n"
    "Channel(Door) DM_ChannelType_ControlOutput, wrong type 0\n"
    "Channel(5) has wrong m_channelType 8\n"
    "PgmSrc(Sap) DM_ProgramSourceType_SAP, has empty stream name\n"
    "PgmSrc(Own) DM_ProgramSourceType_Korvane, has wrong multicast address 239.20.0.1\n"
    "KWLAN user(2), has empty password\n"
    "IOSetting(Rear) DM_IOSetting_SPST_Back"
    "GPIn (1) DM_GPIFunction_Sys_Call1PL with no partyline set -> converted to DM_GPIFunction_None"
    "GPIn (4) DM_GPIFunction_Sys_ControlOutput with no control set -> converted to DM_GPIFunction_None"
    "GPOut (1) DM_GPOFunction_ControlOutput with no control set -> converted to DM_GPOFunction_None\n"
    "Interconnect(Link) DM_Interconnect_Vantor"
    "In Channel (1) DM_InterconnectChannelType_Partyline with no PL set -> converted to DM_InterconnectChannelType_None"
    "GPIn (2) DM_InterconnectGPIFunction_Talk with no Partyline set -> converted to DM_InterconnectGPIFunction_None"
    "GPOut (1) DM_InterconnectGPOFunction_Call1PL with no Partyline set -> converted to "
    "DM_InterconnectGPOFunction_None";
} // namespace

// Adds nothing to DocumentTest. The first test goes through a file and SystemFile; the others
// build an EDM_ExtendedRLNSystem by hand and call SystemFileSanityCheck::verify directly, which
// reaches states a file cannot hold.
class SanityCheckTest : public DocumentTest
{
};

TEST_F(SanityCheckTest, BrokenFixtureGivesItsLinesOnLoadAndIsRepaired)
{
    SystemFile::Ptr document = new SystemFile();
    ASSERT_TRUE(document->LoadFromJSONFile(FixtureFolder().getChildFile("broken.rlns"), false));
    // No build or check is requested here: loading alone must already have filled the report.
    EXPECT_EQ(document->GetSanityCheckReport(), brokenFixtureReport);

    // The repaired functions reach the items, and the next build finds only what it cannot repair.
    auto back = document->GetIOSettingsBackList(77)->GetItem(0);
    EXPECT_EQ(back->m_GPIs[0]->m_Function, 0);
    // The report does not name the second input, so its function has to survive: a repair may
    // touch only the entries it reports.
    EXPECT_EQ(back->m_GPIs[1]->m_Function, 11);
    EXPECT_EQ(back->m_GPIs[3]->m_Function, 0);
    EXPECT_EQ(back->m_GPOs[0]->m_Function, 0);
    EXPECT_EQ(document->m_InterconnectPatches.GetItem(0)->m_InChannels[0]->m_ChannelType, 0);
    // The same control for channels: "In Channel (1)" was reset to 0, while its neighbour keeps
    // type 1.
    EXPECT_EQ(document->m_InterconnectPatches.GetItem(0)->m_InChannels[1]->m_ChannelType, 1);
}

TEST_F(SanityCheckTest, AddressBlocksPerKind)
{
    struct Case
    {
        DM_ChannelType type;
        const char* address;
        bool passes;
    };
    const Case cases[] = {
        { DM_CT_Partyline, "239.154.0.0", true },      { DM_CT_Partyline, "239.255.255.255", true },
        { DM_CT_Partyline, "239.153.255.255", false }, { DM_CT_Partyline, "238.200.0.1", false },
        { DM_CT_TalkToMultiple, "239.20.1.1", true },  { DM_CT_TalkToMultiple, "239.29.1.1", true },
        { DM_CT_TalkToMultiple, "239.30.1.1", false }, { DM_CT_PublicAddress, "239.30.0.0", true },
        { DM_CT_PublicAddress, "239.61.9.9", true },   { DM_CT_PublicAddress, "239.62.0.0", false },
        { DM_CT_PublicAddress, "0.0.0.0", false },
    };
    for (const auto& c : cases)
    {
        // A fresh model for each case, so that the report can only speak of this one channel.
        EDM_ExtendedRLNSystem model;
        switch (c.type)
        {
            case DM_CT_Partyline:
                model.channels.push_back(std::make_unique<DM_Partyline>("X", Address(c.address)));
                break;
            case DM_CT_TalkToMultiple:
            {
                auto group = std::make_unique<DM_TalkToMultiplePartylines>("X", Address(c.address));
                // Without this the group would be reported for having no partylines, and the
                // passing addresses would fail the test.
                group->talkToAll = true;
                model.channels.push_back(std::move(group));
                break;
            }
            default:
                // The SDP only has to be non-empty, as an empty one gets a complaint of its own.
                model.channels.push_back(std::make_unique<DM_PublicAddress>("X", "v=0", Address(c.address)));
                break;
        }
        const auto report = SystemFileSanityCheck::verify(model);
        EXPECT_EQ(report.isEmpty(), c.passes) << c.address << ": " << report;
        if (! c.passes)
        {
            // Only the end is compared, because the start of the line names the channel kind and
            // differs between cases.
            EXPECT_TRUE(report.endsWith(", wrong multicast address " + juce::String(c.address))) << report;
        }
    }

    EDM_ExtendedRLNSystem model;
    model.programSources.push_back(std::make_unique<DM_KorvaneDeviceProgramSource>("Own", Address("239.19.0.1")));
    EXPECT_EQ(SystemFileSanityCheck::verify(model), "");
}

TEST_F(SanityCheckTest, NullReferencesThatNoFileCanHold)
{
    EDM_ExtendedRLNSystem model;
    auto group = std::make_unique<DM_TalkToMultiplePartylines>("Group", Address("239.20.0.1"));
    group->talkToAll = false;
    // Two entries, so the group does not count as having no partylines; each null one is reported
    // separately, which is why the text appears twice.
    group->partylines = { nullptr, nullptr };
    model.channels.push_back(std::move(group));
    auto role = DM_Role::create(DM_DK_KWLAN, "App");
    // The cast relies on DM_DK_KWLAN making a DM_Role_KWLAN; change the kind and the cast
    // together.
    static_cast<DM_Role_KWLAN*>(role.get())->users = { nullptr };
    model.roles.push_back(std::move(role));
    // This role and the control output below are valid and must add no line. The output has type
    // 2, unlike the fixture's "Door" with type 0.
    model.roles.push_back(DM_Role::create(DM_DK_BP, "Fine"));
    auto output = std::make_unique<DM_ControlOutput>("Lamp", 2);
    model.channels.push_back(std::move(output));

    EXPECT_EQ(
        SystemFileSanityCheck::verify(model),
        "Channel(Group) DM_ChannelType_TalkToMultiplePartylines, null Partyline reference, null Partyline reference\n"
        "Role(App) DM_Role_KWLAN, null KWLAN User reference");
}

TEST_F(SanityCheckTest, WirelessUsersOnlyWithStrictManagementAndRepairsOnlyOnce)
{
    EDM_ExtendedRLNSystem model;
    // A default user has neither name nor password. It stays in the model throughout, so only the
    // settings changed below decide whether it is reported.
    model.KWLANConfig.users.push_back(std::make_unique<DM_KWLANUser>());
    auto back = std::make_unique<DM_IOSetting_WMBP_Back>("Wall");
    // Index 1 is reported as "GPIn (2)". Neither this function nor the output's has the partyline
    // or control it needs.
    back->gpis[1].function = 11;
    back->gpo.function = 7;
    model.IOSettings.push_back(std::move(back));

    const auto wallLine =
        juce::String("IOSetting(Wall) DM_IOSetting_WMBP_Back")
        + "GPIn (2) DM_GPIFunction_Sys_Call1PL with no partyline set -> converted to DM_GPIFunction_None"
        + "GPOut (1) DM_GPOFunction_ControlOutput with no control set -> converted to DM_GPOFunction_None";
    // verify changes the model it is given: the first call reports both functions and sets them to
    // None, so the second finds nothing. Swapping or dropping a call changes what the later ones
    // see.
    EXPECT_EQ(SystemFileSanityCheck::verify(model), wallLine);
    EXPECT_EQ(SystemFileSanityCheck::verify(model), "");

    // Using KWLAN is not enough to have users checked; the report appears only once management is
    // strict as well. Both complaints about a user share one line.
    model.KWLANConfig.usingKWLAN = true;
    EXPECT_EQ(SystemFileSanityCheck::verify(model), "");
    model.KWLANConfig.userManagement = DM_KUM_Strict;
    EXPECT_EQ(SystemFileSanityCheck::verify(model), "KWLAN user(1), has empty name, has empty password");
}
