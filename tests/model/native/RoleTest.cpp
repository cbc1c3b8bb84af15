/*
 * Checks roles of each kind: what a new role writes, which values a read gives to missing or
 * unusable members, and that a full role returns as the same text. A role refers to channels,
 * program sources and users by name, so the fixture builds those lists first and readRole passes
 * them in. The role keeps pointers into them and writes the names again when saved.
 */
#include <gtest/gtest.h>

#include "model/native/DM_Role.h"
#include "tests/model/native/ModelJson.h"

using modeltest::compactText;
using modeltest::parse;
using modeltest::written;

namespace
{

// Holds the three lists that roles refer to, kept small so that the tests can name an entry by its
// index.
class Roles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modeltest::resetInstanceCounters();
        channels.push_back(std::make_unique<DM_Partyline>("PL 1"));
        sources.push_back(std::make_unique<DM_SAPProgramSource>("Prog", 0, "s"));
        // This is a second source of the same name but another type, so that a lookup by name has
        // a choice to make.
        sources.push_back(std::make_unique<DM_AES67ProgramSource>("Prog", 0, "v=0"));
        users.push_back(std::make_unique<DM_KWLANUser>(DM_KWLANUser { "ann", "1" }));
        users.push_back(std::make_unique<DM_KWLANUser>(DM_KWLANUser { "bob", "2" }));
    }

    // The kind has to be one that create knows, since its result is used without a null check.
    // Both the role and its keys may point into the fixture's lists and must not outlive them.
    std::unique_ptr<DM_Role> readRole(uint32_t kind, const std::string& json)
    {
        auto role = DM_Role::create(kind, "R");
        role->readFrom(parse(json), channels, sources, users);
        return role;
    }

    DM_ChannelList channels;
    DM_ProgramSourceList sources;
    DM_KWLANUserList users;
};

// This is the run of members that the four kinds share, without braces, so that it can be set
// between the type and the kind's own members. The values are those of a new role.
const char* const commonDefaults =
    R"("IFBdim":-12,"lckm":"none","pin":-1,"pgmSrc":"","dspBrn":"bright","ScrSav":false,"msgrec":true,"mnuAcs":1933,"rolePrty":"normal")";

// Gives a row of n untouched keys: autos(2) is [{"tlkMod":"auto"},{"tlkMod":"auto"}].
std::string autos(int n)
{
    std::string text = "[";
    for (int i = 0; i < n; ++i)
        text += (i ? "," : "") + std::string(R"({"tlkMod":"auto"})");
    return text + "]";
}

// The left and right form of the same, for the two kinds whose key sets are objects and not
// arrays.
const std::string bpKeys = R"({"left":{"tlkMod":"auto"},"right":{"tlkMod":"auto"}})";

} // namespace

TEST_F(Roles, NewRolesWriteEveryMember)
{
    struct Case
    {
        uint32_t kind;
        std::string golden;
    };
    // commonDefaults is a plain character pointer, so it is wrapped in a std::string before the
    // texts can be joined with +. The rows have four keys each, except the main set of
    // DM_DK_KWLAN, which has two.
    const Case cases[] = {
        { DM_DK_SPST, R"({"name":"R","type":"spst",)" + std::string(commonDefaults)
                          + R"(,"dismickill":false,"main2WKS":)" + autos(4) + R"(,"main1WKS":)" + autos(4)
                          + R"(,"alt1WKS":)" + autos(4) + "}" },
        { DM_DK_BP, R"({"name":"R","type":"bp",)" + std::string(commonDefaults) + R"(,"mainKS":)" + bpKeys
                        + R"(,"altKS1":)" + bpKeys + R"(,"altKS2":)" + bpKeys + "}" },
        { DM_DK_KWLAN, R"({"name":"R","type":"kwlan",)" + std::string(commonDefaults) + R"(,"mainKS":)" + autos(2)
                           + R"(,"altKS":)" + autos(4) + R"(,"users":[]})" },
        { DM_DK_WMBP, R"({"name":"R","type":"wmbp",)" + std::string(commonDefaults) + R"(,"mainKS":)" + bpKeys
                          + R"(,"altKS1":)" + bpKeys + R"(,"altKS2":)" + bpKeys + "}" },
    };
    for (const auto& c : cases)
    {
        auto role = DM_Role::create(c.kind, "R");
        ASSERT_NE(role, nullptr);
        EXPECT_EQ(role->type, c.kind);
        EXPECT_EQ(written(*role), c.golden);
    }
    // 0 and 5 are no kinds, and create gives null for them as it does for device defaults.
    EXPECT_EQ(DM_Role::create(0, "R"), nullptr);
    EXPECT_EQ(DM_Role::create(5, "R"), nullptr);
}

