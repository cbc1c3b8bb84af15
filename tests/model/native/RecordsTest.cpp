/*
 * Checks how the model's records are read from JSON and written back: channels, program sources,
 * the wireless configuration with its users, and device defaults. Most round trips compare against
 * a golden text, read that text into new records and expect the same text again. The other tests
 * feed incomplete or mistyped input and pin down whether a list stops, skips or keeps an element,
 * and whether a member keeps its old value. Ids come from process-wide counters, so the fixture
 * resets them before each test and some tests reset them again between two reads.
 */
#include <gtest/gtest.h>

#include "model/native/DM_Channel.h"
#include "model/native/DM_DeviceDefault.h"
#include "model/native/DM_KWLANConfig.h"
#include "model/native/DM_ProgramSource.h"
#include "tests/model/native/ModelJson.h"

using modeltest::compact;
using modeltest::compactText;
using modeltest::parse;
using modeltest::written;

namespace
{
// Lets an address be given as text inside an expression, which the constructors' calls below need.
KIP Address(const char* text)
{
    KIP address;
    address.SetFromString(text);
    return address;
}

/** Instance counters are process-wide; each test starts them from 0 as a document load does. */
class Records : public ::testing::Test
{
protected:
    // Tests also call this directly before reading a second list, so that its ids start from 0
    // again.
    void SetUp() override { modeltest::resetInstanceCounters(); }

    // The parsed document ends with this call while the channels live on, so the records must not
    // refer to its memory.
    static DM_ChannelList readChannels(const std::string& json)
    {
        auto doc = parse(json);
        DM_ChannelList channels;
        DM_Channel::readList(doc, channels);
        return channels;
    }

    // As with the channels, the sources outlive the document they were read from.
    static DM_ProgramSourceList readSources(const std::string& json)
    {
        auto doc = parse(json);
        DM_ProgramSourceList sources;
        DM_ProgramSource::readList(doc, sources);
        return sources;
    }

    // Works for any list whose elements point to records with a writeTo, so channels and program
    // sources share it.
    template <typename List>
    static std::string writeList(const List& list)
    {
        rapidjson::Document doc(rapidjson::kArrayType);
        for (const auto& record : list)
        {
            // PushBack moves the value out of element, so each record gets a new one. The members
            // are allocated from the document's allocator because the document holds them
            // afterwards.
            rapidjson::Value element(rapidjson::kObjectType);
            record->writeTo(element, doc.GetAllocator());
            doc.PushBack(element, doc.GetAllocator());
        }
        return compact(doc);
    }

    static std::vector<std::string> namesOf(const DM_ChannelList& channels)
    {
        std::vector<std::string> names;
        for (const auto& c : channels)
            names.push_back(c->name);
        return names;
    }
};

// Gives the numbers without brackets: zeros(3) is "0,0,0", and zeros(0) is empty.
std::string zeros(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "0" : ",0");
    return text;
}

} // namespace

