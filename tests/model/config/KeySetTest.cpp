/*
 * Checks how configuration key sets are created, changed, compared, hashed and converted to and
 * from native key records. The fixture fills a recording document with native channels and two
 * control outputs, because the conversion looks up most destinations there by type and name. Tests
 * then set keys either through SetChannelIdentity, which also picks a talk mode and marks the
 * document, or by writing the fields directly when those side effects would spoil the case.
 * Results are read from the key's fields, from the JSON text that nativeKey returns, or from the
 * document's modified count.
 */
#include "tests/model/config/ConfigTestSupport.h"

#include "model/native/DM_KeySet.h"

using configtest::RecordingDocument;

namespace
{
/** A document whose native model holds one channel of every kind a key can reach. */
struct Keys : public ::testing::Test
{
    void SetUp() override
    {
        configtest::resetNativeCounters();
        auto& channels = document.nativeChannels;
        channels.push_back(std::make_unique<DM_Partyline>("PL|1"));
        channels.push_back(std::make_unique<DM_PublicAddress>("PA 1"));
        channels.push_back(std::make_unique<DM_TalkToMultiplePartylines>("TTM 1"));
        channels.push_back(std::make_unique<DM_ControlOutput>("Door", 2));
        channels.push_back(std::make_unique<DM_ControlOutput>("Bell", 1));
        channels.push_back(std::make_unique<DM_Channel>(DM_CT_MicKill, "Mic Kill"));
        channels.push_back(std::make_unique<DM_Channel>(DM_CT_SystemSilent, "System|Silent"));
        channels.push_back(std::make_unique<DM_Channel>(DM_CT_SystemMute, "System|Mute"));

        // "Door" is made a toggle button while "Bell" keeps the type its constructor gave it.
        // Tests need both: a key on "Door" ends up as TalkToggle, a key on "Bell" as TalkPush.
        auto door = new KControlOutput(&document, "Door");
        door->m_ControlOutputType = KControlOutput::ToggleButton;
        document.controlOutputs.Add(door);
        document.controlOutputs.Add(new KControlOutput(&document, "Bell"));
        // Cleared last, so that a test counts only the marks its own calls make and may compare
        // with plain numbers such as 0 or 1.
        document.modifiedCount = 0;
    }

    // Converts the key into a fresh native record and returns that record as JSON without white
    // space, so one string comparison covers presence, order and value of the members. The key is
    // not const because the conversion may change its talk mode, as the control output test below
    // shows.
    std::string nativeKey(KChannelConfig& key)
    {
        DM_KeySetConfig native;
        key.To_DM_KeySetConfig(native);
        rapidjson::Document doc(rapidjson::kObjectType);
        native.writeTo(doc, doc.GetAllocator());
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        return buffer.GetString();
    }

    RecordingDocument document;
};
} // namespace

TEST_F(Keys, NewKeySetsHaveTheirKindsKeyCount)
{
    // Each pair is a kind and the number of keys a new set of that kind holds. Kind 5 is not a key
    // set kind that brings keys, so its set is simply empty.
    const std::pair<int, int> kinds[] = { { 17, 2 }, { 18, 4 }, { 19, 4 }, { 20, 4 },
                                          { 21, 4 }, { 22, 2 }, { 23, 4 }, { 5, 0 } };
    for (auto [kind, count] : kinds)
        EXPECT_EQ(KKeySet(&document, kind).GetCount(), count) << kind;

    KKeySet main(&document, DT_BeltpackMainKeySet);
    for (auto* key : main.GetKeys())
    {
        // A destination type of -1 means the key is unassigned. Talk, IFB and call are
        // nevertheless on from the start, so assigning a destination is enough to get a working
        // key.
        EXPECT_EQ(key->m_DestinationType, -1);
        EXPECT_EQ(key->m_TalkMode, (int) KChannelConfig::TalkAuto);
        EXPECT_TRUE(key->m_TalkEnabled && key->m_IFB && key->m_CallButton);
        EXPECT_FALSE(key->m_QuietMode || key->m_Isolate);
        EXPECT_EQ(key->m_RolePriority, 3);
    }
}