TEST_F(Roles, MissingEnumerationsReadAsRowZero)
{
    // Reading sets the text enumerations even when they are absent, so brightness falls from the 2
    // of a new role to 0 and priority from 1 to 0. The numbers and booleans keep their defaults.
    auto role = readRole(DM_DK_SPST, R"({"type":"spst","name":"R"})");
    EXPECT_EQ(role->lockMode, 0u);
    EXPECT_EQ(role->pin, -1);
    EXPECT_EQ(role->displayBrightness, 0u); // "dark", not the "bright" of a new role
    EXPECT_EQ(role->rolePriority, 0u);      // "low"
    EXPECT_FALSE(role->screenSaver);
    EXPECT_TRUE(role->msgrec);
    EXPECT_EQ(role->menuAccess, 1933u);
    EXPECT_EQ(role->IFBdim, -12);
    auto& spst = static_cast<DM_Role_SPST&>(*role);
    // Key sets that are absent from the JSON are not read, so their keys stay at 2, auto, and do
    // not become push.
    for (auto* keySet : { &spst.mainTwoWayKeySet, &spst.mainOneWayKeySet, &spst.alternateOneWayKeySet })
        for (auto& key : keySet->keys)
        {
            EXPECT_EQ(key.channelConfig, nullptr);
            EXPECT_EQ(key.talkMode, 2u);
        }
}

TEST_F(Roles, CommonMembersAreRead)
{
    struct Case
    {
        const char* json;
        uint32_t lockMode;
        int32_t pin;
        uint32_t brightness;
        uint32_t priority;
    };
    // Without a known "lckm" text the pin decides the lock mode: 0 and 7 give 1, while -5 and the
    // default -1 give 0. A known text wins, as "hft" does with pin 1234. A pin given as text is
    // not read and stays -1.
    const Case cases[] = {
        { R"({"pin":0})", 1, 0, 0, 0 },
        { R"({"pin":1234,"lckm":"hft"})", 2, 1234, 0, 0 },
        { R"({"pin":-5})", 0, -5, 0, 0 },
        { R"({"pin":7,"lckm":"unknown"})", 1, 7, 0, 0 },
        { R"({"lckm":"ct","pin":"12"})", 3, -1, 0, 0 },
        { R"({"dspBrn":"bright","rolePrty":"high"})", 0, -1, 2, 2 },
        { R"({"dspBrn":"medium","rolePrty":"HIGH"})", 0, -1, 1, 0 },
        { R"({"displayBrightness":"medium","rolePriority":"normal"})", 0, -1, 1, 1 },
    };
    for (const auto& c : cases)
    {
        auto role = readRole(DM_DK_BP, c.json);
        EXPECT_EQ(role->lockMode, c.lockMode) << c.json;
        EXPECT_EQ(role->pin, c.pin) << c.json;
        EXPECT_EQ(role->displayBrightness, c.brightness) << c.json;
        EXPECT_EQ(role->rolePriority, c.priority) << c.json;
    }

    // 4294967295 is the largest 32-bit unsigned value, so the menu access must not be read as a
    // signed number.
    auto role = readRole(DM_DK_BP, R"({"IFBdim":-3,"ScrSav":true,"msgrec":false,"mnuAcs":4294967295,"pgmSrc":"Prog"})");
    EXPECT_EQ(role->IFBdim, -3);
    EXPECT_TRUE(role->screenSaver);
    EXPECT_FALSE(role->msgrec);
    EXPECT_EQ(role->menuAccess, 4294967295u);
    EXPECT_EQ(role->programSource, sources[0].get()); // the first of that name, whatever its type

    auto unresolved = readRole(DM_DK_BP, R"({"pgmSrc":"Gone"})");
    EXPECT_EQ(unresolved->programSource, nullptr);
    // A name that finds no source is not kept, so the role writes an empty "pgmSrc".
    EXPECT_NE(written(*unresolved).find(R"("pgmSrc":"")"), std::string::npos);
}