//==============================================================================
TEST_F(Records, ChannelsWriteTheirMembersInOrder)
{
    // The list holds each channel kind, some with full and some with default members, so that the
    // golden shows both forms.
    DM_ChannelList channels;
    channels.push_back(std::make_unique<DM_Partyline>("PL A", Address("239.1.1.1")));
    channels.push_back(std::make_unique<DM_Partyline>("PL B", Address("239.1.1.2")));
    // The record is filled through its own type first; once it is in the list it is seen as a
    // DM_Channel.
    auto ttm = std::make_unique<DM_TalkToMultiplePartylines>("TTM 1", Address("239.1.1.3"));
    // The order is the reverse of the channel list, which shows that "PLs" follows the record's
    // own order. The pointers stay valid while the list grows, because the partylines are separate
    // heap objects and only their owners move.
    ttm->partylines = { static_cast<DM_Partyline*>(channels[1].get()), static_cast<DM_Partyline*>(channels[0].get()) };
    channels.push_back(std::move(ttm));
    channels.push_back(std::make_unique<DM_TalkToMultiplePartylines>("TTM 2"));
    channels.push_back(std::make_unique<DM_PublicAddress>("PA 1", "v=0", Address("239.2.2.2")));
    channels.push_back(std::make_unique<DM_ControlOutput>("Door", 2));
    channels.push_back(std::make_unique<DM_ControlOutput>("Lamp"));
    channels.push_back(std::make_unique<DM_Channel>(DM_CT_MicKill, "Kill"));
    channels.push_back(std::make_unique<DM_Channel>(DM_CT_SystemSilent, "Silent"));
    channels.push_back(std::make_unique<DM_Channel>(DM_CT_SystemMute, "Mute"));
    channels.push_back(std::make_unique<DM_FastRoleSwitch>("Swap"));

    // The golden is compacted, so its layout is free, but the order of the members counts. A
    // talk-to-multiple channel made in code has "TTA" true, and a control output without a type
    // writes an empty text.
    const auto golden = compactText(R"([
        {"name":"PL A","type":"PL","mcIP":"239.1.1.1"},
        {"name":"PL B","type":"PL","mcIP":"239.1.1.2"},
        {"name":"TTM 1","type":"TTM","mcIP":"239.1.1.3","PLs":["PL B","PL A"],"TTA":true},
        {"name":"TTM 2","type":"TTM","mcIP":"0.0.0.0","PLs":[],"TTA":true},
        {"name":"PA 1","type":"PA","SDP":"v=0","mcIP":"239.2.2.2"},
        {"name":"Door","type":"ctrlOut","ctrlOutTyp":"togBtn"},
        {"name":"Lamp","type":"ctrlOut","ctrlOutTyp":""},
        {"name":"Kill","type":"micKill"},
        {"name":"Silent","type":"sysSlt"},
        {"name":"Mute","type":"sysMut"},
        {"name":"Swap","type":"FRS"}])");
    EXPECT_EQ(writeList(channels), golden);

    // Read back and written again, nothing changes.
    SetUp();
    // The golden serves as input here, so reading has to restore whatever writing put out,
    // including the reversed partyline names.
    auto reread = readChannels(golden);
    EXPECT_EQ(writeList(reread), golden);

    // 12 has no channel type text, so "?" is written; the name is not affected.
    EXPECT_EQ(written(DM_Channel((DM_ChannelType) 12, "Odd")), R"({"name":"Odd","type":"?"})");
}

// An element that cannot be used ends the reading; it is not skipped. The channels before it are
// kept and those after it are lost, even when they are well formed.
TEST_F(Records, ChannelListStopsAtTheFirstUnusableElement)
{
    struct Case
    {
        const char* json;
        std::vector<std::string> names;
    };
    // In the first row the third element has no name, so A and B remain and D is never reached. An
    // empty name, an unknown or empty type, a type that is no text and an element that is no
    // object end the list as well. The long type texts are accepted, but with their exact case:
    // "partyline" reads and "Partyline" stops.
    const Case cases[] = {
        { R"([{"name":"A","type":"PL"},{"name":"B","type":"PL"},{"type":"PL"},{"name":"D","type":"PL"}])",
          { "A", "B" } },
        { R"([{"name":"A","type":"partyline"},{"name":"B","type":"Partyline"},{"name":"C","type":"PL"}])", { "A" } },
        { R"([{"name":"A","type":"PL"},{"name":"","type":"PL"},{"name":"C","type":"PL"}])", { "A" } },
        { R"([{"name":"A","type":""},{"name":"C","type":"PL"}])", {} },
        { R"([{"name":"A","type":"PL"},{"name":"B","type":1}])", { "A" } },
        { R"([{"name":"A","type":"PL"},"B",{"name":"C","type":"PL"}])", { "A" } },
        { R"([{"channel":"A","type":"PL"}])", {} },
        { R"([{"name":"K","type":"micKill"},{"name":"S","type":"systemSilent"},{"name":"F","type":"fastRoleSwitch"}])",
          { "K", "S", "F" } },
    };
    for (const auto& c : cases)
    {
        // Each row is read as if it were a new document, with the counters back at 0.
        SetUp();
        EXPECT_EQ(namesOf(readChannels(c.json)), c.names) << c.json;
    }
}

