/*
 * These tests feed JSON text to the IO setting models and check either the resulting fields or the
 * text the models write back. The fixture owns the channels, program sources and users. Reading
 * turns names in the JSON into pointers to those objects, so many checks compare addresses, and a
 * null pointer means the name was not accepted. Table-driven tests give each JSON input with its
 * expected outcome. Written text is compared as a string, so member order matters as much as the
 * values.
 */
#include <gtest/gtest.h>

#include "model/native/DM_IOSettingRear.h"
#include "tests/model/native/ModelJson.h"

using modeltest::compact;
using modeltest::compactText;
using modeltest::parse;
using modeltest::written;

namespace
{

// Supplies the named objects that JSON inputs refer to. Names and positions are part of the
// expectations: the tests look channels up by name but also index the lists directly, such as
// sources[1], so new entries belong at the end.
class IOSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the first object is built, so that each test starts from the same counter
        // state whatever ran before it.
        modeltest::resetInstanceCounters();
        channels.push_back(std::make_unique<DM_Partyline>("A"));
        channels.push_back(std::make_unique<DM_Partyline>("B"));
        channels.push_back(std::make_unique<DM_PublicAddress>("P"));
        channels.push_back(std::make_unique<DM_ControlOutput>("Door"));
        channels.push_back(std::make_unique<DM_TalkToMultiplePartylines>("T"));
        // Carries the control output type value but is a plain DM_Channel, not a DM_ControlOutput.
        // It separates lookups that accept the type value from those that need the class.
        channels.push_back(std::make_unique<DM_Channel>(DM_CT_ControlOutput, "Fake Door"));
        // The first two sources share the name "Feed" and differ only in class. Their order
        // matters: a lookup open to both must find index 0, one limited to device sources must
        // find index 1.
        sources.push_back(std::make_unique<DM_SAPProgramSource>("Feed"));
        sources.push_back(std::make_unique<DM_KorvaneDeviceProgramSource>("Feed"));
        sources.push_back(std::make_unique<DM_KorvaneDeviceProgramSource>("Own"));
        users.push_back(std::make_unique<DM_KWLANUser>(DM_KWLANUser { "ann", "" }));
    }

    // Returns the first channel with that name. An unknown name gives nullptr, the same value as
    // an unresolved field, so expected names must be spelled exactly as in SetUp.
    const DM_Channel* channel(const std::string& name) const
    {
        for (auto& c : channels)
            if (c->name == name)
                return c.get();
        return nullptr;
    }

    // These lists own the objects, while the models read in the tests keep raw pointers into them.
    // The models are locals of the test body, so they are gone before the lists are.
    DM_ChannelList channels;
    DM_ProgramSourceList sources;
    DM_KWLANUserList users;
};

// Passes false to writeTo, the same form that readFrom(false, ...) reads, so an output can be
// followed through both directions in the speaker-station form.
std::string writtenSpst(const DM_GPO& gpo)
{
    rapidjson::Document doc(rapidjson::kObjectType);
    gpo.writeTo(false, doc, doc.GetAllocator());
    return compact(doc);
}

// Text of an untouched microphone, in the order the writer emits its members. The release time of
// 500 and threshold of -64 are also the values expected to survive bad input.
const char* const defaultMic =
    R"({"bpFlt":false,"inLim":false,"gain":0,"VOXRT":500,"VOXThd":-64,"outlim":0,"el":false})";

} // namespace

// Front settings with two microphones write an array under "mics", those with one write a single
// object under "mic". The KWLAN setting also writes "users", even when it is empty.
TEST_F(IOSettings, FrontSettingsWriteAllMicrophones)
{
    const std::string mic = defaultMic;
    EXPECT_EQ(written(DM_IOSetting_SPST_Front("F")), R"({"type":"spstF","name":"F","mics":[)" + mic + "," + mic + "]}");
    EXPECT_EQ(written(DM_IOSetting_WMBP_Front("W")), R"({"type":"wmbpF","name":"W","mics":[)" + mic + "," + mic + "]}");
    EXPECT_EQ(written(DM_IOSetting_BP("B")), R"({"type":"bp","name":"B","mic":)" + mic + "}");
    EXPECT_EQ(written(DM_IOSetting_KWLAN("K")), R"({"type":"kwlan","name":"K","mic":)" + mic + R"(,"users":[]})");
}

