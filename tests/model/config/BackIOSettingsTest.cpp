/*
 * Checks how KIOSettingsBack builds its inputs, outputs, GPIs, GPOs and interfaces from a device
 * type, and how these parts reach usage lists, hashes, native records and XML. The tests set the
 * parts' public fields directly. A part's m_Function decides which of its other fields count, so
 * the two are set together. Assets are held as plain names, which are looked up by name and kind
 * among the document's native objects when a record is created. The document's option flags and
 * its modifiedCount are the other state that settings and tests share.
 */
#include "tests/model/config/ConfigTestSupport.h"

#include "model/native/DM_IOSettingRear.h"

using configtest::compact;
using configtest::Entries;
using configtest::Entry;
using configtest::RecordingDocument;
using configtest::ScriptedAsker;
using configtest::written;

namespace
{
// Gives each test a fresh document with five native channels, two program sources and two
// settings: a speaker station with all kinds of parts, and a wall-mount with GPIs and one GPO
// only.
struct BackSettings : public ::testing::Test
{
    void SetUp() override
    {
        // Comes before the first native object is created, so that nothing it resets carries over
        // from an earlier test.
        configtest::resetNativeCounters();
        auto& channels = document.nativeChannels;
        // One or two of each kind, because a name alone is not enough: "PA 1" must be refused
        // where a partyline is wanted. The order matters too, since PartsReadFromNative takes "A"
        // and "B" by index 0 and 1.
        channels.push_back(std::make_unique<DM_Partyline>("A"));
        channels.push_back(std::make_unique<DM_Partyline>("B"));
        channels.push_back(std::make_unique<DM_PublicAddress>("PA 1"));
        channels.push_back(std::make_unique<DM_TalkToMultiplePartylines>("TTM 1"));
        channels.push_back(std::make_unique<DM_ControlOutput>("Door", 1));
        // "Own" is a device's own source and "Feed" is not. An analog input accepts only the first
        // sort, while analog outputs and interfaces also take the second.
        document.nativeSources.push_back(std::make_unique<DM_KorvaneDeviceProgramSource>("Own"));
        document.nativeSources.push_back(std::make_unique<DM_SAPProgramSource>("Feed"));

        station = new KIOSettingsBack(&document, DeviceType_SpeakerStation, "SPST|Rear");
        document.backSpst.Add(station.get());
        wall = new KIOSettingsBack(&document, DeviceType_Wallmount, "DWM Rear");
        document.backWall.Add(wall.get());
    }

    // FindUsage reports through a list passed to it; starting from an empty one makes the result
    // comparable with a complete expected list.
    juce::StringArray usagesOf(KIOSettingsBack& setting, int type, const juce::String& name)
    {
        juce::StringArray usages;
        setting.FindUsage(type, name, usages);
        return usages;
    }

    // The options are switched through references, so the document itself changes. They are read
    // when a native record is created and must be set before that.
    void setAllOptions(bool on)
    {
        for (auto& option : document.options)
            option = on;
    }

    // Declared ahead of the settings, and therefore destroyed after them: they are constructed
    // with its address.
    RecordingDocument document;
    KIOSettingsBack::Ptr station, wall;
};

// Bundles the five sizes so that one comparison covers them and a mismatch shows the whole set.
struct PartCounts
{
    int analogInputs, analogOutputs, gpis, gpos, interfaces;
    bool operator==(const PartCounts& other) const
    {
        return analogInputs == other.analogInputs && analogOutputs == other.analogOutputs && gpis == other.gpis
               && gpos == other.gpos && interfaces == other.interfaces;
    }
};

// Lets GoogleTest print the counts, such as 2/2/4/4/2, in place of raw bytes. It has to stay in
// the namespace of PartCounts, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const PartCounts& c)
{
    return out << c.analogInputs << "/" << c.analogOutputs << "/" << c.gpis << "/" << c.gpos << "/" << c.interfaces;
}
} // namespace

TEST_F(BackSettings, PartsByDeviceType)
{
    struct Case
    {
        int deviceType, dataType;
        PartCounts parts;
        bool twoFlagMode;
    };
    // Types 77 and 79 get the full set of parts, and 80 gets two GPIs and one GPO. Type 84 shares
    // item type 14 with the first two but has no parts. 78 and 255 fall to item type 24 and have
    // none either.
    const Case cases[] = {
        { 77, 14, { 2, 2, 4, 4, 2 }, false }, { 79, 14, { 2, 2, 4, 4, 2 }, false },
        { 80, 13, { 0, 0, 2, 1, 0 }, true },  { 84, 14, { 0, 0, 0, 0, 0 }, false },
        { 78, 24, { 0, 0, 0, 0, 0 }, false }, { 255, 24, { 0, 0, 0, 0, 0 }, false },
    };
    for (const auto& c : cases)
    {
        KIOSettingsBack setting(&document, c.deviceType, "S");
        EXPECT_EQ(setting.GetItemType(), c.dataType) << c.deviceType;
        const PartCounts parts { setting.m_AnalogInputs.size(), setting.m_AnalogOutputs.size(), setting.m_GPIs.size(),
                                 setting.m_GPOs.size(), setting.m_Interfaces.size() };
        EXPECT_EQ(parts, c.parts) << c.deviceType;
        // Passes without a check for types that have no GPOs; the counts above make sure that 77,
        // 79 and 80 do have some.
        for (auto* gpo : setting.m_GPOs)
            EXPECT_EQ(gpo->m_TwoFlagMode, c.twoFlagMode);
        for (int i = 0; i < setting.m_GPIs.size(); ++i)
            EXPECT_EQ(setting.m_GPIs[i]->m_Index, i);
    }

    const auto* input = station->m_AnalogInputs[1].get();
    EXPECT_EQ(input->m_VOXReleaseTime, 500);
    EXPECT_EQ(input->m_VOXThreshold, -64);
    const auto* output = station->m_AnalogOutputs[0].get();
    EXPECT_EQ(output->m_ProgramFader, -12.0f);
    EXPECT_EQ(output->m_IFBDim, -12.0f);
    // Both flags exist although this GPO is not in two-flag mode, so code can set either index in
    // every GPO.
    EXPECT_EQ(station->m_GPOs[0]->m_ChannelFlags, juce::Array<bool>({ false, false }));
}

