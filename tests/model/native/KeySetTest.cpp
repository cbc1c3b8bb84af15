/*
 * Reads key configurations and key sets from short JSON texts and checks the records and the text
 * they write back. The fixture owns a channel list; a key's configuration finds its channel there
 * by name and, for several types, by class, and keeps a plain pointer to it, so the list has to
 * outlive the keys. The fast role switch is the exception: a key read from JSON creates and owns
 * that channel. The later tests turn to rows of keys and to the left and right pair, and to which
 * keys an odd input resets or leaves alone.
 */
#include <gtest/gtest.h>

#include "model/native/DM_KeySet.h"
#include "tests/model/native/ModelJson.h"

using modeltest::compactText;
using modeltest::parse;
using modeltest::written;

namespace
{

/** A channel list with one channel of each class, and "Twin" as a public address listed
    before a partyline of the same name. */
class KeySets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counters go back to 0 before the channels are built, because earlier tests in the
        // same process leave them raised and new channels take their ids from them.
        modeltest::resetInstanceCounters();
        channels.push_back(std::make_unique<DM_Partyline>("PL 1"));
        channels.push_back(std::make_unique<DM_TalkToMultiplePartylines>("TTM 1"));
        channels.push_back(std::make_unique<DM_PublicAddress>("PA 1"));
        channels.push_back(std::make_unique<DM_ControlOutput>("Door", 1));
        channels.push_back(std::make_unique<DM_Channel>(DM_CT_MicKill, "Kill"));
        channels.push_back(std::make_unique<DM_PublicAddress>("Twin"));
        channels.push_back(std::make_unique<DM_Partyline>("Twin"));
        // This record carries the partyline type but is a plain DM_Channel, so a lookup that
        // trusted the type alone and cast it would go wrong.
        channels.push_back(std::make_unique<DM_Channel>(DM_CT_Partyline, "Fake PL"));
    }

    // The key is built against the fixture's list and handed out by value. Its configuration may
    // point into that list, which stays alive for the whole test.
    DM_KeySetConfig readKey(const std::string& json)
    {
        DM_KeySetConfig key;
        key.readFrom(parse(json), channels);
        return key;
    }

    /** The first channel of the name; "Twin PL" is the partyline named "Twin". */
    DM_Channel* channel(const std::string& name) const
    {
        // The conditional binds more loosely than the comparisons, so "Twin PL" selects by name
        // and type together, while other names match on the name alone. "Twin" therefore gives the
        // public address, which stands first.
        for (auto& c : channels)
            if (name == "Twin PL" ? c->name == "Twin" && c->type == DM_CT_Partyline : c->name == name)
                return c.get();
        // A null result makes the pointer comparison in the caller fail instead of hiding a
        // misspelt name.
        return nullptr;
    }

    DM_ChannelList channels;
};

} // namespace