// A member with the wrong JSON type leaves the field as it was, without stopping the members after
// it.
TEST_F(IOSettings, MicrophonesReadTypedMembersOnly)
{
    DM_IOSetting_SPST_Front front("F");
    // In the first element -3 does not fit the unsigned gain, 2.5 is no integer, "1" is a string
    // and 1 is no boolean, so those four keep their defaults. Only -70 and true are taken. The
    // third element has no microphone to go to.
    front.readFrom(parse(R"({"mics":[{"gain":-3,"VOXRT":2.5,"VOXThd":-70,"outlim":"1","el":true,"bpFlt":1},
                                       {"gain":46,"inLim":true},
                                       {"gain":99}]})"));
    EXPECT_EQ(front.microphones[0].gain, 0u);
    EXPECT_EQ(front.microphones[0].VOXreleaseTime, 500u);
    EXPECT_EQ(front.microphones[0].VOXthreshold, -70);
    EXPECT_EQ(front.microphones[0].outlim, 0);
    EXPECT_TRUE(front.microphones[0].electret);
    EXPECT_FALSE(front.microphones[0].bandpassFilter);
    EXPECT_EQ(front.microphones[1].gain, 46u);
    EXPECT_TRUE(front.microphones[1].inputLimiter);

    // A short array changes only the microphones it covers, so the 7 set by hand in the second one
    // stays. An object where the array belongs changes nothing, and the gain remains 3 rather than
    // 9.
    DM_IOSetting_WMBP_Front wall("W");
    wall.microphones[1].gain = 7;
    wall.readFrom(parse(R"({"mics":[{"gain":3}]})"));
    EXPECT_EQ(wall.microphones[0].gain, 3u);
    EXPECT_EQ(wall.microphones[1].gain, 7u);
    wall.readFrom(parse(R"({"mics":{"gain":9}})"));
    EXPECT_EQ(wall.microphones[0].gain, 3u);

    // The reverse of the "mics" rule: "mic" must be an object, so the same gain of 5 is ignored
    // inside an array and taken outside it.
    DM_IOSetting_BP beltpack("B");
    beltpack.readFrom(parse(R"({"mic":[{"gain":5}]})"));
    EXPECT_EQ(beltpack.microphone.gain, 0u);
    beltpack.readFrom(parse(R"({"mic":{"gain":5}})"));
    EXPECT_EQ(beltpack.microphone.gain, 5u);

    // The unknown "bob" is dropped without leaving a null entry, while the repeated "ann" is kept
    // twice, both in memory and when written back.
    DM_IOSetting_KWLAN phone("K");
    phone.readFrom(parse(R"({"users":["ann","bob","ann"]})"), users);
    EXPECT_EQ(phone.users, (std::vector<const DM_KWLANUser*> { users[0].get(), users[0].get() }));
    EXPECT_EQ(written(phone),
              R"({"type":"kwlan","name":"K","mic":)" + std::string(defaultMic) + R"(,"users":["ann","ann"]})");
}

TEST_F(IOSettings, NewRearPanelWritesEveryEntry)
{
    EXPECT_EQ(written(DM_IOSetting_SPST_Back("Rear")), compactText(modeltest::goldenText("rear_panel_default.json")));

    // The wall-mount form writes "chAL" and "chAR" for its output where the speaker-station form
    // writes a "chs" list. compactText removes the layout of the expected text, so it can span
    // several lines here.
    EXPECT_EQ(written(DM_IOSetting_WMBP_Back("Wall")), compactText(R"({"type":"wmbpB","name":"Wall",
        "GPI":[{"GPIFctEn":false,"fct":"","actLw":false},{"GPIFctEn":false,"fct":"","actLw":false}],
        "GPO":[{"GPOFctEn":false,"actLw":false,"fct":"","chAL":false,"chAR":false,"ctrlOut":""}]})"));
}