TEST_F(Records, ChannelsAreNumberedPerClassAndReadTheirMembers)
{
    // The three control outputs give their type under different member names, and the plain
    // channel K stands between classes that count.
    auto channels = readChannels(R"([
        {"name":"A","type":"PL","mcIP":"239.0.0.1"},
        {"name":"B","type":"PL"},
        {"name":"P","type":"PA","SDP":"v=0"},
        {"name":"G1","type":"ctrlOut","gpotype":"togBtn"},
        {"name":"G2","type":"ctrlOut","ctrlOutputType":"pushButton"},
        {"name":"G3","type":"ctrlOut","ctrlOutTyp":"bogus","gpotype":"togBtn"},
        {"name":"K","type":"micKill"},
        {"name":"F","type":"FRS"}])");
    // The lines below index up to 7, so a shorter list has to end the test here.
    ASSERT_EQ(channels.size(), 8u);

    // Each class counts for itself: A and B take 0 and 1, P starts again at 0, and G1 to G3 take
    // 0, 1 and 2. The plain channel K has id 0.
    const std::vector<int32_t> ids { 0, 1, 0, 0, 1, 2, 0, 0 };
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(channels[i]->id, ids[i]) << channels[i]->name;

    EXPECT_EQ(static_cast<DM_Partyline&>(*channels[0]).multicastAddress.ToString(), "239.0.0.1");
    // A partyline without "mcIP" has the zero address.
    EXPECT_EQ(static_cast<DM_Partyline&>(*channels[1]).multicastAddress.ToString(), "0.0.0.0");
    EXPECT_EQ(static_cast<DM_PublicAddress&>(*channels[2]).SDP, "v=0");
    // "gpotype" is accepted when the short name "ctrlOutTyp" is absent, and "togBtn" is type 2.
    EXPECT_EQ(static_cast<DM_ControlOutput&>(*channels[3]).controlOutputType, 2u);
    EXPECT_EQ(static_cast<DM_ControlOutput&>(*channels[4]).controlOutputType, 1u);
    // G3 has both names. The unknown text under the short name gives 0, and the valid "gpotype"
    // beside it is not tried.
    EXPECT_EQ(static_cast<DM_ControlOutput&>(*channels[5]).controlOutputType, 0u); // the short form decides
    // The counter holds the next free id: after the ids 0 and 1 it stands at 2.
    EXPECT_EQ(DM_Partyline::s_id, 2);
}

TEST_F(Records, TalkToMultipleResolvesOnlyEarlierPartylines)
{
    // Names are resolved while the list is being read, so a talk-to-multiple channel finds just
    // the partylines that stand before it. A list has to keep its partylines ahead of the channels
    // that refer to them.
    auto channels = readChannels(R"([
        {"name":"Early","type":"TTM","PLs":["A","B"]},
        {"name":"A","type":"PL"},
        {"name":"P","type":"PA"},
        {"name":"B","type":"PL"},
        {"name":"Late","type":"TTM","PLs":["B","A","B","P","Missing"],"TTA":true},
        {"name":"NoFlag","type":"TTM","TTA":"yes"}])");
    ASSERT_EQ(channels.size(), 6u);

    auto& early = static_cast<DM_TalkToMultiplePartylines&>(*channels[0]);
    auto& late = static_cast<DM_TalkToMultiplePartylines&>(*channels[4]);
    auto& noFlag = static_cast<DM_TalkToMultiplePartylines&>(*channels[5]);
    // A and B exist in the finished list but came after this element, and the names are not tried
    // again later.
    EXPECT_TRUE(early.partylines.empty());
    // Without the member the flag reads as false, while a channel made in code starts with true.
    EXPECT_FALSE(early.talkToAll);
    // The names B, A, B, P, Missing give B, A, B: the order and the repetition stay. P is a public
    // address and Missing does not exist, so both drop out without a gap.
    const std::vector<const DM_Partyline*> expected { static_cast<DM_Partyline*>(channels[3].get()),
                                                      static_cast<DM_Partyline*>(channels[1].get()),
                                                      static_cast<DM_Partyline*>(channels[3].get()) };
    EXPECT_EQ(late.partylines, expected);
    EXPECT_TRUE(late.talkToAll);
    // "yes" is a text and not a boolean, so it does not switch the flag on.
    EXPECT_FALSE(noFlag.talkToAll);
    EXPECT_EQ(early.id, 0);
    EXPECT_EQ(late.id, 1);
}