TEST_F(Keys, SetChannelIdentityChoosesTheTalkMode)
{
    struct Case
    {
        int type;
        int talkMode;
    };
    // The last two rows are types for which no talk mode is chosen: they come out as TalkLatch,
    // which is the mode the loop puts into the key before the call.
    const Case cases[] = {
        { DT_Channel, KChannelConfig::TalkAuto },
        { DT_PublicAddress, KChannelConfig::TalkPush },
        { DT_Control, KChannelConfig::TalkPush },
        { DT_TTMGroup, KChannelConfig::TalkPush },
        { DT_MicKill, KChannelConfig::TalkPush },
        { DT_SystemMute, KChannelConfig::TalkPush },
        { DT_SystemSilent, KChannelConfig::TalkToggle },
        { DT_FastRoleSwitch, KChannelConfig::TalkRoleChange },
        { -1, KChannelConfig::TalkLatch },
        { DT_ProgramInput, KChannelConfig::TalkLatch },
    };
    for (const auto& c : cases)
    {
        KChannelConfig key(&document);
        // The start values are the opposite of what the call has to leave behind: latch is not the
        // mode chosen for a destination in the table, talk is off and quiet is on.
        key.m_TalkMode = KChannelConfig::TalkLatch;
        key.m_TalkEnabled = false;
        key.m_QuietMode = true;
        document.modifiedCount = 0;

        // A fresh key has type -1 and an empty name, so the name "X" makes even the -1 row a new
        // identity. Without a differing name that row would count as unchanged and the document
        // would not be marked.
        key.SetChannelIdentity(c.type, "X");
        EXPECT_EQ(key.m_TalkMode, c.talkMode) << c.type;
        EXPECT_TRUE(key.m_TalkEnabled);
        EXPECT_FALSE(key.m_QuietMode);
        EXPECT_EQ(document.modifiedCount, 1);

        // Quiet is switched on by hand to detect a second reset. The repeated call has to return
        // before touching the key, otherwise quiet would be cleared and the count would reach 2.
        key.m_QuietMode = true;
        key.SetChannelIdentity(c.type, "X"); // the same destination again
        EXPECT_TRUE(key.m_QuietMode);
        EXPECT_EQ(document.modifiedCount, 1);
    }
}

TEST_F(Keys, CheckTalkModeValue)
{
    struct Case
    {
        int type;
        const char* name;
        int before, after;
    };
    // Modes outside the known range, such as 7 or -1, become auto for a partyline, while a valid
    // latch stays. Mic kill and system keys are forced to their one mode. A control key follows
    // its output; when the output is not in the document, as with "Gone", toggle is kept but auto
    // turns into push.
    const Case cases[] = {
        { DT_Channel, "PL|1", 7, KChannelConfig::TalkAuto },
        { DT_Channel, "PL|1", -1, KChannelConfig::TalkAuto },
        { DT_Channel, "PL|1", KChannelConfig::TalkLatch, KChannelConfig::TalkLatch },
        { DT_MicKill, "Mic Kill", KChannelConfig::TalkLatch, KChannelConfig::TalkPush },
        { DT_SystemMute, "System|Mute", KChannelConfig::TalkToggle, KChannelConfig::TalkPush },
        { DT_SystemSilent, "System|Silent", KChannelConfig::TalkPush, KChannelConfig::TalkToggle },
        { DT_Control, "Door", KChannelConfig::TalkPush, KChannelConfig::TalkToggle },
        { DT_Control, "Bell", KChannelConfig::TalkToggle, KChannelConfig::TalkPush },
        { DT_Control, "Gone", KChannelConfig::TalkToggle, KChannelConfig::TalkToggle },
        { DT_Control, "Gone", KChannelConfig::TalkAuto, KChannelConfig::TalkPush },
    };
    for (const auto& c : cases)
    {
        KChannelConfig key(&document);
        // The fields are written directly because SetChannelIdentity would choose a talk mode
        // itself and so replace the `before` value under test.
        key.m_DestinationType = c.type;
        key.m_DestinationName = c.name;
        key.m_TalkMode = c.before;
        key._CheckTalkModeValue();
        EXPECT_EQ(key.m_TalkMode, c.after) << c.type << " " << c.name << " " << c.before;
    }
    // Correcting a talk mode is not a user change, so none of the ten cases may mark the document.
    EXPECT_EQ(document.modifiedCount, 0);
}

