/*
 * Checks how the EDM_ExtendedRLNSystem model reads a JSON document and writes it back. Most checks
 * run text through readAndWrite, which parses it, fills a model and returns the compact text
 * written from that model, so key order counts as well as values. Golden files supply whole
 * documents, and short inline ones isolate a single rule: version choice, device mask, name lookup
 * or reset. Reading also resets numbering counters that are static and so shared by all models in
 * the process, which is why some tests set them by hand.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "model/native/DM_IOSettingRear.h"
#include "model/native/EDM_ExtendedRLNSystem.h"
#include "tests/model/native/ModelJson.h"

using modeltest::compact;
using modeltest::compactText;
using modeltest::goldenText;
using modeltest::parse;

namespace
{

// The values are allocated from the document's own allocator, so the text has to be made here,
// before doc goes out of scope.
std::string writeDocument(const EDM_ExtendedRLNSystem& system)
{
    rapidjson::Document doc(rapidjson::kObjectType);
    system.writeTo(doc, doc.GetAllocator());
    return compact(doc);
}

// A failed read is recorded with EXPECT_TRUE but doesn't stop the test, so the text returned then
// comes from whatever the model holds. The model belongs to the caller, who can go on to inspect
// the objects behind the text.
std::string readAndWrite(EDM_ExtendedRLNSystem& system, const std::string& text,
                         uint32_t mask = DM_FandorRLNSystem::maskAll)
{
    auto doc = parse(text);
    EXPECT_TRUE(system.readFrom(mask, doc));
    return writeDocument(system);
}

// Compared as text, so a new member or a changed key order in the writer must be repeated here.
// The version 33816576 is 0x02040000.
const char* const emptyDocument =
    R"({"version":33816576,"cmpH":0,"cnfH":0,"cfgName":"","nwAutoCfg":true,"DHCP":true,)"
    R"("nwIP":"0.0.0.0","nwMsk":"0.0.0.0","gwIP":"0.0.0.0","IPStart":"0.0.0.0","IPEnd":"0.0.0.0","extPTPM":false,"PTPDom":0,)"
    R"("chs":[],"pgmSrcs":[],"KWLANCfg":{"usKWLAN":false,"usrMngt":"none","users":[]},"roles":[],"IOSettings":[],)"
    R"("interCons":[],"devDefs":[],"modTim":"","ip4dev":false,"ip4ast":false,"usBP":false,"usWMBP":false,"usSPST":false,)"
    R"("spstOpts":0,"wmbpOpts":0})";

// Puts the type text before the name, because two settings may share a name: one "Desk" station
// shows up as "spstF Desk" and "spstB Desk". The order is that of the list.
std::vector<std::string> ioSettingNames(const DM_FandorRLNSystem& system)
{
    std::vector<std::string> names;
    for (auto& setting : system.IOSettings)
        names.push_back(std::string(DM_H::enumToText(setting->type, DM_H::s_iosettingsTypeStrings)) + " "
                        + setting->name);
    return names;
}

} // namespace

TEST(SystemDocument, NewRootWritesEveryMember)
{
    // A model just constructed has version 0; localCleanup is what gives it the current version.
    EDM_ExtendedRLNSystem system;
    EXPECT_EQ(system.version, 0u);
    EXPECT_TRUE(system.networkAutoConfig);

    system.localCleanup();
    EXPECT_EQ(writeDocument(system), emptyDocument);
}

// The golden text serves as input and as expected output, so a key that is dropped, renamed or
// moved on the way shows up as a difference.
TEST(SystemDocument, FullDocumentReadsAndWritesBackKeyForKey)
{
    const auto golden = compactText(goldenText("full_document.json"));
    EDM_ExtendedRLNSystem system;
    EXPECT_EQ(readAndWrite(system, golden), golden);

    // What the reader resolved, spot-checked through the pointers.
    ASSERT_EQ(system.channels.size(), 10u);
    ASSERT_EQ(system.roles.size(), 4u);
    // The casts here are unchecked and rely on the order of entries in the golden file: roles[0]
    // must be an spst role and roles[2] a kwlan one. Reordering that file means changing these
    // indexes too.
    auto& director = static_cast<DM_Role_SPST&>(*system.roles[0]);
    EXPECT_EQ(director.programSource, system.programSources[0].get());
    EXPECT_EQ(director.mainTwoWayKeySet.keys[0].channelConfig->channel, system.channels[0].get());
    auto& phone = static_cast<DM_Role_KWLAN&>(*system.roles[2]);
    ASSERT_EQ(phone.users.size(), 2u);
    // The role's first user is the second one in the configuration, so the link can't have come
    // from list position. Comparing addresses also shows that the role points at the shared record
    // and not at a copy.
    EXPECT_EQ(phone.users[0], system.KWLANConfig.users[1].get());
    auto& rear = static_cast<DM_IOSetting_SPST_Back&>(*system.IOSettings[1]);
    EXPECT_EQ(rear.analogInputs[0].programSource, system.programSources[3].get());
    EXPECT_EQ(system.modificationTime, "2024-05-01 10:00:00");
    // 4000000000 is above 2147483647, the largest signed 32-bit number, so a signed read of this
    // hash would fail here.
    EXPECT_EQ(system.conformanceHash, 4000000000u);
    EXPECT_EQ(system.IPEnd.ToString(), "10.20.1.250");

    // A second model reading the written text writes it again unchanged.
    EDM_ExtendedRLNSystem second;
    EXPECT_EQ(readAndWrite(second, writeDocument(system)), golden);
}

TEST(SystemDocument, LongAndLegacyKeysAreWrittenBackShort)
{
    EDM_ExtendedRLNSystem system;
    // The expected text comes from the other golden file, so both files must describe the same
    // system; edit them together.
    EXPECT_EQ(readAndWrite(system, goldenText("long_keys_document.json")),
              compactText(goldenText("full_document.json")));
}

TEST(SystemDocument, LegacyLayoutSplitsSpeakerStationEntries)
{
    EDM_ExtendedRLNSystem system;
    // The model keeps version 0 after the read, although the text written from it carries
    // 33816576.
    const auto written = readAndWrite(system, goldenText("legacy_document.json"));
    EXPECT_EQ(system.version, 0u);
    EXPECT_EQ(ioSettingNames(system),
              (std::vector<std::string> { "spstF Desk", "spstB Desk", "bp Belt", "wmbpF Wall" }));

    // A single speaker station entry of the old layout ends up in two objects: the microphones are
    // looked up in the front one, the outputs and interfaces in the back one.
    auto& front = static_cast<DM_IOSetting_SPST_Front&>(*system.IOSettings[0]);
    auto& back = static_cast<DM_IOSetting_SPST_Back&>(*system.IOSettings[1]);
    EXPECT_EQ(front.microphones[0].gain, 40u);
    ASSERT_EQ(back.gpos[0].channels.size(), 1u);
    EXPECT_EQ(back.gpos[0].channels[0]->name, "B");
    ASSERT_EQ(back.interfaces[0].partylines.size(), 1u);

    // Written in the current layout, with a version that makes it read back so.
    EXPECT_NE(written.find(R"({"version":33816576,)"), std::string::npos);
    EXPECT_EQ(written.find("deviceConfigs"), std::string::npos);
    // The written text takes the other reading path, as its version is no longer below 33554432.
    // Equal text and equal names show that the split entries aren't split again.
    EDM_ExtendedRLNSystem second;
    EXPECT_EQ(readAndWrite(second, written), written);
    EXPECT_EQ(ioSettingNames(second), ioSettingNames(system));
}

TEST(SystemDocument, VersionDecidesWhichIOSettingsAreRead)
{
    struct Case
    {
        const char* version;
        const char* expected;
    };
    // The limit is 33554432, or 0x02000000: that value itself selects "IOSettings", while 33554431
    // selects "deviceConfigs". Only an integer counts. The quoted number and 3.3554432e7, which
    // the parser holds as a double, both equal the limit and are still treated like a missing
    // version.
    const Case cases[] = {
        { R"("version":33554432,)", "bp Current" },  { R"("version":4294967295,)", "bp Current" },
        { R"("version":33554431,)", "bp Legacy" },   { "", "bp Legacy" },
        { R"("version":"33554432",)", "bp Legacy" }, { R"("version":3.3554432e7,)", "bp Legacy" },
    };
    for (const auto& c : cases)
    {
        EDM_ExtendedRLNSystem system;
        // Each version fragment brings its own trailing comma, so the empty one still gives valid
        // JSON. Both arrays are present each time, and the name that comes back tells which of
        // them was read.
        readAndWrite(
            system,
            std::string("{") + c.version
                + R"("IOSettings":[{"type":"bp","name":"Current"}],"deviceConfigs":[{"type":"bp","name":"Legacy"}]})");
        EXPECT_EQ(ioSettingNames(system), std::vector<std::string> { c.expected }) << c.version;
    }

    // A current document without "IOSettings" does not fall back to the legacy array.
    EDM_ExtendedRLNSystem system;
    readAndWrite(system, R"({"version":33816576,"deviceConfigs":[{"type":"bp","name":"Legacy"}]})");
    EXPECT_TRUE(system.IOSettings.empty());
}

TEST(SystemDocument, MaskSelectsTheDeviceKindsThatAreRead)
{
    // Besides the valid kinds, the lists hold entries that no mask lets in: "Spst" with a capital
    // letter, a role without a type, and the unknown types "odd", "x" and "none".
    const char* document = R"({"version":33816576,
        "KWLANCfg":{"usKWLAN":true,"users":[{"name":"u"}]},
        "roles":[{"type":"spst","name":"S"},{"type":"beltpack","name":"B"},{"type":"kwlan","name":"K","users":["u"]},
                 {"type":"wmbp","name":"W"},{"type":"Spst","name":"X"},{"name":"Y"}],
        "IOSettings":[{"type":"spstF","name":"S"},{"type":"spstB","name":"S"},{"type":"bp","name":"B"},{"type":"kwlan","name":"K"},
                      {"type":"wmbpF","name":"W"},{"type":"wmbpB","name":"W"},{"type":"odd","name":"X"}],
        "interCons":[{"type":"spst:vantor","name":"V"},{"type":"speakerstation:oltrix","name":"O"},{"type":"x","name":"X"}],
        "devDefs":[{"type":"spst"},{"type":"bp"},{"type":"kwlan"},{"type":"wmbp"},{"type":"none"}]})";

    struct Case
    {
        uint32_t mask;
        size_t roles, ioSettings, interconnects, defaults, users;
    };
    // The full mask keeps 4 of the 6 roles and 6 of the 7 settings. Bit 0x08 stands for kwlan, the
    // only kind that brings a user; 0xfff7 clears just that bit, so one role, one setting, one
    // default and the user go. Bits 0x10 and 0x20 each admit one interconnect and nothing else.
    const Case cases[] = {
        { 0xffff, 4, 6, 2, 4, 1 }, { 0x01, 1, 1, 0, 1, 0 },   { 0x02, 1, 2, 0, 1, 0 },
        { 0x04, 1, 2, 0, 1, 0 },   { 0x08, 1, 1, 0, 1, 1 },   { 0x10, 0, 0, 1, 0, 0 },
        { 0x20, 0, 0, 1, 0, 0 },   { 0xfff7, 3, 5, 2, 3, 0 }, { 0, 0, 0, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        EDM_ExtendedRLNSystem system;
        readAndWrite(system, document, c.mask);
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(system.roles.size(), c.roles);
        EXPECT_EQ(system.IOSettings.size(), c.ioSettings);
        EXPECT_EQ(system.interConnects.size(), c.interconnects);
        EXPECT_EQ(system.deviceDefaults.size(), c.defaults);
        EXPECT_EQ(system.KWLANConfig.users.size(), c.users);
        // The document says "usKWLAN":true for every case, so a false value here means the mask
        // kept the whole block from being read, not only its user list.
        EXPECT_EQ(system.KWLANConfig.usingKWLAN, c.users > 0);
    }

    // A wireless role read without "KWLANCfg" has no users.
    EDM_ExtendedRLNSystem system;
    // The role itself is kept; only the name "u" is dropped, as there is no user list to find it
    // in.
    readAndWrite(system, R"({"roles":[{"type":"kwlan","name":"K","users":["u"]}]})");
    ASSERT_EQ(system.roles.size(), 1u);
    EXPECT_TRUE(static_cast<DM_Role_KWLAN&>(*system.roles[0]).users.empty());
}

TEST(SystemDocument, NamesResolveOnlyAgainstListsReadBefore)
{
    // Members in an order unlike the writer's: the reader still goes channels, sources, users, roles ...
    EDM_ExtendedRLNSystem system;
    readAndWrite(system,
                 R"({"roles":[{"type":"bp","name":"R","pgmSrc":"S","mainKS":{"left":{"chCfg":{"ch":"A","type":"PL"}}}}],
        "pgmSrcs":[{"type":"SAP","name":"S"}],
        "chs":[{"name":"T","type":"TTM","PLs":["A"]},{"name":"A","type":"PL"}]})");
    // The role comes first in the text and still finds source "S", so the order of keys doesn't
    // matter. Order inside one list does: channel "T" names "A", which follows it in the same
    // array and isn't known yet, so its partylines stay empty.
    auto& role = static_cast<DM_Role_BP&>(*system.roles[0]);
    EXPECT_EQ(role.programSource, system.programSources[0].get());
    ASSERT_NE(role.mainKeySet.left.channelConfig, nullptr);
    EXPECT_TRUE(static_cast<DM_TalkToMultiplePartylines&>(*system.channels[0]).partylines.empty());
}

TEST(SystemDocument, ReadingReplacesEverythingButTheAutoConfigurationFlag)
{
    EDM_ExtendedRLNSystem system;
    // Loading a full document first gives the next read something to replace, and turns the flag
    // off so that a reset to its default of true would be noticed.
    readAndWrite(system, compactText(goldenText("full_document.json")));
    EXPECT_FALSE(system.networkAutoConfig);
    EXPECT_EQ(DM_Partyline::s_id, 2);
    EXPECT_EQ(DM_FastRoleSwitch::s_id, 3); // one in the list, then one per fast-role-switch key

    // Wrong kinds keep the reset values; "chs" as an object leaves the list empty and the counters alone.
    DM_Partyline::s_id = 7;
    // Each member here has a kind its reader doesn't accept: a quoted version, a number as name, 0
    // for a boolean, an address of three parts, -1 for the options. The counter was set to 7
    // beforehand so that the 0 checked below can only come from the reset.
    const auto written =
        readAndWrite(system, R"({"version":"2","cfgName":5,"DHCP":0,"nwIP":"10.1.1","chs":{},"pgmSrcs":null,
        "usBP":"true","spstOpts":-1})");
    // The expected text is that of an empty model with one difference, the flag that survived from
    // the first document. If the flag's text is ever missing from emptyDocument, replace throws
    // instead of comparing the wrong thing.
    std::string expected = emptyDocument;
    const std::string flagOn = R"("nwAutoCfg":true)";
    expected.replace(expected.find(flagOn), flagOn.size(), R"("nwAutoCfg":false)");
    EXPECT_EQ(written, expected);
    EXPECT_EQ(system.version, 0u);
    EXPECT_EQ(DM_Partyline::s_id, 0); // the reset before reading still clears them
    EXPECT_FALSE(system.networkAutoConfig);

    // The flag takes a new value only from a document that carries it.
    readAndWrite(system, R"({"networkAutoConfig":true})");
    EXPECT_TRUE(system.networkAutoConfig);
    system.localCleanup();
    EXPECT_TRUE(system.networkAutoConfig);
    EXPECT_EQ(system.version, DM_FandorRLNSystem::currentVersion);
}

TEST(SystemDocument, AModelGoingAwayLeavesTheSharedCountersAlone)
{
    // Another model may be numbering its records at the time (documents load on several threads).
    EDM_ExtendedRLNSystem reading;
    readAndWrite(reading, compactText(goldenText("full_document.json")));
    const auto partylines = DM_Partyline::s_id;
    const auto sources = DM_ProgramSource::s_id;
    {
        EDM_ExtendedRLNSystem other;
        readAndWrite(other, R"({"chs":[],"pgmSrcs":[]})");
        // Reading into the other model has changed the counters, so they are put back while it
        // still exists. What remains between here and the checks is its destructor alone.
        DM_Partyline::s_id = partylines;
        DM_ProgramSource::s_id = sources;
    }
    EXPECT_EQ(DM_Partyline::s_id, partylines);
    EXPECT_EQ(DM_ProgramSource::s_id, sources);
}

TEST(SystemDocument, SavingAfterLoadingAnOlderVersionWritesTheCurrentOne)
{
    EDM_ExtendedRLNSystem system;
    // 33751040 is 0x02030000, below the current 0x02040000, and the model keeps it as read. The
    // cleanup before saving is what raises it.
    readAndWrite(system, R"({"version":33751040,"cfgName":"Older"})");
    EXPECT_EQ(system.version, 0x02030000u);

    // The document owner resets and refills the model before each save.
    system.localCleanup();
    system.configName = "Older";
    EXPECT_NE(writeDocument(system).find(R"({"version":33816576,)"), std::string::npos);
}

TEST(SystemDocument, EveryGoldenDocumentIsStableThroughReadAndWrite)
{
    // Guards against a loop that finds no documents and so passes without checking anything.
    size_t documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(MODEL_GOLDEN_DIR))
    {
        if (entry.path().extension() != ".json")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++documents;

        EDM_ExtendedRLNSystem first, second;
        // The second text is compared with the first written one, not with the file, since files
        // with long keys or the old layout are meant to come out different. A new .json file in
        // the folder is covered without a change here.
        const auto written = readAndWrite(first, goldenText(entry.path().filename().string()));
        EXPECT_EQ(readAndWrite(second, written), written);
    }
    EXPECT_GE(documents, 3u);
}