TEST_F(Records, NameLookupsKeepTheOrderOfTheNames)
{
    auto channels = readChannels(R"([
        {"name":"X","type":"PL"},{"name":"X","type":"PA"},{"name":"Y","type":"PA"},{"name":"Y","type":"PL"}])");

    // The vector starts with an entry that must be gone afterwards, because the lookup replaces
    // the content and does not add to it.
    std::vector<const DM_Channel*> found { channels[0].get() };
    // Both X and Y exist with two types. Asked for public addresses, Y gives element 2 and X gives
    // element 1, whichever comes first in the list; Z gives nothing, and the second Y gives
    // element 2 again.
    _Fill_DM_ConstChannels(found, channels, DM_CT_PublicAddress, { "Y", "X", "Z", "Y" });
    EXPECT_EQ(found, (std::vector<const DM_Channel*> { channels[2].get(), channels[1].get(), channels[2].get() }));

    // An empty list of names still clears the result of the call before.
    _Fill_DM_ConstChannels(found, channels, DM_CT_PublicAddress, {});
    EXPECT_TRUE(found.empty());

    std::vector<const DM_Partyline*> partylines;
    // Y leads past the public address to the partyline at index 3. The lower case x does not match
    // X.
    _Fill_DM_ConstPartylines(partylines, channels, { "Y", "x" });
    ASSERT_EQ(partylines.size(), 1u);
    EXPECT_EQ(partylines[0], channels[3].get());

    // A plain channel record carrying the partyline type is not a partyline.
    DM_ChannelList odd;
    odd.push_back(std::make_unique<DM_Channel>(DM_CT_Partyline, "Q"));
    // The vector still holds the partyline found above, so being empty here also shows that it was
    // cleared.
    _Fill_DM_ConstPartylines(partylines, odd, { "Q" });
    EXPECT_TRUE(partylines.empty());
}

//==============================================================================
TEST_F(Records, ProgramSourcesWriteAndReadBack)
{
    // One source of each kind is used, and one of them has channel 0, which must be written like
    // the others.
    DM_ProgramSourceList sources;
    sources.push_back(std::make_unique<DM_AES67ProgramSource>("Stream A", 5, "v=0\r\no=- 1 1 IN IP4 10.0.0.1"));
    sources.push_back(std::make_unique<DM_SAPProgramSource>("Sap", 0, "Studio"));
    sources.push_back(std::make_unique<DM_RavennaProgramSource>("Rav", 2, "Desk"));
    sources.push_back(std::make_unique<DM_KorvaneDeviceProgramSource>("Dev", Address("239.3.3.3"), 3));

    // The raw string holds the line breaks as JSON escapes, while the literal above holds the real
    // characters; writing has to turn the one into the other.
    const auto golden = compactText(R"([
        {"type":"AES67","name":"Stream A","ch":5,"SDP":"v=0\r\no=- 1 1 IN IP4 10.0.0.1"},
        {"type":"SAP","name":"Sap","ch":0,"strmName":"Studio"},
        {"type":"Ravenna","name":"Rav","ch":2,"strmName":"Desk"},
        {"type":"Korvane","name":"Dev","ch":3,"mcIP":"239.3.3.3"}])");
    EXPECT_EQ(writeList(sources), golden);

    SetUp();
    auto reread = readSources(golden);
    ASSERT_EQ(reread.size(), 4u);
    // The device stream keeps its channel too, so a load and save loses nothing.
    EXPECT_EQ(reread[3]->channel, 3u);
    EXPECT_EQ(writeList(reread), golden);
}