TEST_F(Keys, NativeKeys)
{
    struct Case
    {
        int type;
        const char* name;
        const char* json;
    };
    // The destination decides which members are written: a partyline has the full set, public
    // address and TTM add only isolate, a fast role switch adds its alternative text, and the
    // others have just name and type. A partyline that is not found still writes a configuration
    // with an empty type, whereas a control output that is not found writes none, like an
    // unassigned key.
    const Case cases[] = {
        { DT_Channel, "PL|1",
          R"({"chCfg":{"ch":"PL|1","type":"PL","iso":false,"tlkEn":false,"callEn":true,"IFBEn":false,"quiet":true,"rolePrty":"high"},"tlkMod":"latch"})" },
        { DT_Channel, "Missing",
          R"({"chCfg":{"type":"","iso":false,"tlkEn":false,"callEn":true,"IFBEn":false,"quiet":true,"rolePrty":"high"},"tlkMod":"latch"})" },
        { DT_PublicAddress, "PA 1", R"({"chCfg":{"ch":"PA 1","type":"PA","iso":true},"tlkMod":"latch"})" },
        { DT_TTMGroup, "TTM 1", R"({"chCfg":{"ch":"TTM 1","type":"TTM","iso":true},"tlkMod":"latch"})" },
        { DT_Control, "Door", R"({"chCfg":{"ch":"Door","type":"ctrlOut"},"tlkMod":"latch"})" },
        { DT_Control, "Gone", R"({"tlkMod":"latch"})" },
        { DT_MicKill, "Mic Kill", R"({"chCfg":{"ch":"Mic Kill","type":"micKill"},"tlkMod":"latch"})" },
        { DT_SystemSilent, "System|Silent", R"({"chCfg":{"ch":"System|Silent","type":"sysSlt"},"tlkMod":"latch"})" },
        { DT_SystemMute, "System|Mute", R"({"chCfg":{"ch":"System|Mute","type":"sysMut"},"tlkMod":"latch"})" },
        { DT_FastRoleSwitch, "BP Role", R"({"chCfg":{"ch":"BP Role","type":"FRS","alttext":"Go"},"tlkMod":"latch"})" },
        { -1, "", R"({"tlkMod":"latch"})" },
    };
    for (const auto& c : cases)
    {
        // A partyline key with talk disabled writes isolate and IFB off even when the key has them on.
        KChannelConfig key(&document);
        key.m_DestinationType = c.type;
        key.m_DestinationName = c.name;
        // Every row expects "latch", even "Door", whose output is a toggle button: the mode goes
        // into the record as the key holds it at the time of the call.
        key.m_TalkMode = KChannelConfig::TalkLatch;
        key.m_TalkEnabled = false;
        key.m_Isolate = true;
        key.m_IFB = true;
        key.m_QuietMode = true;
        key.m_RolePriority = 2;
        key.m_AltText = "Go";
        EXPECT_EQ(nativeKey(key), c.json) << c.type << " " << c.name;
    }
}

TEST_F(Keys, ControlOutputKeyTakesItsOutputsModeAfterTheNativeKey)
{
    KChannelConfig key(&document);
    key.SetChannelIdentity(DT_Control, "Door");
    // SetChannelIdentity gives every control key push without looking at the output's type. The
    // conversion writes that push first and moves the key to toggle afterwards, so the three
    // checks depend on their order.
    ASSERT_EQ(key.m_TalkMode, (int) KChannelConfig::TalkPush);
    EXPECT_EQ(nativeKey(key), R"({"chCfg":{"ch":"Door","type":"ctrlOut"},"tlkMod":"push"})");
    EXPECT_EQ(key.m_TalkMode, (int) KChannelConfig::TalkToggle);
}

TEST_F(Keys, EachFastRoleSwitchKeyMakesANewChannel)
{
    KChannelConfig key(&document);
    key.SetChannelIdentity(DT_FastRoleSwitch, "BP Role");
    DM_KeySetConfig first, second;
    key.To_DM_KeySetConfig(first);
    key.To_DM_KeySetConfig(second);
    ASSERT_NE(first.channelConfig, nullptr);
    ASSERT_NE(second.channelConfig, nullptr);
    // Other destinations refer to a channel of the document, but a fast role switch has none
    // there. Each conversion therefore creates its own channel and uses up one id, so converting
    // the same key twice gives different records.
    EXPECT_NE(first.channelConfig->channel, second.channelConfig->channel);
    EXPECT_EQ(second.channelConfig->channel->id, first.channelConfig->channel->id + 1);
}