TEST_F(KeySets, KeyConfigurationIsMadeOnlyForTheRightChannel)
{
    struct Case
    {
        const char* json;
        // Null means that no configuration may be made; channelName is then not looked at.
        const char* configClass;
        // This is a name for channel(), so it may be the alias "Twin PL".
        const char* channelName;
        // The numbers match the texts used below: 0 push, 1 latch, 2 auto, 3 toggle, 4 roleChange.
        // A missing or unknown text reads as 0, although a key that was never read stands at 2.
        uint32_t talkMode;
    };
    // A configuration appears when the type text is known, the name leads to a channel of the
    // fitting class and the required members are there. The talk mode is read independently of
    // that: the row with an array as "chCfg" gets no configuration and still reads mode 4.
    const Case cases[] = {
        { R"({"tlkMod":"latch"})", nullptr, nullptr, 1 },
        { R"({})", nullptr, nullptr, 0 },
        { R"({"chCfg":{"ch":"PL 1","type":"PL"}})", "PL", "PL 1", 0 },
        { R"({"chCfg":{"ch":"PL 1","type":"partyline"},"tlkMod":"auto"})", "PL", "PL 1", 2 },
        { R"({"chCfg":{"ch":"PL 1","type":"PA","iso":false}})", nullptr, nullptr, 0 },
        { R"({"chCfg":{"ch":"Twin","type":"PL"}})", "PL", "Twin PL", 0 },     // the PA listed first has the name too
        { R"({"chCfg":{"ch":"Fake PL","type":"PL"}})", nullptr, nullptr, 0 }, // type 1, but no partyline record
        { R"({"chCfg":{"ch":"Nobody","type":"PL"}})", nullptr, nullptr, 0 },
        { R"({"chCfg":{"type":"PL"}})", nullptr, nullptr, 0 },
        { R"({"chCfg":{"ch":"PA 1","type":"PA"}})", nullptr, nullptr, 0 }, // "iso" is required
        { R"({"chCfg":{"ch":"PA 1","type":"PA","iso":"false"}})", nullptr, nullptr, 0 },
        { R"({"chCfg":{"ch":"PA 1","type":"PA","iso":false}})", "PA", "PA 1", 0 },
        { R"({"chCfg":{"ch":"Twin","type":"PA","iso":true}})", "PA", "Twin", 0 },
        { R"({"chCfg":{"ch":"TTM 1","type":"TTM","iso":true}})", "TTM", "TTM 1", 0 },
        { R"({"chCfg":{"ch":"TTM 1","type":"TTM"}})", nullptr, nullptr, 0 },
        { R"({"chCfg":{"ch":"Door","type":"ctrlOut"},"tlkMod":"toggle"})", "CTRL", "Door", 3 },
        { R"({"chCfg":{"ch":"PL 1","type":"micKill"}})", "PLAIN", "PL 1", 0 }, // any channel will do
        { R"({"chCfg":{"ch":"Kill","type":"sysMut"}})", "PLAIN", "Kill", 0 },
        { R"({"chCfg":{"ch":"Nobody","type":"micKill"}})", nullptr, nullptr, 0 },
        { R"({"chCfg":{"ch":"PL 1","type":"bogus"}})", nullptr, nullptr, 0 },
        { R"({"chCfg":{"ch":"PL 1","type":5}})", nullptr, nullptr, 0 },
        { R"({"chCfg":["PL 1"],"tlkMod":"roleChange"})", nullptr, nullptr, 4 },
        { R"({"chCfg":{"ch":"PL 1","type":"PL"},"tlkMod":"Latch"})", "PL", "PL 1", 0 },
        { R"({"chCfg":{"ch":"PL 1","type":"PL","tlkMod":"latch"}})", "PL", "PL 1",
          0 }, // the key's own, not the config's
    };

    for (const auto& c : cases)
    {
        auto key = readKey(c.json);
        // Failures from here to the end of the pass are reported with the JSON of their row.
        SCOPED_TRACE(c.json);
        EXPECT_EQ(key.talkMode, c.talkMode);
        if (c.configClass == nullptr)
        {
            EXPECT_EQ(key.channelConfig, nullptr);
            // There is no configuration to look into, so the class and channel checks are skipped.
            continue;
        }
        // A failed ASSERT leaves the test function, which keeps the null pointer from being
        // dereferenced below; the remaining rows are then not run.
        ASSERT_NE(key.channelConfig, nullptr);
        auto* config = key.channelConfig.get();
        const std::string cls = c.configClass;
        if (cls == "PL")
        {
            EXPECT_NE(dynamic_cast<DM_PartylineConfig*>(config), nullptr);
        }
        if (cls == "PA")
        {
            EXPECT_NE(dynamic_cast<DM_PublicAddressConfig*>(config), nullptr);
        }
        if (cls == "TTM")
        {
            EXPECT_NE(dynamic_cast<DM_TalkToMultiplePartylinesConfig*>(config), nullptr);
        }
        if (cls == "CTRL")
        {
            EXPECT_NE(dynamic_cast<DM_ControlOutputConfig*>(config), nullptr);
        }
        if (cls == "PLAIN")
        {
            // A dynamic_cast to the base class would succeed for each derived configuration too.
            // Comparing the typeid of the object itself demands exactly the plain class.
            EXPECT_EQ(typeid(*config), typeid(DM_ChannelConfig));
        }
        // Comparing addresses, not names, shows that the configuration refers to the listed record
        // itself and, for "Twin", to the right one of two.
        EXPECT_EQ(config->channel, channel(c.channelName));
    }
}