TEST_F(BackSettings, UsageLines)
{
    // The fields below mix real uses with names that must be ignored. A name counts only if the
    // part's function makes use of it, so output 2 and GPI 4 must not appear in any list.
    station->m_AnalogInputs[1]->m_ProgramSource = "Own";
    station->m_Interfaces[0]->m_ProgramSource = "Own";
    station->m_Interfaces[1]->m_Partylines = { "A" };
    station->m_AnalogOutputs[0]->m_Function = KAnalogOutput::FunctionTTM;
    station->m_AnalogOutputs[0]->m_Channel = "TTM 1";
    station->m_AnalogOutputs[0]->m_ProgramSource = "Own";
    station->m_AnalogOutputs[1]->m_Function = KAnalogOutput::FunctionExtSpeaker; // names nothing
    station->m_AnalogOutputs[1]->m_ProgramSource = "Own";
    station->m_GPIs[2]->m_Function = KGPI::FunctionControlOutput;
    station->m_GPIs[2]->m_Channel = "Door";
    station->m_GPIs[3]->m_Function = KGPI::FunctionTalk; // a key: names no asset
    station->m_GPIs[3]->m_Channel = "Door";
    station->m_GPOs[0]->m_Function = KGPO::FunctionCall;
    station->m_GPOs[0]->m_Channels = { "A" };
    station->m_GPOs[1]->m_Function = KGPO::FunctionTalk;
    station->m_GPOs[1]->m_Channels = { "B", "A" };
    station->m_GPOs[2]->m_Function = KGPO::FunctionControlOutput;
    station->m_GPOs[2]->m_ControlOutput = "Door";
    station->m_GPOs[3]->m_Function = KGPO::FunctionTTM;
    station->m_GPOs[3]->m_Channels = { "TTM 1" };

    // Every line starts with the setting's display name.
    const auto lines = [](std::initializer_list<const char*> endings) {
        juce::StringArray result;
        for (auto* ending : endings)
            result.add(juce::String("Sys I/O Settings 'SPST Rear', ") + ending);
        return result;
    };
    struct Case
    {
        int type;
        const char* name;
        juce::StringArray lines;
    };
    // The order of lines is fixed as well: analog inputs, analog outputs, GPIs, GPOs, interfaces.
    // "A" is found in GPO 2 although it is second in that list.
    const Case cases[] = {
        { DT_ProgramInput, "Own",
          lines({ "Analog In #2 Program Input", "Analog Out #1 Program Input", "Interface #1 Program Input" }) },
        { DT_Channel, "A", lines({ "GPO #1 Call", "GPO #2 Talk", "Interface #2 Channels" }) },
        { DT_Control, "Door", lines({ "GPI #3", "GPO #3 Control" }) },
        { DT_TTMGroup, "TTM 1", lines({ "Analog Out #1 TTM Group", "GPO #4 TTM GROUP" }) },
        { DT_PublicAddress, "PA 1", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(usagesOf(*station, c.type, c.name), c.lines) << c.type << " " << c.name;

    // The parts that named the TTM group now name the public address, which had no use in the
    // table above. The function decides both the kind that matches and the wording of the line.
    station->m_AnalogOutputs[0]->m_Function = KAnalogOutput::FunctionPAOut;
    station->m_AnalogOutputs[0]->m_Channel = "PA 1";
    station->m_GPOs[3]->m_Function = KGPO::FunctionPA;
    station->m_GPOs[3]->m_Channels = { "PA 1" };
    EXPECT_EQ(usagesOf(*station, DT_PublicAddress, "PA 1"), lines({ "Analog Out #1 Public Address", "GPO #4 PA" }));
}

TEST_F(BackSettings, DeletionFollowsEachPartsRule)
{
    auto* gpo = station->m_GPOs[0].get();
    gpo->m_Function = KGPO::FunctionCall;
    // "A" stands here twice to show that a deletion removes each occurrence and not just the
    // first.
    gpo->m_Channels = { "A", "B", "A" };
    station->m_Interfaces[1]->m_Partylines = { "A" };
    auto* gpi = station->m_GPIs[2].get();
    gpi->m_Function = KGPI::FunctionControlOutput;
    gpi->m_Channel = "Door";
    station->m_GPOs[1]->m_Function = KGPO::FunctionControlOutput;
    station->m_GPOs[1]->m_ControlOutput = "Door";
    station->m_AnalogOutputs[1]->m_Function = KAnalogOutput::FunctionPAOut;
    station->m_AnalogOutputs[1]->m_Channel = "A"; // a public address named like the partyline

    const int before = document.modifiedCount;
    station->AssetDeleted(DT_Channel, "A");
    EXPECT_EQ(gpo->m_Channels, juce::StringArray("B"));
    EXPECT_EQ(gpo->m_Function, (int) KGPO::FunctionCall);
    EXPECT_TRUE(station->m_Interfaces[1]->m_Partylines.isEmpty());
    EXPECT_EQ(station->m_AnalogOutputs[1]->m_Channel, "A");
    // Neither the GPO list nor the interface's partylines mark the document when a name is taken
    // out of them. The GPO also keeps its function, even if its list has become shorter.
    EXPECT_EQ(document.modifiedCount, before);

    // A part that depends on a single control output cannot do without it, so here the function
    // falls back to none, unlike the list functions above.
    station->AssetDeleted(DT_Control, "Door");
    EXPECT_EQ(gpi->m_Function, (int) KGPI::FunctionNone);
    EXPECT_TRUE(gpi->m_Channel.isEmpty());
    EXPECT_EQ(station->m_GPOs[1]->m_Function, (int) KGPO::FunctionNone);
    EXPECT_EQ(document.modifiedCount, before + 1); // only the GPI reset marks the document
}

TEST_F(BackSettings, RenamesFollowEachPartsRule)
{
    auto* gpo = station->m_GPOs[0].get();
    gpo->m_Function = KGPO::FunctionTalk;
    gpo->m_Channels = { "A", "B", "C" };
    auto* itf = station->m_Interfaces[0].get();
    itf->m_Partylines = { "A", "B" };
    auto* gpi = station->m_GPIs[0].get();
    gpi->m_Function = KGPI::FunctionCallPartyline;
    gpi->m_Channel = "A";
    station->m_AnalogInputs[0]->m_ProgramSource = "Own";

    const int before = document.modifiedCount;
    station->ChangeInternalName(DT_Channel, "A", "Z");
    // A rename takes the old name out and appends the new one, so the position is lost: A, B, C
    // becomes B, C, Z. Since the order of channels counts in Compare and GetHash, a rename can
    // change both beyond the name itself.
    EXPECT_EQ(gpo->m_Channels, juce::StringArray({ "B", "C", "Z" }));
    EXPECT_EQ(itf->m_Partylines, juce::StringArray({ "B", "Z" }));
    EXPECT_EQ(gpi->m_Channel, "Z");
    EXPECT_EQ(document.modifiedCount, before + 2); // the interface and the GPI, not the GPO list

    station->ChangeInternalName(DT_ProgramInput, "Own", "Mine");
    EXPECT_EQ(station->m_AnalogInputs[0]->m_ProgramSource, "Mine");
    // Renaming to the same name must leave the list alone. Taking it out and appending it would
    // have given C, Z, B.
    station->ChangeInternalName(DT_Channel, "B", "B");
    EXPECT_EQ(gpo->m_Channels, juce::StringArray({ "B", "C", "Z" }));
}

TEST_F(BackSettings, ComparisonAndHash)
{
    KIOSettingsBack a(&document, 77, "S"), b(&document, 77, "S"), renamed(&document, 77, "T");
    for (auto* setting : { &a, &b })
    {
        setting->m_GPOs[0]->m_Function = KGPO::FunctionCall;
        setting->m_GPOs[0]->m_Channels = { "A", "B" };
    }
    EXPECT_TRUE(a.Compare(&b));
    EXPECT_EQ(a.GetHash(), b.GetHash());

    // The same two channels in another order make a different setting, for the comparison as well
    // as for the hash.
    b.m_GPOs[0]->m_Channels = { "B", "A" };
    EXPECT_FALSE(a.Compare(&b));
    EXPECT_NE(a.GetHash(), b.GetHash());

    renamed.m_GPOs[0]->m_Function = KGPO::FunctionCall;
    renamed.m_GPOs[0]->m_Channels = { "A", "B" };
    // CompareDLBICustomContent leaves the name out and looks at the content; Compare and GetHash
    // include the name.
    EXPECT_TRUE(a.CompareDLBICustomContent(&renamed));
    EXPECT_FALSE(a.Compare(&renamed));
    EXPECT_NE(a.GetHash(), renamed.GetHash());

    b.m_GPOs[0]->m_Channels = { "A", "B" };
    // The default flag belongs to the identity too. It is cleared again below, so that the next
    // checks start from two equal settings.
    b.SetDefault(true);
    EXPECT_FALSE(a.Compare(&b));
    EXPECT_NE(a.GetHash(), b.GetHash());
    b.SetDefault(false);

    // Levels are hashed as integers but compared exactly; a NaN never equals itself.
    a.m_AnalogOutputs[0]->m_Function = b.m_AnalogOutputs[0]->m_Function = KAnalogOutput::FunctionHotMic;
    // Both levels become -3 as integers, so the hashes agree while the exact comparison tells them
    // apart. An equal hash is therefore no proof of equal settings, and Compare has to decide.
    a.m_AnalogOutputs[0]->m_MasterVolume = -3.2f;
    b.m_AnalogOutputs[0]->m_MasterVolume = -3.7f;
    EXPECT_EQ(a.GetHash(), b.GetHash());
    EXPECT_FALSE(a.Compare(&b));
    a.m_AnalogOutputs[0]->m_MasterVolume = b.m_AnalogOutputs[0]->m_MasterVolume = std::nanf("");
    // A setting with a NaN level differs even from a copy with the same bits, so it would count as
    // changed at each comparison.
    EXPECT_FALSE(a.Compare(&b));

    // The channel flags are compared but not hashed.
    a.m_AnalogOutputs[0]->m_MasterVolume = b.m_AnalogOutputs[0]->m_MasterVolume = 0.0f;
    b.m_GPOs[2]->m_ChannelFlags.set(1, true);
    EXPECT_FALSE(a.Compare(&b));
    EXPECT_EQ(a.GetHash(), b.GetHash());
}

// Works out the hash a second time by hand, so a change in the order of the fields or in the
// mixing shows up here even if equal settings still hash alike.
TEST_F(BackSettings, HashFollowsTheConvention)
{
    // Unsigned 32-bit arithmetic wraps on overflow, which is well defined. The seed and the value
    // play different roles, so the order of the calls is part of the result.
    const auto mix = [](juce::uint32 seed, juce::uint32 value) {
        return seed ^ (value + 0x9E3779B9u + (seed << 6) + (seed >> 2));
    };
    // The cast comes before the remainder: a negative hashCode() first turns into a large unsigned
    // number, and the result is below 0x7FFFFFFF.
    const auto text = [](const juce::String& t) { return (juce::uint32) t.hashCode() % 0x7FFFFFFFu; };

    // The wall-mount keeps the sum short, with two GPIs, one GPO and no analog parts or
    // interfaces.
    KIOSettingsBack setting(&document, DeviceType_Wallmount, "W");
    setting.m_GPIs[1]->m_Function = KGPI::FunctionCallPartyline;
    setting.m_GPIs[1]->m_Channel = "A";
    setting.m_GPOs[0]->m_Function = KGPO::FunctionTTM;
    setting.m_GPOs[0]->m_Channels = { "T1", "T2" };
    setting.SetDefault(true);

    // The name comes first, then each GPI, each GPO and last the default flag. A part is hashed on
    // its own from 0 and then mixed with its index as the seed, so equal parts at different
    // positions contribute differently.
    auto h = mix(0, text("W"));
    h = mix(h, mix(0, mix(mix(0, 0), 0)));                  // GPI 1: function, active low
    h = mix(h, mix(1, mix(mix(mix(0, 11), 0), text("A")))); // GPI 2: with its partyline
    // 9 is the TTM function and 0 stands for active low being off. Each channel is mixed with its
    // index, which is what makes the list's order count.
    auto gpo = mix(mix(0, 9), 0);
    gpo = mix(gpo, mix(0, text("T1")));
    gpo = mix(gpo, mix(1, text("T2")));
    h = mix(h, mix(0, gpo));
    // A default setting mixes its name in a second time; the flag does not appear as a number of
    // its own.
    h = mix(h, text("W")); // the default flag
    EXPECT_EQ(setting.GetHash(), h);
}

TEST_F(BackSettings, GPOFunctionChange)
{
    auto* gpo = station->m_GPOs[0].get();
    gpo->m_Function = KGPO::FunctionControlOutput;
    gpo->m_ControlOutput = "Door";
    gpo->m_Channels = { "A" };
    gpo->m_ChannelFlags.set(0, true);

    const int before = document.modifiedCount;
    // Choosing the function that is already set is no change: nothing is cleared and the document
    // is not marked.
    gpo->SetFunction(KGPO::FunctionControlOutput);
    EXPECT_EQ(document.modifiedCount, before);

    // Leaving the control function clears the control output at once.
    gpo->SetFunction(KGPO::FunctionRecordOn); // not a list function: the list stays
    EXPECT_TRUE(gpo->m_ControlOutput.isEmpty());
    EXPECT_EQ(gpo->m_Channels, juce::StringArray("A"));

    // PA works on a list, so switching to it starts with an empty one and with both flags off. The
    // old entries could name assets of another kind.
    gpo->SetFunction(KGPO::FunctionPA);
    EXPECT_TRUE(gpo->m_Channels.isEmpty());
    EXPECT_EQ(gpo->m_ChannelFlags, juce::Array<bool>({ false, false }));
    // One mark for each of the two real changes, however many fields a change clears.
    EXPECT_EQ(document.modifiedCount, before + 2);
}

TEST_F(BackSettings, PartsReadFromNative)
{
    const auto& channels = document.nativeChannels;

    DM_GPO listGpo;
    listGpo.function = KGPO::FunctionTalk;
    listGpo.activeLow = true;
    // The list holds a null and a repeated channel. The null is skipped and the second "B"
    // dropped, and the order of first appearance stays: B, A.
    listGpo.channels = { channels[1].get(), nullptr, channels[0].get(), channels[1].get() };
    auto* gpo = station->m_GPOs[0].get();
    gpo->m_ControlOutput = "kept";
    gpo->From_DM_GPO(listGpo);
    EXPECT_EQ(gpo->m_Channels, juce::StringArray({ "B", "A" }));
    EXPECT_TRUE(gpo->m_ActiveLow);
    // Reading a Talk record leaves the control output untouched, so text from before the read can
    // still be there.
    EXPECT_EQ(gpo->m_ControlOutput, "kept");

    // The wall-mount's GPO is in two-flag mode and takes its channels from the two booleans of the
    // record: chAR becomes index 1, and the name list stays empty.
    DM_GPO flagGpo;
    flagGpo.function = KGPO::FunctionCall;
    flagGpo.chAR = true;
    auto* wallGpo = wall->m_GPOs[0].get();
    wallGpo->From_DM_GPO(flagGpo);
    EXPECT_EQ(wallGpo->m_ChannelFlags, juce::Array<bool>({ false, true }));
    EXPECT_TRUE(wallGpo->m_Channels.isEmpty());

    DM_GPI nativeGpi;
    nativeGpi.function = KGPI::FunctionCall;
    nativeGpi.buttonIndex = 3;
    auto* gpi = station->m_GPIs[1].get();
    // Unlike the GPO's control output above, the GPI's old channel must not survive a record that
    // has none.
    gpi->m_Channel = "old";
    gpi->From_DM_GPI(nativeGpi);
    EXPECT_EQ(gpi->m_ButtonIndex, 3);
    EXPECT_TRUE(gpi->m_Channel.isEmpty());

    // Split mode: 0 written when on, -63 when off; read back, -62 and above count as on.
    struct Case
    {
        int stlevel;
        bool splitMode;
    };
    // -62 and -63 sit on both sides of the limit; 0 and -100 check the values further out.
    for (const auto& c : { Case { 0, true }, Case { -62, true }, Case { -63, false }, Case { -100, false } })
    {
        DM_Interface record;
        record.stlevel = c.stlevel;
        station->m_Interfaces[0]->From_DM_Interface(record);
        EXPECT_EQ(station->m_Interfaces[0]->m_SplitMode, c.splitMode) << c.stlevel;
    }
    for (bool split : { true, false })
    {
        DM_Interface record;
        station->m_Interfaces[1]->m_SplitMode = split;
        // Whatever level was read, only 0 or -63 is written back: a record with -62 counts as on
        // and would return as 0.
        station->m_Interfaces[1]->To_DM_Interface(record, true);
        EXPECT_EQ(record.stlevel, split ? 0 : -63);
    }
}

TEST_F(BackSettings, DefaultNativeRecordsEqualTheNativeDefaults)
{
    // With every option off a new setting writes exactly what a new native record writes.
    EXPECT_EQ(written(*station->Create_DM_IOSetting(&document)), written(DM_IOSetting_SPST_Back("SPST|Rear")));
    EXPECT_EQ(written(*wall->Create_DM_IOSetting(&document)), written(DM_IOSetting_WMBP_Back("DWM Rear")));

    // Types 84 and 78 have no native record and yield null, so callers have to check the result.
    // Type 79 gets one, as 77 does, although 84 shares their item type.
    EXPECT_EQ(KIOSettingsBack(&document, 84, "X").Create_DM_IOSetting(&document), nullptr);
    EXPECT_EQ(KIOSettingsBack(&document, 78, "X").Create_DM_IOSetting(&document), nullptr);
    EXPECT_NE(KIOSettingsBack(&document, 79, "X").Create_DM_IOSetting(&document), nullptr);
}

TEST_F(BackSettings, OptionsEnableTheFunctions)
{
    struct Case
    {
        int option;
        std::function<bool(const DM_IOSetting_SPST_Back&)> enabled;
    };
    // Options 0 and 1 belong to one interface each, and their checks also make sure that the other
    // interface stays off. Options 2 to 5 switch a whole kind of part, so the first and last part
    // stand for the rest.
    const Case cases[] = {
        { 0,
          [](auto& r) {
              return r.interfaces[0].interfaceFunctionalityEnabled && ! r.interfaces[1].interfaceFunctionalityEnabled;
          } },
        { 1,
          [](auto& r) {
              return r.interfaces[1].interfaceFunctionalityEnabled && ! r.interfaces[0].interfaceFunctionalityEnabled;
          } },
        { 2,
          [](auto& r) {
              return r.analogInputs[0].analogInputFunctionalityEnabled
                     && r.analogInputs[1].analogInputFunctionalityEnabled;
          } },
        { 3,
          [](auto& r) {
              return r.analogOutputs[0].analogOutputFunctionalityEnabled
                     && r.analogOutputs[1].analogOutputFunctionalityEnabled;
          } },
        { 4, [](auto& r) { return r.gpis[0].GPIFunctionalityEnabled && r.gpis[3].GPIFunctionalityEnabled; } },
        { 5, [](auto& r) { return r.gpos[0].GPOFunctionalityEnabled && r.gpos[3].GPOFunctionalityEnabled; } },
    };
    // Set once before the loop and checked in each round, so that it meets the GPI option both on
    // and off.
    station->m_GPIs[0]->m_Function = KGPI::FunctionSysMute;
    for (const auto& c : cases)
    {
        setAllOptions(false);
        document.options[c.option] = true;
        auto record = station->Create_DM_IOSetting(&document);
        // The factory returns the base type. A record of another class would give null here, and
        // the fatal check stops the test before it is dereferenced.
        auto* spst = dynamic_cast<DM_IOSetting_SPST_Back*>(record.get());
        ASSERT_NE(spst, nullptr);
        EXPECT_TRUE(c.enabled(*spst)) << c.option;
        // A function stays what it is while its option is off.
        EXPECT_EQ(spst->gpis[0].function, (uint32_t) KGPI::FunctionSysMute);
    }

    // The desktop / wall-mount record follows the speaker-station options as well.
    setAllOptions(false);
    document.options[4] = true;
    auto record = wall->Create_DM_IOSetting(&document);
    auto* wmbp = dynamic_cast<DM_IOSetting_WMBP_Back*>(record.get());
    ASSERT_NE(wmbp, nullptr);
    EXPECT_TRUE(wmbp->gpis[0].GPIFunctionalityEnabled && wmbp->gpis[1].GPIFunctionalityEnabled);
    EXPECT_FALSE(wmbp->gpo.GPOFunctionalityEnabled);
}

TEST_F(BackSettings, NativeSpeakerStationRecord)
{
    setAllOptions(true);
    auto* input = station->m_AnalogInputs[0].get();
    input->m_ProgramSource = "Own";
    input->m_BandpassFilter = true;
    input->m_Gain = 12;
    auto* output = station->m_AnalogOutputs[0].get();
    output->m_Function = KAnalogOutput::FunctionPAOut;
    // The native record holds whole numbers and cuts towards zero: -3.9 becomes -3, 2.5 becomes 2,
    // -10.2 becomes -10, -0.5 becomes 0 and -7.8 becomes -7. Rounding would give other values for
    // most of them.
    output->m_MasterVolume = -3.9f;
    output->m_OutputFader = 2.5f;
    output->m_ProgramFader = -10.2f;
    output->m_IFBDim = -0.5f;
    output->m_Channel = "PA 1";
    output->m_ProgramSource = "Feed";
    station->m_AnalogOutputs[1]->m_Function = KAnalogOutput::FunctionHotMic;
    station->m_AnalogOutputs[1]->m_MasterVolume = -7.8f;
    station->m_AnalogOutputs[1]->m_OutputFader = 5.0f; // not written for this function
    station->m_GPIs[0]->m_Function = KGPI::FunctionControlOutput;
    station->m_GPIs[0]->m_Channel = "Door";
    station->m_GPIs[1]->m_Function = KGPI::FunctionAD;
    station->m_GPIs[1]->m_ButtonIndex = 2;
    station->m_GPIs[2]->m_Function = KGPI::FunctionCallPartyline;
    station->m_GPIs[2]->m_Channel = "Gone"; // dropped without a message
    station->m_GPIs[3]->m_ActiveLow = true;
    station->m_GPOs[0]->m_Function = KGPO::FunctionCall;
    // The missing name is left out and the others keep their order, so the record lists B and then
    // A.
    station->m_GPOs[0]->m_Channels = { "B", "Gone", "A" };
    station->m_GPOs[1]->m_Function = KGPO::FunctionControlOutput;
    station->m_GPOs[1]->m_ControlOutput = "Door";
    station->m_GPOs[2]->m_Function = KGPO::FunctionTTM;
    station->m_GPOs[2]->m_Channels = { "TTM 1", "A" }; // a partyline is no talk-to-many group
    auto* itf = station->m_Interfaces[1].get();
    itf->m_GPIFunction = 3;
    itf->m_GPOFunction = 1;
    itf->m_GPOActiveLow = true;
    itf->m_SplitMode = true;
    itf->m_Gain = 6;
    itf->m_MasterVolume = -4;
    itf->m_ProgramSource = "Own";
    // "PA 1" exists but is not a partyline, so the record's PLs list only has A and B.
    itf->m_Partylines = { "A", "PA 1", "B" };

    // Has to exist before the record is created, so that a message box would end up in its list.
    // This setup drops several names and must still raise none.
    ScriptedAsker asker;
    auto record = station->Create_DM_IOSetting(&document);
    EXPECT_TRUE(asker.boxes.empty());

    // The parts left at their defaults are written out once and reused. idleGpi has actLw true
    // because GPI 4, the one it stands for, was set active low above.
    const auto idleGpi = R"({"GPIFctEn":true,"fct":"","actLw":true})";
    const auto idleGpo = R"({"GPOFctEn":true,"actLw":false,"fct":"","chs":[],"ctrlOut":""})";
    const auto idleInterface =
        R"({"itfFctEn":true,"itfGPI":"","itfGPIActLw":false,"itfGPO":"","itfGPOActLw":false,"bpFlt":false,"inLim":false,"gain":0,"VOXRT":500,"VOXThd":-64,"outlim":0,"mVol":0,"outFd":0,"pgmFd":-12,"IFBdim":-12,"pgmSrc":"","stlevel":-63,"PLs":[]})";
    // The order of the keys and parts is compared as well. GPI 3 has no "ch" key, as its partyline
    // is gone, but it keeps its function. The first analog input has "en" true because it names a
    // source; the second names none and has false.
    const auto expected =
        std::string(R"({"type":"spstB","name":"SPST|Rear","GPI":[)")
        + R"({"GPIFctEn":true,"fct":"sysCtrlOut","actLw":false,"ch":"Door"},)"
        + R"({"GPIFctEn":true,"fct":"AD","actLw":false,"btnIdx":2},)"
        + R"({"GPIFctEn":true,"fct":"sysc1pl","actLw":false},)" + idleGpi + "],"
        + R"("GPO":[{"GPOFctEn":true,"actLw":false,"fct":"Call","chs":["B","A"],"ctrlOut":""},)"
        + R"({"GPOFctEn":true,"actLw":false,"fct":"ctrlOut","chs":[],"ctrlOut":"Door"},)"
        + R"({"GPOFctEn":true,"actLw":false,"fct":"ttm","chs":["TTM 1"],"ctrlOut":""},)" + idleGpo + "],"
        + R"("itfs":[)" + idleInterface + ","
        + R"({"itfFctEn":true,"itfGPI":"tlkIn","itfGPIActLw":false,"itfGPO":"callOut","itfGPOActLw":true,"bpFlt":false,"inLim":false,"gain":6,"VOXRT":500,"VOXThd":-64,"outlim":0,"mVol":-4,"outFd":0,"pgmFd":-12,"IFBdim":-12,"pgmSrc":"Own","stlevel":0,"PLs":["A","B"]}],)"
        + R"("anOuts":[{"anOutFctEn":true,"fct":"PAOut","mVol":-3,"outFd":2,"pgmFd":-10,"IFBdim":0,"ch":"PA 1","pgmSrc":"Feed"},)"
        + R"({"anOutFctEn":true,"fct":"hotMic","mVol":-7,"outFd":0,"pgmFd":-12,"IFBdim":-12,"ch":"","pgmSrc":""}],)"
        + R"("anIns":[{"anInFctEn":true,"en":true,"bpFlt":true,"inLim":false,"gain":12,"VOXRT":500,"VOXThd":-64,"outlim":0,"pgmSrc":"Own"},)"
        + R"({"anInFctEn":true,"en":false,"bpFlt":false,"inLim":false,"gain":0,"VOXRT":500,"VOXThd":-64,"outlim":0,"pgmSrc":""}]})";
    EXPECT_EQ(written(*record), compact(expected));
}

TEST_F(BackSettings, MissingAssetsAreReported)
{
    // Each name below fails its lookup in one of two ways: no object has it, or the object that
    // has it is of the wrong kind. Both count as missing and are reported alike.
    station->m_AnalogInputs[1]->m_ProgramSource = "Feed"; // not an own-device source
    station->m_AnalogOutputs[0]->m_Function = KAnalogOutput::FunctionTTM;
    station->m_AnalogOutputs[0]->m_Channel = "PA 1"; // not a talk-to-many group
    station->m_AnalogOutputs[0]->m_ProgramSource = "Gone";
    station->m_AnalogOutputs[1]->m_Function = KAnalogOutput::FunctionPAOut;
    station->m_AnalogOutputs[1]->m_Channel = "Gone PA";
    station->m_Interfaces[0]->m_ProgramSource = "Gone";

    ScriptedAsker asker;
    auto record = station->Create_DM_IOSetting(&document);
    auto* spst = dynamic_cast<DM_IOSetting_SPST_Back*>(record.get());
    ASSERT_NE(spst, nullptr);
    EXPECT_EQ(spst->analogInputs[1].programSource, nullptr);
    // The input counts as enabled because a source name is set, even though the lookup failed.
    // Code that reads the record can meet an enabled input with a null source.
    EXPECT_TRUE(spst->analogInputs[1].enabled);
    EXPECT_EQ(spst->analogOutputs[0].channel, nullptr);
    EXPECT_EQ(spst->interfaces[0].programSource, nullptr);

    std::vector<juce::String> texts;
    for (auto& box : asker.boxes)
    {
        EXPECT_EQ(box.icon, (int) QuestionAsker::IconError);
        EXPECT_EQ(box.title, "ERROR");
        texts.push_back(box.text);
    }
    // One box for each failed lookup, in the order the parts are written: inputs, outputs,
    // interfaces. Within an output the channel is looked up before the program source. Part
    // numbers in the texts start at 1.
    EXPECT_EQ(
        texts,
        (std::vector<juce::String> {
            "The Program Input 'Feed' referred from the Analog Input 2' settings is not present in the native data "
            "model.",
            "The TTM 'PA 1' referred from the Analog Output 1' settings is not present in the native data model.",
            "The Program Input 'Gone' referred from the Analog Output 1' settings is not present in the native data "
            "model.",
            "The Public Address 'Gone PA' referred from the Analog Output 2' settings is not present in the native "
            "data model.",
            "The Program Input 'Gone' referred from the Interface 1' settings is not present in the native data model.",
        }));
}

TEST_F(BackSettings, NativeWallmountRecord)
{
    // Only the GPO option is on, so the expected text shows GPIs that are disabled and still carry
    // their function and active-low state.
    document.options[5] = true;
    wall->m_GPIs[1]->m_Function = KGPI::FunctionToggleMic;
    wall->m_GPIs[1]->m_ActiveLow = true;
    auto* gpo = wall->m_GPOs[0].get();
    gpo->m_Function = KGPO::FunctionTalk;
    gpo->m_ChannelFlags.set(0, true);
    gpo->m_Channels = { "A" }; // not written in two-flag mode

    // In two-flag mode the GPO has chAL and chAR where the speaker station's GPO has the list
    // "chs". The single GPO is still written as an array.
    const auto expected =
        R"({"type":"wmbpB","name":"DWM Rear","GPI":[{"GPIFctEn":false,"fct":"","actLw":false},)"
        R"({"GPIFctEn":false,"fct":"togMic","actLw":true}],)"
        R"("GPO":[{"GPOFctEn":true,"actLw":false,"fct":"Talk","chAL":true,"chAR":false,"ctrlOut":""}]})";
    EXPECT_EQ(written(*wall->Create_DM_IOSetting(&document)), compact(expected));
}

TEST_F(BackSettings, SpeakerStationXml)
{
    station->SetDefault(true);
    station->m_AnalogInputs[0]->m_ProgramSource = "Own";
    station->m_AnalogInputs[0]->m_BandpassFilter = true;
    station->m_AnalogOutputs[0]->m_Function = KAnalogOutput::FunctionTTM;
    station->m_AnalogOutputs[0]->m_MasterVolume = -3.5f;
    station->m_AnalogOutputs[0]->m_Channel = "TTM 1";
    station->m_AnalogOutputs[0]->m_ProgramSource = "Feed";
    // MicTalk is chosen for the second output because it saves less: its element ends after the
    // master volume, while the TTM output also has its faders, channel and source.
    station->m_AnalogOutputs[1]->m_Function = KAnalogOutput::FunctionMicTalk;
    station->m_AnalogOutputs[1]->m_MasterVolume = 2.0f;
    station->m_GPIs[0]->m_Function = KGPI::FunctionTalk;
    station->m_GPIs[0]->m_ButtonIndex = 1;
    station->m_GPIs[1]->m_ActiveLow = true;
    station->m_GPOs[0]->m_Function = KGPO::FunctionCall;
    station->m_GPOs[0]->m_Channels = { "A", "B" };
    station->m_GPOs[1]->m_Function = KGPO::FunctionControlOutput;
    station->m_GPOs[1]->m_ControlOutput = "Door";
    station->m_Interfaces[1]->m_SplitMode = true;
    station->m_Interfaces[1]->m_Partylines = { "A" };
    station->m_Interfaces[1]->m_ProgramSource = "Feed";

    // One line without the XML header, so the text can be compared with the literals below as it
    // stands.
    const auto xml =
        station->SaveToXml("iosetting")->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
    // Output levels are saved as decimals, interface levels as whole numbers. A GPO has channel
    // children for a list function and a controlOutput attribute for the control function; an idle
    // one has neither. An interface keeps its partylines element even when that is empty.
    const juce::String expected =
        R"(<iosetting name="SPST|Rear" devtype="77" default="1">)"
        R"(<analoginputs>)"
        R"(<analoginput index="0" bandpassfilter="1" gain="0" voxthreshold="-64" voxreleasetime="500" programsource="Own"/>)"
        R"(<analoginput index="1" bandpassfilter="0" gain="0" voxthreshold="-64" voxreleasetime="500" programsource=""/>)"
        R"(</analoginputs>)"
        R"(<analogoutputs>)"
        R"(<analogoutput index="0" function="5" mastervolume="-3.5" outputfader="0.0" programfader="-12.0" ifbdim="-12.0" channelname="TTM 1" programsource="Feed"/>)"
        R"(<analogoutput index="1" function="3" mastervolume="2.0"/>)"
        R"(</analogoutputs>)"
        R"(<gpis>)"
        R"(<gpi index="0" function="6" activelow="0" buttonindex="1" name=""/>)"
        R"(<gpi index="1" function="0" activelow="1" buttonindex="0" name=""/>)"
        R"(<gpi index="2" function="0" activelow="0" buttonindex="0" name=""/>)"
        R"(<gpi index="3" function="0" activelow="0" buttonindex="0" name=""/>)"
        R"(</gpis>)"
        R"(<gpos>)"
        R"(<gpo index="0" function="5" activelow="0"><channel name="A"/><channel name="B"/></gpo>)"
        R"(<gpo index="1" function="7" activelow="0" controlOutput="Door"/>)"
        R"(<gpo index="2" function="0" activelow="0"/>)"
        R"(<gpo index="3" function="0" activelow="0"/>)"
        R"(</gpos>)"
        R"(<interfaces>)"
        R"(<interface index="0" gpifunction="0" gpiactivelow="0" gpofunction="0" gpoactivelow="0" bandpassfilter="0" splitmode="0" gain="0" voxthreshold="-64" voxreleasetime="500" mastervolume="0" outputfader="0" programfader="-12" ifbdim="-12" programsource=""><partylines/></interface>)"
        R"(<interface index="1" gpifunction="0" gpiactivelow="0" gpofunction="0" gpoactivelow="0" bandpassfilter="0" splitmode="1" gain="0" voxthreshold="-64" voxreleasetime="500" mastervolume="0" outputfader="0" programfader="-12" ifbdim="-12" programsource="Feed"><partylines><partyline name="A"/></partylines></interface>)"
        R"(</interfaces>)"
        R"(</iosetting>)";
    EXPECT_EQ(xml, expected);

    // The text reads back into the same element.
    auto parsed = juce::parseXML(xml);
    ASSERT_NE(parsed, nullptr);
    // The false makes the order of the attributes count too.
    EXPECT_TRUE(parsed->isEquivalentTo(station->SaveToXml("iosetting").get(), false));
    // The fraction survives in XML, while the native record would cut -3.5 to -3. The value is
    // exact in binary, so comparing with == is sound.
    EXPECT_EQ(parsed->getChildByName("analogoutputs")->getChildElement(0)->getDoubleAttribute("mastervolume"), -3.5);
}

TEST_F(BackSettings, WallmountXml)
{
    wall->m_GPIs[1]->m_Function = KGPI::FunctionCallPartyline;
    wall->m_GPIs[1]->m_Channel = "A";
    wall->m_GPOs[0]->m_Function = KGPO::FunctionTalk;
    wall->m_GPOs[0]->m_ChannelFlags.set(1, true); // two-flag state is not carried

    const auto xml =
        wall->SaveToXml("iosetting")->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
    // Kinds of parts that this device does not have still get their empty container element, so
    // the layout is the same for both devices. The GPO has function 6 and nothing else, although a
    // flag was set.
    const juce::String expected = R"(<iosetting name="DWM Rear" devtype="80" default="0">)"
                                  R"(<analoginputs/><analogoutputs/>)"
                                  R"(<gpis>)"
                                  R"(<gpi index="0" function="0" activelow="0" buttonindex="0" name=""/>)"
                                  R"(<gpi index="1" function="11" activelow="0" buttonindex="0" name="A"/>)"
                                  R"(</gpis>)"
                                  R"(<gpos><gpo index="0" function="6" activelow="0"/></gpos>)"
                                  R"(<interfaces/>)"
                                  R"(</iosetting>)";
    EXPECT_EQ(xml, expected);
    auto parsed = juce::parseXML(xml);
    ASSERT_NE(parsed, nullptr);
    EXPECT_TRUE(parsed->isEquivalentTo(wall->SaveToXml("iosetting").get(), false));
}

TEST_F(BackSettings, DropDownEnablement)
{
    station->m_GPIs[0]->m_Function = KGPI::FunctionControlOutput;
    station->m_GPIs[0]->m_Channel = "Door";
    station->m_GPIs[1]->m_Function = KGPI::FunctionCall;
    station->m_GPIs[1]->m_ButtonIndex = 2;
    station->m_GPOs[3]->m_Function = KGPO::FunctionControlOutput;
    station->m_GPOs[3]->m_ControlOutput = "Door";

    // Created ahead of the entries, which are given plain pointers to them, so the assets outlive
    // the entries.
    KControlOutput::Ptr door = new KControlOutput(nullptr, "Door");
    KControlOutput::Ptr bell = new KControlOutput(nullptr, "Bell");
    KPartyline::Ptr doorPartyline = new KPartyline(nullptr, "Door");
    Entries entries;
    // A group heading without an asset, whose items are nested below it. It starts disabled and
    // must stay so, which shows that the calls below change items and leave headings alone.
    auto* group = entries.add(new Entry(-1, nullptr));
    group->enabled = false;
    auto* doorEntry = group->children.add(new Entry(1, door.get()));
    auto* bellEntry = group->children.add(new Entry(3, bell.get()));
    auto* partylineEntry = entries.add(new Entry(2, doorPartyline.get()));
    // Disabled beforehand to show that each call works out the state of every item afresh and also
    // enables those that are free.
    bellEntry->enabled = false;

    station->DisableItemsUsedForFunction_GPI(KGPI::FunctionControlOutput, &entries);
    EXPECT_FALSE(doorEntry->enabled);
    EXPECT_TRUE(bellEntry->enabled);
    EXPECT_TRUE(partylineEntry->enabled); // same name, another kind
    EXPECT_FALSE(group->enabled);

    // GPI 2 uses button index 2, which makes id 3, the entry called bell. The assets' names play
    // no part for a key function, so door is free again.
    station->DisableItemsUsedForFunction_GPI(KGPI::FunctionCall, &entries); // keys by id = button index + 1
    EXPECT_TRUE(doorEntry->enabled);
    EXPECT_FALSE(bellEntry->enabled);

    station->DisableItemsUsedForFunction_GPI(KGPI::FunctionSysMute, &entries);
    EXPECT_TRUE(bellEntry->enabled);

    // Looks at the GPOs instead of the GPIs. GPO 4 uses the control output "Door", so that entry
    // is disabled; the partyline of the same name is not.
    station->DisableControlsUsedFor_GPO(&entries);
    EXPECT_FALSE(doorEntry->enabled);
    EXPECT_TRUE(bellEntry->enabled);
    EXPECT_TRUE(partylineEntry->enabled);

    // A null list must be accepted, and returning without a crash is the whole check. The template
    // argument is spelled out because it cannot be deduced from nullptr.
    station->DisableItemsUsedForFunction_GPI<Entry>(KGPI::FunctionCall, nullptr);
}