TEST_F(Keys, NativeKeysReadBack)
{
    KKeySet source(&document, DT_BeltpackMainKeySet);
    source.GetKey(0)->SetChannelIdentity(DT_Channel, "PL|1");
    // Isolate survives the round trip only because SetChannelIdentity has switched talk on; with
    // talk off, a partyline key writes isolate and IFB as false.
    source.GetKey(0)->m_Isolate = true;
    source.GetKey(0)->m_QuietMode = true;
    source.GetKey(1)->SetChannelIdentity(DT_FastRoleSwitch, "Other Role");
    source.GetKey(1)->m_AltText = "Go";

    DM_KeySet_BP native;
    source.To_DM_KeySet_BP(native);

    KKeySet copy(&document, DT_BeltpackMainKeySet);
    // 0 differs from the 3 of a fresh key and is therefore recognisable if reading leaves the
    // priority alone.
    copy.GetKey(0)->m_RolePriority = 0;
    copy.From_DM_KeySet_BP(native);
    const auto* partyline = copy.GetKey(0);
    EXPECT_EQ(partyline->m_DestinationType, (int) DT_Channel);
    EXPECT_EQ(partyline->m_DestinationName, "PL|1");
    EXPECT_TRUE(partyline->m_Isolate && partyline->m_IFB && partyline->m_QuietMode);
    EXPECT_EQ(partyline->m_RolePriority, 0); // the priority is not read back
    EXPECT_EQ(copy.GetKey(1)->m_DestinationType, (int) DT_FastRoleSwitch);
    EXPECT_EQ(copy.GetKey(1)->m_AltText, "Go");
    EXPECT_FALSE(copy.GetKey(1)->m_IFB); // only partyline keys read IFB

    // Alternate keys: 0 and 1 into the first record, 2 and 3 into the second.
    KKeySet alternate(&document, DT_BeltpackAltKeySet);
    alternate.GetKey(3)->SetChannelIdentity(DT_PublicAddress, "PA 1");
    DM_KeySet_BP first, second;
    alternate.To_DM_BeltpackAltKeySet(first, second);
    // Key 3 = 2 * 1 + 1 is the right key of the second record; key 0 is the left key of the first
    // one and, being unassigned, has no channel configuration.
    EXPECT_EQ(second.right.channelConfig->channel->name, "PA 1");
    EXPECT_EQ(first.left.channelConfig, nullptr);
}

TEST_F(Keys, DeletionAndComparison)
{
    KKeySet keys(&document, DT_SpeakerStationMain2WaysKeySet);
    // All three keys carry the name "A", but key 1 has another type, so deleting the channel "A"
    // must clear keys 0 and 2 and leave key 1 alone.
    keys.GetKey(0)->SetChannelIdentity(DT_Channel, "A");
    keys.GetKey(1)->SetChannelIdentity(DT_TTMGroup, "A");
    keys.GetKey(2)->SetChannelIdentity(DT_Channel, "A");
    keys.GetKey(2)->m_TalkMode = KChannelConfig::TalkLatch;

    KKeySet other(&document, DT_SpeakerStationMain2WaysKeySet);
    for (int i = 0; i < 4; ++i)
    {
        auto* from = keys.GetKey(i);
        auto* to = other.GetKey(i);
        to->m_DestinationType = from->m_DestinationType;
        to->m_DestinationName = from->m_DestinationName;
        to->m_TalkMode = from->m_TalkMode;
    }
    // The alternative text takes part in neither Compare nor GetHash, while the call flag of the
    // unassigned key 3 further down takes part in both.
    other.GetKey(0)->m_AltText = "ignored";
    EXPECT_TRUE(keys.Compare(&other));
    EXPECT_EQ(keys.GetHash(), other.GetHash());
    other.GetKey(3)->m_CallButton = false;
    EXPECT_FALSE(keys.Compare(&other));
    EXPECT_NE(keys.GetHash(), other.GetHash());

    keys.AssetDeleted(DT_Channel, "A");
    EXPECT_EQ(keys.GetKey(0)->m_DestinationType, -1);
    EXPECT_EQ(keys.GetKey(1)->m_DestinationType, (int) DT_TTMGroup);
    EXPECT_EQ(keys.GetKey(2)->m_DestinationName, "");
    EXPECT_EQ(keys.GetKey(2)->m_TalkMode, (int) KChannelConfig::TalkLatch); // the talk mode stays
}

TEST_F(Keys, HashFollowsTheConvention)
{
    // The arithmetic is unsigned and wraps at 32 bits, which the expected values rely on. With a
    // seed of 0 both shifts vanish: mix(0, 17) is 17 + 0x9E3779B9 = 0x9E3779CA.
    const auto mix = [](juce::uint32 seed, juce::uint32 value) {
        return seed ^ (value + 0x9E3779B9u + (seed << 6) + (seed >> 2));
    };
    // A fresh key: talk mode 2, no destination (-1), empty name, isolate off, IFB, talk and call on,
    // quiet off, role priority 3.
    juce::uint32 key = 0;
    // The order of the values is part of the convention, since mixing is not commutative. The type
    // -1 enters as 0xFFFFFFFF and the empty name as 0.
    for (juce::uint32 value : { 2u, 0xFFFFFFFFu, 0u, 0u, 1u, 1u, 1u, 0u, 3u })
        key = mix(key, value);
    // The set's hash starts from its kind, 17. Each key's hash is first mixed with the key's
    // index, 0 or 1, so exchanging two different keys changes the result.
    auto expected = mix(0, 17);
    expected = mix(expected, mix(0, key));
    expected = mix(expected, mix(1, key));
    EXPECT_EQ(KKeySet(&document, DT_BeltpackMainKeySet).GetHash(), expected);
}