TEST_F(KeySets, PartylineOptionsHaveDefaultsAndAreRead)
{
    auto key = readKey(R"({"chCfg":{"ch":"PL 1","type":"PL"}})");
    // The cast gives null for another configuration class as well as for none, so the one ASSERT
    // covers both.
    auto* config = dynamic_cast<DM_PartylineConfig*>(key.channelConfig.get());
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->isolate);
    EXPECT_TRUE(config->talkEnabled);
    EXPECT_TRUE(config->callEnabled);
    EXPECT_TRUE(config->IFBEnabled);
    EXPECT_FALSE(config->quietEnabled);
    EXPECT_EQ(config->rolePriority, 1u);

    struct Case
    {
        const char* priority;
        uint32_t expected;
    };
    // A text is looked up with its case and falls to 0 when unknown, so "HIGH" gives 0. A value
    // that is not a text leaves the default: the bare number 2 gives 1, not 2.
    for (auto c : { Case { "\"high\"", 2 }, Case { "\"low\"", 0 }, Case { "\"HIGH\"", 0 }, Case { "2", 1 } })
    {
        // The priority strings bring their own quotes, which lets the last row insert a number
        // where the others insert a text.
        auto k = readKey(std::string(R"({"chCfg":{"ch":"PL 1","type":"PL","rolePrty":)") + c.priority + "}}");
        EXPECT_EQ(static_cast<DM_PartylineConfig&>(*k.channelConfig).rolePriority, c.expected) << c.priority;
    }

    auto full = readKey(
        R"({"chCfg":{"ch":"PL 1","type":"PL","iso":true,"tlkEn":false,"callEn":false,"IFBEn":false,"quiet":true},"tlkMod":"latch"})");
    // The input leaves out "rolePrty", yet the output names it: the default 1 is written as
    // "normal". The other members return as they were read.
    EXPECT_EQ(
        written(full),
        R"({"chCfg":{"ch":"PL 1","type":"PL","iso":true,"tlkEn":false,"callEn":false,"IFBEn":false,"quiet":true,"rolePrty":"normal"},"tlkMod":"latch"})");
}

TEST_F(KeySets, EveryFastRoleSwitchKeyOwnsAChannelOfItsOwn)
{
    DM_FastRoleSwitch::s_id = 3; // continues after the channel list's fast role switches
    const char* json = R"({"chCfg":{"ch":"Role B","type":"FRS","alttext":"Go"},"tlkMod":"roleChange"})";
    auto first = readKey(json);
    auto second = readKey(json);

    auto* a = dynamic_cast<DM_FastRoleSwitchConfig*>(first.channelConfig.get());
    auto* b = dynamic_cast<DM_FastRoleSwitchConfig*>(second.channelConfig.get());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(a->ownsChannel());
    // Both keys name "Role B", but each has a channel object of its own, so releasing one key
    // cannot take the channel from the other.
    EXPECT_NE(a->channel, b->channel);
    EXPECT_EQ(a->channel->name, "Role B");
    EXPECT_EQ(a->channel->type, DM_CT_FastRoleSwitch);
    // The counter was set to 3 above, so the first key's channel takes 3 and the second key's
    // takes 4.
    EXPECT_EQ(a->channel->id, 3);
    EXPECT_EQ(b->channel->id, 4);
    EXPECT_EQ(a->alttext, "Go");
    for (auto& c : channels)
        EXPECT_NE(c.get(), a->channel); // not in the system's list
    EXPECT_EQ(written(first), compactText(json));
    EXPECT_EQ(written(second), compactText(json));

    // Without "ch" the channel has the empty name.
    auto unnamed = readKey(R"({"chCfg":{"type":"FRS"}})");
    ASSERT_NE(unnamed.channelConfig, nullptr);
    EXPECT_EQ(unnamed.channelConfig->channel->name, "");

    // Re-reading a key frees the channel it owned; a borrowed channel is never freed
    // (AddressSanitizer reports either fault).
    first.readFrom(parse(R"({"tlkMod":"auto"})"), channels);
    // The old configuration is gone together with its channel, so the pointer a must not be used
    // from here on.
    EXPECT_EQ(first.channelConfig, nullptr);

    DM_FastRoleSwitch listed("Listed");
    {
        // The inner block ends the borrowing key's life before listed is looked at again. Had the
        // key deleted the channel, it would have freed an object on the stack.
        DM_KeySetConfig borrowing;
        borrowing.channelConfig = std::make_unique<DM_FastRoleSwitchConfig>(&listed, "alt");
        EXPECT_FALSE(static_cast<DM_FastRoleSwitchConfig&>(*borrowing.channelConfig).ownsChannel());
        // No talk mode was set, so the "auto" of a new key is written.
        EXPECT_EQ(written(borrowing), R"({"chCfg":{"ch":"Listed","type":"FRS","alttext":"alt"},"tlkMod":"auto"})");
    }
    EXPECT_EQ(listed.name, "Listed");

    // A moved key keeps its one owner.
    DM_KeySetConfig moved(std::move(second));
    // Moving empties the source's pointer, so the channel has one owner and is freed once.
    EXPECT_EQ(second.channelConfig, nullptr);
    EXPECT_EQ(moved.channelConfig->channel->name, "Role B");
}