// The function decides whether an input has a channel at all, which class it must be and which
// JSON member may name it.
TEST_F(IOSettings, InputsResolveTheirChannelByFunction)
{
    struct Case
    {
        const char* json;
        // Null means that the channel must stay unresolved.
        const char* channelName;
        int32_t buttonIndex;
        // Null skips the check of the written text.
        const char* rewritten;
    };
    // "sysCtrlOut" accepts its channel from "ctrlOut" or "ch", "sysc1pl" only from "ch", and
    // "call" and "sysMicKill" take none. Button indexes -1 and 4294967295 both end as 0. The
    // spellings "spstTlk" and "Sys_ControlOutput" are read but written back as "talk" and
    // "sysCtrlOut".
    const Case cases[] = {
        { R"({"GPIFctEn":true,"fct":"call","actLw":true,"btnIdx":2,"ch":"A"})", nullptr, 2,
          R"({"GPIFctEn":true,"fct":"call","actLw":true,"btnIdx":2})" },
        { R"({"fct":"spstTlk","btnIdx":-1})", nullptr, 0,
          R"({"GPIFctEn":false,"fct":"talk","actLw":false,"btnIdx":0})" },
        { R"({"fct":"AD","btnIdx":4294967295})", nullptr, 0, nullptr },
        { R"({"fct":"sysCtrlOut","ctrlOut":"Door"})", "Door", 0,
          R"({"GPIFctEn":false,"fct":"sysCtrlOut","actLw":false,"ch":"Door"})" },
        { R"({"fct":"sysCtrlOut","ch":"Door"})", "Door", 0, nullptr },
        { R"({"fct":"Sys_ControlOutput","ch":"A"})", nullptr, 0,
          R"({"GPIFctEn":false,"fct":"sysCtrlOut","actLw":false})" },
        { R"({"fct":"sysMicKill","ctrlOut":"Door"})", nullptr, 0, nullptr },
        { R"({"fct":"sysMicKill","ch":"A"})", nullptr, 0, nullptr },
        { R"({"fct":"sysc1pl","ch":"B","ctrlOut":"A"})", "B", 0, nullptr },
        { R"({"fct":"sysc1pl","ctrlOut":"A"})", nullptr, 0, nullptr },
    };
    for (const auto& c : cases)
    {
        DM_GPI gpi;
        gpi.readFrom(parse(c.json), channels);
        // The null test must come first, because channel() takes a std::string, which cannot be
        // built from a null pointer.
        EXPECT_EQ(gpi.channel, c.channelName ? channel(c.channelName) : nullptr) << c.json;
        EXPECT_EQ(gpi.buttonIndex, c.buttonIndex) << c.json;
        if (c.rewritten != nullptr)
        {
            EXPECT_EQ(written(gpi), c.rewritten) << c.json;
        }
    }
}