TEST_F(Roles, KeySetsOfEachKindAreRead)
{
    // Five elements meet a row of four keys and the fifth is dropped. The second row comes under
    // its long member name with a single element.
    auto spst = readRole(DM_DK_SPST, R"({"dismickill":true,
        "main2WKS":[{"tlkMod":"latch"},{"tlkMod":"latch"},{"tlkMod":"latch"},{"tlkMod":"latch"},{"tlkMod":"latch"}],
        "mainOneWayKeySet":[{"chCfg":{"ch":"PL 1","type":"PL"}}]})");
    auto& s = static_cast<DM_Role_SPST&>(*spst);
    EXPECT_TRUE(s.dismickill);
    for (auto& key : s.mainTwoWayKeySet.keys)
        EXPECT_EQ(key.talkMode, 1u);
    EXPECT_NE(s.mainOneWayKeySet.keys[0].channelConfig, nullptr);
    // The array ended after key 0, so key 1 keeps the auto of a new key.
    EXPECT_EQ(s.mainOneWayKeySet.keys[1].talkMode, 2u);
    EXPECT_EQ(s.alternateOneWayKeySet.keys[0].talkMode, 2u);

    // The main set gives the left key alone, and the right one stays at auto. "altKS2" is an array
    // where this kind expects an object, so its latch is not taken.
    auto wmbp = readRole(DM_DK_WMBP, R"({"mainKS":{"left":{"tlkMod":"toggle"}},"altKS2":[{"tlkMod":"latch"}]})");
    auto& w = static_cast<DM_Role_WMBP&>(*wmbp);
    EXPECT_EQ(w.mainKeySet.left.talkMode, 3u);
    EXPECT_EQ(w.mainKeySet.right.talkMode, 2u);
    EXPECT_EQ(w.alternateKeySet2.left.talkMode, 2u);

    // This kind is the other way round: its sets are arrays, so the object under "altKS" is
    // ignored. Of three main elements two are used.
    auto kwlan = readRole(DM_DK_KWLAN, R"({"mainKS":[{"tlkMod":"latch"},{"tlkMod":"latch"},{"tlkMod":"latch"}],
        "altKS":{"left":{}},"users":["bob","nobody","ann","bob"]})");
    auto& k = static_cast<DM_Role_KWLAN&>(*kwlan);
    EXPECT_EQ(k.mainKeySet.keys.size(), 2u);
    EXPECT_EQ(k.mainKeySet.keys[1].talkMode, 1u);
    EXPECT_EQ(k.alternateKeySet.keys[0].talkMode, 2u);
    // The unknown name drops out, and the order and the repeated "bob" stay, both here and in the
    // written text.
    EXPECT_EQ(k.users, (std::vector<const DM_KWLANUser*> { users[1].get(), users[0].get(), users[1].get() }));
    EXPECT_NE(written(k).find(R"("users":["bob","ann","bob"])"), std::string::npos);
}

TEST_F(Roles, ReadRolesWriteBackTheSameText)
{
    // The common members differ from those of a new role, so one that was not read would show in
    // the output. The first row mixes a partyline key, two keys without a channel, and a fast role
    // switch whose "Role B" is not in the fixture's channels, because the key makes that channel
    // itself.
    const auto golden = compactText(R"({"name":"R","type":"spst","IFBdim":-10,"lckm":"dl","pin":1234,"pgmSrc":"Prog",
        "dspBrn":"medium","ScrSav":true,"msgrec":false,"mnuAcs":4095,"rolePrty":"high","dismickill":true,
        "main2WKS":[{"chCfg":{"ch":"PL 1","type":"PL","iso":true,"tlkEn":true,"callEn":false,"IFBEn":true,"quiet":true,"rolePrty":"low"},"tlkMod":"latch"},
                    {"tlkMod":"push"},{"tlkMod":"toggle"},{"chCfg":{"ch":"Role B","type":"FRS","alttext":"Go B"},"tlkMod":"roleChange"}],
        "main1WKS":[{"tlkMod":"auto"},{"tlkMod":"auto"},{"tlkMod":"auto"},{"tlkMod":"auto"}],
        "alt1WKS":[{"tlkMod":"auto"},{"tlkMod":"auto"},{"tlkMod":"auto"},{"tlkMod":"auto"}]})");
    auto role = readRole(DM_DK_SPST, golden);
    EXPECT_EQ(written(*role), golden);
}