TEST_F(KeySets, KeysWithoutChannelWriteWhatReadsBackAsNone)
{
    DM_KeySetConfig key;
    EXPECT_EQ(written(key), R"({"tlkMod":"auto"})");

    // A configuration without a channel writes an empty type and leaves "ch" out, while its
    // options are still written.
    key.channelConfig = std::make_unique<DM_PartylineConfig>();
    // 9 has no talk mode text, and the writer puts "?" in its place.
    key.talkMode = 9;
    EXPECT_EQ(
        written(key),
        R"({"chCfg":{"type":"","iso":false,"tlkEn":true,"callEn":true,"IFBEn":true,"quiet":false,"rolePrty":"normal"},"tlkMod":"?"})");

    key.channelConfig = std::make_unique<DM_ChannelConfig>();
    key.talkMode = 0;
    const auto text = written(key);
    EXPECT_EQ(text, R"({"chCfg":{"type":""},"tlkMod":"push"})");
    auto reread = readKey(text);
    // The empty type matches no configuration, so a key that had one without a channel comes back
    // with none. The talk mode survives the round trip.
    EXPECT_EQ(reread.channelConfig, nullptr);
    EXPECT_EQ(reread.talkMode, 0u);
}

TEST_F(KeySets, RowsOfKeysReadElementByElement)
{
    const std::string latch = R"({"tlkMod":"latch"})";
    // Repeats one element n times as a JSON array; for n = 2 the result is "[", the element, a
    // comma, the element and "]". For n = 0 it is "[]".
    auto arrayOf = [](const std::string& element, int n) {
        std::string text = "[";
        for (int i = 0; i < n; ++i)
            text += (i ? "," : "") + element;
        return text + "]";
    };

    struct Case
    {
        std::string json;
        std::vector<uint32_t> modes;
    };
    // The row has four keys. Six elements fill them and the surplus is dropped; two elements set
    // keys 0 and 1 and leave the rest at 4. An object in place of the array changes nothing.
    const Case cases[] = {
        { arrayOf(latch, 6), { 1, 1, 1, 1 } }, { arrayOf(latch, 2), { 1, 1, 4, 4 } }, { "[]", { 4, 4, 4, 4 } },
        { R"({"0":{}})", { 4, 4, 4, 4 } },     { R"([{},5])", { 0, 0, 4, 4 } }, // a non-object key reads as push with no channel
    };
    for (const auto& c : cases)
    {
        DM_KeySet_SPST keySet;
        // 4 is neither the 2 of a new key nor the 0 of a key read from an empty object, so a key
        // that was not touched can be told from both.
        for (auto& key : keySet.keys)
            key.talkMode = 4;
        keySet.readFrom(parse(c.json), channels);
        std::vector<uint32_t> modes;
        for (auto& key : keySet.keys)
            modes.push_back(key.talkMode);
        EXPECT_EQ(modes, c.modes) << c.json;
    }

    DM_KeySet_2Ch two;
    rapidjson::Document array(rapidjson::kArrayType);
    two.writeTo(array, array.GetAllocator());
    EXPECT_EQ(modeltest::compact(array), R"([{"tlkMod":"auto"},{"tlkMod":"auto"}])");

    rapidjson::Document notArray(rapidjson::kObjectType);
    // The row appends its keys to an array; a target of another kind stays as it was.
    two.writeTo(notArray, notArray.GetAllocator());
    EXPECT_EQ(modeltest::compact(notArray), "{}");
}

TEST_F(KeySets, BeltpackKeysAreResetWhenTheMemberIsAnObject)
{
    DM_KeySet_BP keySet;
    // Both sides start away from their defaults, so that a reset and an untouched key look
    // different.
    keySet.left.readFrom(parse(R"({"chCfg":{"ch":"PL 1","type":"PL"},"tlkMod":"latch"})"), channels);
    keySet.right.talkMode = 1;

    // An array is not the expected object, and neither side is changed.
    keySet.readFrom(parse(R"(["left"])"), channels);
    EXPECT_NE(keySet.left.channelConfig, nullptr);
    EXPECT_EQ(keySet.right.talkMode, 1u);

    // An object resets both sides before reading. Left loses its old configuration because the new
    // text has none. Right is a text and not an object, so it stays at the reset value 2 instead
    // of its former 1.
    keySet.readFrom(parse(R"({"left":{"tlkMod":"toggle"},"right":"latch"})"), channels);
    EXPECT_EQ(keySet.left.channelConfig, nullptr);
    EXPECT_EQ(keySet.left.talkMode, 3u);
    EXPECT_EQ(keySet.right.channelConfig, nullptr);
    EXPECT_EQ(keySet.right.talkMode, 2u);

    // The long member names are accepted too, and the short ones are written. The empty object for
    // the right key reads as push, unlike the non-object above, which left it at auto.
    keySet.readFrom(parse(R"({"leftChannel":{"chCfg":{"ch":"Door","type":"ctrlOut"}},"rightChannel":{}})"), channels);
    EXPECT_EQ(written(keySet),
              R"({"left":{"chCfg":{"ch":"Door","type":"ctrlOut"},"tlkMod":"push"},"right":{"tlkMod":"push"}})");
}