TEST_F(IOSettings, OutputsResolveChannelsAndControlOutput)
{
    auto readSpst = [this](const std::string& json) {
        DM_GPO gpo;
        gpo.readFrom(false, parse(json), channels);
        return gpo;
    };
    // Copies the names, so the result stays valid after the temporary output passed to it is gone.
    auto namesOf = [](const DM_GPO& gpo) {
        std::vector<std::string> names;
        for (auto* c : gpo.channels)
            names.push_back(c->name);
        return names;
    };

    struct Case
    {
        const char* json;
        std::vector<std::string> names;
    };
    // Channels of the wrong class are skipped, so "Talk" drops "P". For "Call", a filled
    // "tlkOutChs" beats "callOutCh", but an empty one leaves "A" from "callOutCh". An empty "chs"
    // still counts and gives no channels, whereas a "chs" holding the number 1 is discarded whole
    // and gives "B".
    const Case cases[] = {
        { R"({"fct":"Talk","chs":["A","P","B"]})", { "A", "B" } },
        { R"({"fct":"Call","callOutCh":["A"],"tlkOutChs":["B"]})", { "B" } },
        { R"({"fct":"Call","callOutCh":["A"],"tlkOutChs":[]})", { "A" } },
        { R"({"fct":"Call","chs":[],"callOutCh":["A"]})", {} },
        { R"({"fct":"Call","chs":["A",1],"callOutCh":["B"]})", { "B" } },
        { R"({"fct":"pa","chs":["P","A"]})", { "P" } },
        { R"({"fct":"ttm","chs":["T"]})", { "T" } },
        { R"({"fct":"MicKill","chs":["A","P"]})", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesOf(readSpst(c.json)), c.names) << c.json;

    // The channel list accepts "Fake Door" and writes it back, going by its type value.
    auto control = readSpst(R"({"fct":"ctrlOut","ctrlOut":"Door","chs":["Door","Fake Door"]})");
    EXPECT_EQ(control.controlOutput, channel("Door"));
    EXPECT_EQ(writtenSpst(control),
              R"({"GPOFctEn":false,"actLw":false,"fct":"ctrlOut","chs":["Door","Fake Door"],"ctrlOut":"Door"})");

    // The single control output is stricter than the list: a partyline and the plain channel with
    // the matching type value both give null. An unresolved one is still written, as an empty
    // string.
    EXPECT_EQ(readSpst(R"({"fct":"ctrlOut","ctrlOut":"A"})").controlOutput, nullptr);
    EXPECT_EQ(readSpst(R"({"fct":"ctrlOut","ctrlOut":"Fake Door"})").controlOutput, nullptr);
    auto notControl = readSpst(R"({"fct":"ctrlOut","ctrlOut":"A"})");
    EXPECT_NE(writtenSpst(notControl).find(R"("ctrlOut":"")"), std::string::npos);

    // An output written in the speaker-station form and read in the wall-mount form.
    DM_GPO wall;
    // The wall-mount form does not take "chs", so the call output ends with no channels and both
    // flags false. In the second read the number 1 does not count as true for "chAR".
    wall.readFrom(true, parse(R"({"GPOFctEn":true,"fct":"Call","chs":["A"],"ctrlOut":""})"), channels);
    EXPECT_TRUE(wall.GPOFunctionalityEnabled);
    EXPECT_FALSE(wall.chAL);
    EXPECT_FALSE(wall.chAR);
    EXPECT_TRUE(wall.channels.empty());
    wall.readFrom(true, parse(R"({"chAL":true,"chAR":1})"), channels);
    EXPECT_TRUE(wall.chAL);
    EXPECT_FALSE(wall.chAR);
}

// Covers arrays longer and shorter than the panel's own, and lookups that differ in which source
// classes they accept.
TEST_F(IOSettings, RearPanelReadsItsArraysUpToTheirSize)
{
    DM_IOSetting_SPST_Back rear("Rear");
    rear.readFrom(parse(R"({
        "GPI":[{"fct":"sysc1pl","ch":"A"},{},{},{},{"fct":"sysc1pl","ch":"B"}],
        "itfs":[{"itfGPI":"TalkInput","itfGPO":"callOut","pgmSrc":"Feed","PLs":["B","P","A"],"stlevel":-1,"gain":12,"mVol":-5},
                {"pgmSrc":"Nobody"},{"stlevel":5}],
        "anOuts":{"fct":"PAOut"},
        "anIns":[{"pgmSrc":"Feed","en":true},{"pgmSrc":"Own","gain":3}]})"),
                  channels, sources);

    // Slot 3 staying null shows that the fifth GPI element, which names "B", did not land in the
    // last entry.
    EXPECT_EQ(rear.gpis[0].channel, channel("A"));
    EXPECT_EQ(rear.gpis[3].channel, nullptr);
    EXPECT_EQ(rear.interfaces[0].interfaceGPI, 3u);
    EXPECT_EQ(rear.interfaces[0].interfaceGPO, 1u);
    EXPECT_EQ(rear.interfaces[0].programSource, sources[0].get()); // any type
    // Partylines keep the order of the JSON, B before A, and "P" is left out for its class. The
    // casts rely on SetUp creating the first two channels as DM_Partyline.
    EXPECT_EQ(rear.interfaces[0].partylines,
              (std::vector<const DM_Partyline*> { static_cast<DM_Partyline*>(channels[1].get()),
                                                  static_cast<DM_Partyline*>(channels[0].get()) }));
    EXPECT_EQ(rear.interfaces[0].stlevel, -1);
    EXPECT_EQ(rear.interfaces[0].inputAudio.gain, 12u);
    EXPECT_EQ(rear.interfaces[0].outputAudio.masterVolume, -5);
    EXPECT_EQ(rear.interfaces[1].programSource, nullptr);
    // Still the default: neither the second element, which has no "stlevel", nor the surplus third
    // one with 5 changed it.
    EXPECT_EQ(rear.interfaces[1].stlevel, -63);
    EXPECT_EQ(rear.analogOutputs[0].function, 0u);                   // "anOuts" was no array
    EXPECT_EQ(rear.analogInputs[0].programSource, sources[1].get()); // the device stream, not the SAP namesake
    EXPECT_TRUE(rear.analogInputs[0].enabled);
    EXPECT_EQ(rear.analogInputs[1].programSource, sources[2].get());
    EXPECT_EQ(rear.analogInputs[1].audio.gain, 3u);

    // With only the SAP source under that name, an analog input stays unresolved instead of
    // falling back to it.
    DM_IOSetting_SPST_Back sapOnly("S");
    DM_ProgramSourceList sap;
    sap.push_back(std::make_unique<DM_SAPProgramSource>("Feed"));
    sapOnly.readFrom(parse(R"({"anIns":[{"pgmSrc":"Feed"}]})"), channels, sap);
    EXPECT_EQ(sapOnly.analogInputs[0].programSource, nullptr);
}