TEST_F(Records, ProgramSourceTypesAreShortTextsOnly)
{
    // A source with an unknown or missing type is skipped and the reading goes on, unlike a
    // channel list, which stops. Of the five elements, A, the nameless one and K remain.
    auto sources = readSources(R"([
        {"type":"AES67","name":"A","ch":-1},
        {"type":"aes67","name":"B"},
        {"name":"C"},
        {"type":"SAP","ch":7},
        {"type":"Korvane","name":"K","mcIP":"not an address"}])");
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0]->name, "A");
    // A negative channel cannot be held in the unsigned member, which stays at 0.
    EXPECT_EQ(sources[0]->channel, 0u);
    EXPECT_EQ(sources[0]->id, 0);
    EXPECT_EQ(sources[1]->type, DM_PST_SAP);
    EXPECT_EQ(sources[1]->name, ""); // a nameless source is still read
    EXPECT_EQ(sources[1]->channel, 7u);
    // Ids run across the source types, and the two skipped elements do not use one up: the AES67
    // source has 0 and the SAP source has 1.
    EXPECT_EQ(sources[1]->id, 1);
    // The text that is no address leaves the zero address, and the source itself is kept.
    EXPECT_EQ(static_cast<DM_KorvaneDeviceProgramSource&>(*sources[2]).multicastAddress.ToString(), "0.0.0.0");

    // The three variables start with values that are not defaults, to show which of them the call
    // overwrites.
    DM_ProgramSourceType type = DM_PST_SAP;
    std::string name = "kept";
    uint32_t channel = 9;
    // The type is set in any case and becomes DM_PST_None for the unknown "sap". The name and the
    // channel have the wrong JSON kinds and keep what the caller had put in.
    DM_ProgramSource::getFrom(parse(R"({"type":"sap","name":5,"ch":"1"})"), type, name, channel);
    EXPECT_EQ(type, DM_PST_None);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(channel, 9u);

    // An empty name is searched like any other and finds the nameless source. The search respects
    // case, so "a" does not find "A" and gives null.
    EXPECT_EQ(DM_ProgramSource::find(sources, ""), sources[1].get());
    EXPECT_EQ(DM_ProgramSource::find(sources, "a"), nullptr);
}

//==============================================================================
TEST_F(Records, WirelessConfigurationWritesAllMembers)
{
    // A new configuration writes its user list too, as an empty array.
    DM_KWLANConfig config;
    EXPECT_EQ(written(config), R"({"usKWLAN":false,"usrMngt":"none","users":[]})");

    config.usingKWLAN = true;
    config.userManagement = DM_KUM_Strict;
    config.users.push_back(std::make_unique<DM_KWLANUser>(DM_KWLANUser { "ann", "h1" }));
    // The empty password hash is written as an empty text, so the member is not left out.
    config.users.push_back(std::make_unique<DM_KWLANUser>(DM_KWLANUser { "bob", "" }));
    const auto golden = compactText(R"({"usKWLAN":true,"usrMngt":"strict",
        "users":[{"name":"ann","pwHsh":"h1"},{"name":"bob","pwHsh":""}]})");
    EXPECT_EQ(written(config), golden);

    DM_KWLANConfig reread;
    // Reading goes into a new record, so the equal text cannot come from values that were already
    // there.
    reread.readFrom(parse(golden));
    EXPECT_EQ(written(reread), golden);
}

