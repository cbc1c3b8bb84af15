/*
 * Checks interconnect patches: how their four line arrays are built, searched, renamed, compared,
 * read from native entries and used to enable list entries. A line stores a type or function
 * number plus a target name, and the number decides which kind of item the name refers to. Usage
 * search, deletion and rename all have to respect that pair, so several tests plant a matching
 * name under a number that must not react. The fixture adds its patch to a document first, so
 * tests that count modifications save the count before acting.
 */
#include "tests/model/config/ConfigTestSupport.h"

#include "model/native/DM_Interconnect.h"

using configtest::Entries;
using configtest::Entry;
using configtest::RecordingDocument;

namespace
{
// Gives every test a fresh Vantor patch that already belongs to a document; its name contains a
// bar to show the display form in usage lines.
struct Patches : public ::testing::Test
{
    void SetUp() override
    {
        patch = new KInterconnectPatch(0, &document, KInterconnectPatch::TypeVantor, "Connect|Patch");
        document.patches.Add(patch.get());
    }

    juce::StringArray usagesOf(int type, const juce::String& name)
    {
        // A new array per call keeps the lines of an earlier query out of the result.
        juce::StringArray usages;
        patch->FindUsage(type, name, usages);
        return usages;
    }

    // Declared before the patch, so it is destroyed after the fixture's reference to the patch is
    // released.
    RecordingDocument document;
    KInterconnectPatch::Ptr patch;
};
} // namespace

TEST_F(Patches, ArraysByTypeAndDocument)
{
    EXPECT_EQ(patch->GetItemType(), (int) DT_VantorInterconnectPatch);
    EXPECT_EQ(patch->m_DeviceType, 77);
    EXPECT_EQ(patch->m_InChannels.size(), 6);
    EXPECT_EQ(patch->m_OutChannels.size(), 6);
    EXPECT_EQ(patch->m_GPIns.size(), 6);
    EXPECT_EQ(patch->m_GPOuts.size(), 6);
    // The index stored in an input line equals its array position, counted from 0.
    for (int n = 0; n < 6; ++n)
    {
        const auto* in = patch->m_InChannels[n].get();
        EXPECT_EQ(in->m_Index, n);
        EXPECT_EQ(in->m_ChannelType, 0);
        EXPECT_EQ(in->m_VOXReleaseTime, 500);
        EXPECT_EQ(in->m_VOXThreshold, -63);
        EXPECT_EQ(patch->m_OutChannels[n]->m_BuzzerFader, -63);
        EXPECT_TRUE(patch->m_GPIns[n]->m_ActiveState);
    }

    KInterconnectPatch oltrix(1, &document, KInterconnectPatch::TypeOltrix, "O");
    EXPECT_EQ(oltrix.GetItemType(), (int) DT_OltrixInterconnectPatch);
    EXPECT_EQ(oltrix.m_GPOuts.size(), 6);

    // An unknown type or a missing document leaves all four arrays empty, so code that walks the
    // lines must not assume six.
    KInterconnectPatch unknown(2, &document, 5, "U");
    KInterconnectPatch detached(3, nullptr, KInterconnectPatch::TypeVantor, "D");
    for (auto* empty : { &unknown, &detached })
        EXPECT_EQ(empty->m_InChannels.size() + empty->m_OutChannels.size() + empty->m_GPIns.size()
                      + empty->m_GPOuts.size(),
                  0);
    EXPECT_EQ(unknown.GetItemType(), (int) DT_None);
    EXPECT_EQ(unknown.m_DeviceType, 0);
}