// A public address may be named by "ch" under "PAOut" or by "PA" under "PAOutput", but "TTM"
// ignores "PA". A partyline under "PAOut" and any channel under "extSpk" leave the pointer null.
TEST_F(IOSettings, AnalogOutputsResolveByFunction)
{
    struct Case
    {
        const char* json;
        const char* channelName;
    };
    const Case cases[] = {
        { R"({"fct":"PAOut","ch":"P"})", "P" },     { R"({"fct":"PAOutput","PA":"P"})", "P" },
        { R"({"fct":"PAOut","ch":"A"})", nullptr }, { R"({"fct":"TTM","ch":"T"})", "T" },
        { R"({"fct":"TTM","PA":"T"})", nullptr },   { R"({"fct":"extSpk","ch":"P"})", nullptr },
    };
    for (const auto& c : cases)
    {
        DM_AnalogOutput output;
        output.readFrom(parse(c.json), channels, sources);
        EXPECT_EQ(output.channel, c.channelName ? channel(c.channelName) : nullptr) << c.json;
    }

    // The four levels are the distinct numbers 1 to 4, so a swapped or dropped member shows up in
    // the written text.
    DM_AnalogOutput output;
    output.readFrom(
        parse(R"({"anOutFctEn":true,"fct":"TTM","ch":"T","pgmSrc":"Own","mVol":1,"outFd":2,"pgmFd":3,"IFBdim":4})"),
        channels, sources);
    EXPECT_EQ(written(output),
              R"({"anOutFctEn":true,"fct":"TTM","mVol":1,"outFd":2,"pgmFd":3,"IFBdim":4,"ch":"T","pgmSrc":"Own"})");
}