TEST_F(Records, WirelessConfigurationReadsEveryUserElement)
{
    struct Case
    {
        const char* json;
        bool inUse;
        uint32_t management;
        size_t users;
    };
    // Long member names are read like the short ones. The number 1 is no boolean and leaves false,
    // and an unknown text for the management, whether "Strict" or empty, gives 0. The user array
    // yields one user for each element, so the number 5 and the repeated name count too and the
    // result is 4.
    const Case cases[] = {
        { R"({"usKWLAN":true,"usrMngt":"strict"})", true, 1, 0 },
        { R"({"usingKWLAN":true,"userManagement":"strict"})", true, 1, 0 },
        { R"({"usKWLAN":1,"usrMngt":"Strict"})", false, 0, 0 },
        { R"({"usrMngt":""})", false, 0, 0 },
        { R"({"usrMngt":"@-"})", false, 0, 0 },
        { R"({"users":[{"name":"a"},5,{"pwHsh":"x"},{"name":"a","pwHsh":"y"}]})", false, 0, 4 },
        { R"({"users":{}})", false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        DM_KWLANConfig config;
        config.readFrom(parse(c.json));
        EXPECT_EQ(config.usingKWLAN, c.inUse) << c.json;
        // The cast compares the enumeration by its number, in which "strict" is 1.
        EXPECT_EQ((uint32_t) config.userManagement, c.management) << c.json;
        EXPECT_EQ(config.users.size(), c.users) << c.json;
    }

    DM_KWLANConfig config;
    // The 7 in the middle becomes a user with empty texts, so the users after it keep the index
    // they have in the JSON.
    config.readFrom(parse(R"({"users":[{"name":"a","pwHsh":"1"},7,{"name":"c"}]})"));
    ASSERT_EQ(config.users.size(), 3u);
    EXPECT_EQ(config.users[1]->name, "");
    EXPECT_EQ(config.users[1]->passwordHash, "");
    EXPECT_EQ(config.users[2]->passwordHash, "");

    std::vector<const DM_KWLANUser*> found;
    // As with the channels, the result follows the names: c gives user 2, nobody gives nothing, a
    // gives user 0, and the second c gives user 2 again.
    _Fill_DM_KWLANUsers(found, config.users, { "c", "nobody", "a", "c" });
    EXPECT_EQ(found, (std::vector<const DM_KWLANUser*> { config.users[2].get(), config.users[0].get(),
                                                         config.users[2].get() }));
}

//==============================================================================
TEST_F(Records, DeviceDefaultsWriteTheirKindsMembers)
{
    // Each kind writes 32 partyline faders, and they are 0 in a new record.
    const auto faders = "[" + zeros(32) + "]";
    struct Case
    {
        uint32_t kind;
        std::string golden;
    };
    // The kinds differ in their master volumes and in the display member. The wireless kind
    // DM_DK_KWLAN has neither, and its sidetone starts at -63 where the others have -12.
    const Case cases[] = {
        { DM_DK_SPST,
          R"({"type":"spst","volMstOutSpk":-12,"volMstOutHs":-12,"volMstOutExtSpk1":-12,"volMstOutExtSpk2":-12,)"
          R"("volSTFd":-12,"volPgmFd":-18,"volBzFd":-24,"volPLFds":)"
              + faders + "}" },
        { DM_DK_BP,
          R"({"type":"bp","volMstOut":-12,"volSTFd":-12,"volPgmFd":-18,"volBzFd":-24,"dspScrFlp":false,"volPLFds":)"
              + faders + "}" },
        { DM_DK_KWLAN, R"({"type":"kwlan","volSTFd":-63,"volPgmFd":-18,"volBzFd":-24,"volPLFds":)" + faders + "}" },
        { DM_DK_WMBP,
          R"({"type":"wmbp","volMstOutSpk":-12,"volMstOutHs":-12,"volSTFd":-12,"volPgmFd":-18,"volBzFd":-24,)"
          R"("dspScrFlp":false,"volPLFds":)"
              + faders + "}" },
    };
    for (const auto& c : cases)
    {
        auto record = DM_DeviceDefault::create(c.kind);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(written(*record), c.golden);

        // Read from only its type, a record keeps its defaults.
        auto reread = DM_DeviceDefault::create(c.kind);
        // The type text comes from the same table the model uses, so the row needs no second
        // spelling of it. No other member is given, and so no default may change.
        reread->readFrom(
            parse(std::string(R"({"type":")") + DM_H::enumToText(c.kind, DM_H::s_deviceDefaultStrings) + "\"}"));
        EXPECT_EQ(written(*reread), c.golden);
    }
    // 0 and 5 stand for no kind; create answers with null, which callers have to check.
    EXPECT_EQ(DM_DeviceDefault::create(0), nullptr);
    EXPECT_EQ(DM_DeviceDefault::create(5), nullptr);
}

TEST_F(Records, DeviceDefaultsReadIntegersOnly)
{
    DM_DeviceDefault_BP bp;
    // The text "-6" and the fraction form -1.0 are no integers, so sidetone and program keep -12
    // and -18. "vol_BuzFdr" is one of the accepted names for the buzzer volume.
    bp.readFrom(parse(R"({"volMstOut":-6,"volSTFd":"-6","volPgmFd":-1.0,"vol_BuzFdr":-30,"dspScrFlp":true})"));
    EXPECT_EQ(bp.masterOutput, -6);
    EXPECT_EQ(bp.sidetoneFader, -12);
    EXPECT_EQ(bp.programFader, -18);
    EXPECT_EQ(bp.buzzerFader, -30);
    EXPECT_TRUE(bp.screenFlipped);

    DM_DeviceDefault_SPST spst;
    // Here the buzzer volume comes under its long name, and positive levels are taken as well.
    spst.readFrom(parse(R"({"dspScrFlp":true,"volume_BuzzerFader":-3,"volume_MasterOutputHeadset":4})"));
    EXPECT_EQ(spst.buzzerFader, -3);
    EXPECT_EQ(spst.masterOutputHeadset, 4);
    // This kind has no flipped display, so the member is ignored on reading and must not turn up
    // in the output.
    EXPECT_EQ(written(spst).find("dspScrFlp"), std::string::npos);

    struct Case
    {
        std::string faders;
        std::vector<int32_t> expected;
    };
    // Builds the numbers 1 to 40 separated by commas, eight more than there are faders.
    std::string forty;
    for (int i = 1; i <= 40; ++i)
        forty += (i == 1 ? "" : ",") + std::to_string(i);
    // The first row fills all 32 faders and drops 33 to 40. In the third row 4294967295 is above
    // and -2147483649 just below the 32-bit range; their places stay at 0, and the 7 still lands
    // at index 7. An object instead of an array sets nothing.
    const Case cases[] = {
        { "[" + forty + "]", { 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                               17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32 } },
        { "[-1,-2,-3]", { -1, -2, -3 } },
        // Values that are no 32-bit integers are no fader levels.
        { R"([5,"x",1.5,4294967295,-2147483649,null,true,7])", { 5, 0, 0, 0, 0, 0, 0, 7 } },
        { R"({"0":1})", {} },
    };
    for (const auto& c : cases)
    {
        DM_DeviceDefault_KWLAN kwlan;
        kwlan.partylineFaders.fill(99);
        kwlan.partylineFaders.fill(0);
        kwlan.readFrom(parse(R"({"volPLFds":)" + c.faders + "}"));
        std::vector<int32_t> expected = c.expected;
        // The rows list just the leading values. [-1,-2,-3] grows to 32 entries with 29 zeros,
        // which match the zeros filled in before the read.
        expected.resize(32, 0);
        EXPECT_EQ(std::vector<int32_t>(kwlan.partylineFaders.begin(), kwlan.partylineFaders.end()), expected)
            << c.faders;
    }

    // Elements beyond the array keep what the record had.
    DM_DeviceDefault_WMBP wmbp;
    // -5 is not the default, so an element that was left alone can be told from one that was reset
    // to 0.
    wmbp.partylineFaders.fill(-5);
    wmbp.readFrom(parse(R"({"vol_PLFdrs":[1]})"));
    EXPECT_EQ(wmbp.partylineFaders[0], 1);
    EXPECT_EQ(wmbp.partylineFaders[1], -5);
}