TEST_F(Patches, UsageLines)
{
    // Type 1 makes the name a channel; further down type 4 makes it a program source, and type 3
    // on an output line names a public address.
    patch->m_InChannels[2]->m_ChannelType = 1;
    patch->m_InChannels[2]->m_ChannelName = "Channel|1";
    patch->m_GPIns[0]->m_Function = 5; // "tlk"
    patch->m_GPIns[0]->m_Target = "Channel|1";
    patch->m_GPIns[1]->m_Function = 2; // "ss" names nothing
    patch->m_GPIns[1]->m_Target = "Channel|1";
    patch->m_OutChannels[4]->m_ChannelType = 3;
    patch->m_OutChannels[4]->m_PublicAddressName = "PA 1";
    patch->m_GPOuts[5]->m_Function = 1;
    patch->m_GPOuts[5]->m_Target = "Door";
    patch->m_InChannels[0]->m_ChannelType = 4;
    patch->m_InChannels[0]->m_ChannelName = "Program|1";

    struct Case
    {
        int type;
        const char* name;
        juce::StringArray lines;
    };
    const Case cases[] = {
        { DT_Channel,
          "Channel|1",
          { "Morvek Connect Patch 'Connect Patch', Vantor To Korvane #3",
            "Morvek Connect Patch 'Connect Patch', To GPIn #1" } },
        { DT_PublicAddress, "PA 1", { "Morvek Connect Patch 'Connect Patch', Korvane to Vantor #5" } },
        { DT_Control, "Door", { "Morvek Connect Patch 'Connect Patch', From GPOut #6" } },
        { DT_ProgramInput, "Program|1", { "Morvek Connect Patch 'Connect Patch', Vantor To Korvane #1" } },
        { DT_None, "Channel|1", {} },
        { DT_ProgramInput, "Channel|1", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(usagesOf(c.type, c.name), c.lines) << c.type << " " << c.name;
}

TEST_F(Patches, DeletionAndRename)
{
    patch->m_OutChannels[1]->m_ChannelType = 3;
    patch->m_OutChannels[1]->m_PublicAddressName = "PA 1";
    patch->m_GPOuts[3]->m_Function = 1;
    patch->m_GPOuts[3]->m_Target = "Door";
    patch->m_GPIns[2]->m_Function = 2; // "ss": never loses its target
    patch->m_GPIns[2]->m_Target = "Door";
    patch->m_InChannels[5]->m_ChannelType = 1;
    patch->m_InChannels[5]->m_ChannelName = "A";

    // Saved after the setup so that the sums below count just the calls that follow.
    const int before = document.modifiedCount;
    patch->AssetDeleted(DT_PublicAddress, "PA 1");
    patch->AssetDeleted(DT_Control, "Door");
    patch->AssetDeleted(DT_None, "Door");
    // Losing its target puts the line back to type 0 and clears the name, so no dangling reference
    // stays behind.
    EXPECT_EQ(patch->m_OutChannels[1]->m_ChannelType, 0);
    EXPECT_TRUE(patch->m_OutChannels[1]->m_PublicAddressName.isEmpty());
    EXPECT_EQ(patch->m_GPOuts[3]->m_Function, 0);
    EXPECT_EQ(patch->m_GPIns[2]->m_Function, 2);
    EXPECT_EQ(patch->m_GPIns[2]->m_Target, "Door");
    // Two lines lost their target and each marked the document once; the DT_None call and the "ss"
    // line added nothing.
    EXPECT_EQ(document.modifiedCount, before + 2);

    patch->ChangeInternalName(DT_Channel, "A", "B");
    // The line now holds "B", but its type is channel, so a program source rename must pass it by.
    // That leaves one more mark, three in total.
    patch->ChangeInternalName(DT_ProgramInput, "B", "C");
    EXPECT_EQ(patch->m_InChannels[5]->m_ChannelName, "B");
    EXPECT_EQ(document.modifiedCount, before + 3);
}

TEST_F(Patches, HashAndComparison)
{
    KInterconnectPatch other(0, &document, KInterconnectPatch::TypeVantor, "Connect|Patch");
    EXPECT_EQ(patch->GetHash(), other.GetHash());
    // The volume changes the hash but not the comparison, so an equal comparison does not mean
    // that nothing was edited.
    other.m_InChannels[0]->m_Volume = 3;
    EXPECT_TRUE(patch->Compare(&other));
    EXPECT_NE(patch->GetHash(), other.GetHash());

    // Only an Oltrix patch hashes its patch id.
    const auto vantorHash = patch->GetHash();
    patch->m_PatchId = 9;
    EXPECT_EQ(patch->GetHash(), vantorHash);
    KInterconnectPatch oltrix1(0, &document, KInterconnectPatch::TypeOltrix, "O"),
        oltrix2(0, &document, KInterconnectPatch::TypeOltrix, "O");
    oltrix2.m_PatchId = 9;
    EXPECT_NE(oltrix1.GetHash(), oltrix2.GetHash());
    EXPECT_FALSE(oltrix1.Compare(patch.get()));
}

TEST_F(Patches, ReadFromNativeEntries)
{
    // The native lists own their entries, and the line records below hold raw pointers into them,
    // so the lists must outlive those records.
    DM_ChannelList channels;
    channels.push_back(std::make_unique<DM_Partyline>("Channel|1"));
    channels.push_back(std::make_unique<DM_PublicAddress>("PA 1"));
    DM_ProgramSourceList sources;
    sources.push_back(std::make_unique<DM_SAPProgramSource>("Program|1"));

    DM_Interconnect_InChannel in;
    // The type selects which pointer supplies the name; for a program line that is programSource.
    in.type = DM_ICT_Program;
    in.programSource = sources[0].get();
    in.channel = channels[0].get(); // not read for a program line
    in.quiet = true;
    in.VOXthreshold = -40;
    auto line = KInterconnectPatch_ExtToKChannel::From_DM_Interconnect_InChannel(&document, 3, in);
    EXPECT_EQ(line->m_Index, 3);
    EXPECT_EQ(line->m_ChannelName, "Program|1");
    EXPECT_TRUE(line->m_QuietMode);
    EXPECT_EQ(line->m_VOXThreshold, -40);

    DM_Interconnect_OutChannel out;
    // An analog line takes its id and leaves the name empty, although a channel is set as well.
    out.type = DM_ICT_Analog;
    out.id = 2;
    out.channel = channels[1].get();
    auto outLine = KInterconnectPatch_KToExtChannel::From_DM_Interconnect_OutChannel(&document, 0, out);
    EXPECT_EQ(outLine->m_AnalogInputId, 2);
    EXPECT_TRUE(outLine->m_PublicAddressName.isEmpty());

    DM_Interconnect_GPOut gpOut;
    // With this function the target name comes from the channel pointer.
    gpOut.function = 5;
    gpOut.channel = channels[0].get();
    gpOut.activeState = false;
    auto entry = KInterconnectPatch_GPOut::From_DM_Interconnect_GPOut(&document, 1, gpOut);
    EXPECT_EQ(entry->m_Target, "Channel|1");
    EXPECT_FALSE(entry->m_ActiveState);
}

TEST_F(Patches, AudioListEnablement)
{
    patch->m_InChannels[0]->m_ChannelType = 2;
    patch->m_InChannels[0]->m_AnalogInputId = 2;
    patch->m_InChannels[1]->m_ChannelType = 1;
    patch->m_InChannels[1]->m_ChannelName = "Channel|1";
    patch->m_OutChannels[0]->m_ChannelType = 3;
    patch->m_OutChannels[0]->m_PublicAddressName = "PA 1";

    // The patch knows its targets by name alone, so these separate objects without a document
    // still match. The references keep them alive while the entries point to them.
    KPartyline::Ptr partyline = new KPartyline(nullptr, "Channel|1");
    KPublicAddress::Ptr address = new KPublicAddress(nullptr, "PA 1");
    Entries entries;
    auto* analogGroup = entries.add(new Entry(-1, nullptr));
    auto* analog2 = analogGroup->children.add(new Entry(30002, nullptr));
    auto* analog1 = analogGroup->children.add(new Entry(30001, nullptr));
    auto* partylineEntry = entries.add(new Entry(1, partyline.get()));
    auto* addressEntry = entries.add(new Entry(2, address.get()));

    patch->DisableUsedDLAudioFromExt(0, &entries);
    EXPECT_FALSE(analog2->enabled);
    EXPECT_TRUE(analog1->enabled);
    EXPECT_FALSE(partylineEntry->enabled);
    EXPECT_TRUE(addressEntry->enabled);
    EXPECT_TRUE(analogGroup->enabled);

    patch->DisableUsedDLAudioToExt(0, &entries);
    EXPECT_TRUE(analog2->enabled);
    EXPECT_TRUE(partylineEntry->enabled);
    EXPECT_FALSE(addressEntry->enabled);

    // A position without a line changes nothing.
    patch->DisableUsedDLAudioFromExt(6, &entries);
    // Valid positions are 0 to 5. Had position 6 been processed, the address would be enabled
    // again, as it was after the first call.
    EXPECT_FALSE(addressEntry->enabled);

    patch->UpdateItemsEnablementForFunction_VantorToKorvane_Audio(1, &entries);
    EXPECT_FALSE(partylineEntry->enabled);
    EXPECT_TRUE(addressEntry->enabled);
    EXPECT_TRUE(analog2->enabled); // no referred item: kept

    patch->m_GPIns[4]->m_Function = 6;
    patch->m_GPIns[4]->m_Target = "PA 1";
    // The argument is a function number, not a position: input 4 has function 6 and targets "PA
    // 1", so that entry is disabled.
    patch->UpdateItemsEnablementForFunction_KToExt_GPI(6, &entries);
    EXPECT_FALSE(addressEntry->enabled);
    EXPECT_TRUE(partylineEntry->enabled);
    // No output has function 5, so nothing counts as used and the address is enabled again.
    patch->UpdateItemsEnablementForFunction_ExtToK_GPO(5, &entries);
    EXPECT_TRUE(addressEntry->enabled);
}
