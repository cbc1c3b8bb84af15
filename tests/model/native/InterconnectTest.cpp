/*
 * These tests read JSON into interconnect models and mostly check the outcome by writing the model
 * again and comparing the text. This shows at once which members a type or function keeps, which
 * spelling it writes and what became of a name that did not resolve. The fixture owns the channels
 * and sources that the names refer to. The last test inspects fields directly, because it is about
 * array limits and repeated reads.
 */
#include <gtest/gtest.h>

#include "model/native/DM_Interconnect.h"
#include "tests/model/native/ModelJson.h"

using modeltest::compactText;
using modeltest::parse;
using modeltest::written;

namespace
{

// Holds one channel of each class the cases need, so a case can offer a name that exists but has
// the wrong class, such as "P" where a partyline is required.
class Interconnects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        modeltest::resetInstanceCounters();
        channels.push_back(std::make_unique<DM_Partyline>("A"));
        channels.push_back(std::make_unique<DM_PublicAddress>("P"));
        channels.push_back(std::make_unique<DM_ControlOutput>("Door"));
        channels.push_back(std::make_unique<DM_TalkToMultiplePartylines>("T"));
        sources.push_back(std::make_unique<DM_RavennaProgramSource>("Feed"));
    }

    // Gives nullptr for a name that SetUp did not add, so a misspelt name would look like an
    // unresolved channel.
    const DM_Channel* channel(const std::string& name) const
    {
        for (auto& c : channels)
            if (c->name == name)
                return c.get();
        return nullptr;
    }

    // Owners of everything the models point to; they must outlive any model that is read from them
    // or written afterwards.
    DM_ChannelList channels;
    DM_ProgramSourceList sources;
};

// Builds a JSON array from n copies of one element, with a comma before each but the first: "x"
// and 2 give "[x,x]", and 0 gives "[]".
std::string repeat(const std::string& element, int n)
{
    std::string text = "[";
    for (int i = 0; i < n; ++i)
        text += (i ? "," : "") + element;
    return text + "]";
}

} // namespace

TEST_F(Interconnects, NewInterconnectsWriteSixEntriesOfEachKind)
{
    // Starts with a comma because it follows the name member, and leaves the object open so that
    // the Oltrix text can add its own member before the closing brace.
    const auto body = R"(,"inCh":)" + repeat(R"({"type":"none"})", 6) + R"(,"outCh":)" + repeat(R"({"type":"none"})", 6)
                      + R"(,"GPI":)" + repeat(R"({"fct":"","actSt":true})", 6) + R"(,"GPO":)"
                      + repeat(R"({"fct":"","actSt":true})", 6);

    EXPECT_EQ(written(DM_Interconnect_Vantor("V")), R"({"type":"spst:vantor","name":"V")" + body + "}");
    EXPECT_EQ(written(DM_Interconnect_Oltrix("O")),
              R"({"type":"spst:oltrix","name":"O")" + body + R"(,"oltptchid":0})");
    // A type number that create() does not know yields a null pointer, not a default interconnect.
    EXPECT_EQ(DM_Interconnect::create(3, "X"), nullptr);
}

TEST_F(Interconnects, InChannelsReadTheMembersOfTheirType)
{
    struct Case
    {
        const char* json;
        const char* rewritten;
    };
    // The type selects the members that are kept: "AN" drops "ch", "PL" drops "id", and "PA"
    // writes nothing but its type. An unresolved channel or source is written as an empty string.
    // "partyline" is accepted for "PL", but lowercase "pl" and a missing type both give "none".
    const Case cases[] = {
        { R"({"type":"PL","ch":"A"})",
          R"({"type":"PL","ch":"A","quiet":false,"bpFlt":false,"VOXRT":500,"VOXThd":-64,"vol_in":0})" },
        { R"({"type":"PL","ch":"P","quiet":true,"VOXRT":300,"VOXThd":-10,"vol_in":4,"id":9})",
          R"({"type":"PL","ch":"","quiet":true,"bpFlt":false,"VOXRT":300,"VOXThd":-10,"vol_in":4})" },
        { R"({"type":"partyline","ch":"A"})",
          R"({"type":"PL","ch":"A","quiet":false,"bpFlt":false,"VOXRT":500,"VOXThd":-64,"vol_in":0})" },
        { R"({"type":"AN","id":3,"vol_in":-2,"ch":"A"})", R"({"type":"AN","id":3,"vol_in":-2})" },
        { R"({"type":"PGM","pgmSrc":"Feed"})", R"({"type":"PGM","pgmSrc":"Feed","vol_in":0})" },
        { R"({"type":"PGM","pgmSrc":"Gone"})", R"({"type":"PGM","pgmSrc":"","vol_in":0})" },
        { R"({"type":"PA","ch":"P","vol_in":5})", R"({"type":"PA"})" },
        { R"({"type":"pl","ch":"A"})", R"({"type":"none"})" },
        { R"({"ch":"A"})", R"({"type":"none"})" },
    };
    for (const auto& c : cases)
    {
        DM_Interconnect_InChannel in;
        in.readFrom(parse(c.json), channels, sources);
        EXPECT_EQ(written(in), c.rewritten) << c.json;
    }
}

TEST_F(Interconnects, OutChannelsAndGeneralPurposeEntries)
{
    struct Case
    {
        const char* json;
        const char* rewritten;
    };
    // Outgoing entries keep other members than incoming ones: "PL" writes "bzFd", here at its
    // default of -63, and no channel, "PA" now has a channel and a volume, and "PGM" loses its
    // volume.
    const Case outs[] = {
        { R"({"type":"partyline","vol_out":2})", R"({"type":"PL","bzFd":-63,"vol_out":2})" },
        { R"({"type":"PA","ch":"P"})", R"({"type":"PA","ch":"P","vol_out":0})" },
        { R"({"type":"PA","ch":"A"})", R"({"type":"PA","ch":"","vol_out":0})" },
        { R"({"type":"AN","id":-4})", R"({"type":"AN","id":-4,"vol_out":0})" },
        { R"({"type":"PGM","vol_out":3})", R"({"type":"PGM"})" },
    };
    for (const auto& c : outs)
    {
        DM_Interconnect_OutChannel out;
        out.readFrom(parse(c.json), channels);
        EXPECT_EQ(written(out), c.rewritten) << c.json;
    }

    // Unlike the channel entries above, these omit "ch" altogether when nothing resolved. "actSt"
    // is true unless the JSON says otherwise. "ss" takes no channel, and an input does not look at
    // "ctrlOut".
    const Case inputs[] = {
        { R"({"fct":"ctrl","ch":"Door","actSt":false})", R"({"fct":"ctrl","actSt":false,"ch":"Door"})" },
        { R"({"fct":"Control","ch":"A"})", R"({"fct":"ctrl","actSt":true})" },
        { R"({"fct":"cal","ch":"A"})", R"({"fct":"cal","actSt":true,"ch":"A"})" },
        { R"({"fct":"pa","ch":"P"})", R"({"fct":"pa","actSt":true,"ch":"P"})" },
        { R"({"fct":"ttm","ch":"T"})", R"({"fct":"ttm","actSt":true,"ch":"T"})" },
        { R"({"fct":"ss","ch":"A"})", R"({"fct":"ss","actSt":true})" },
        { R"({"fct":"ctrl","ctrlOut":"Door"})", R"({"fct":"ctrl","actSt":true})" },
    };
    for (const auto& c : inputs)
    {
        DM_Interconnect_GPIn in;
        in.readFrom(parse(c.json), channels);
        EXPECT_EQ(written(in), c.rewritten) << c.json;
    }

    // An output does accept "ctrlOut" for "ctrl", but only when "ch" is absent: with "ch" set to
    // the unknown "Gone", "Door" is not tried. For "c1pl" the member "ctrlOut" is ignored.
    const Case outputs[] = {
        { R"({"fct":"ctrl","ctrlOut":"Door"})", R"({"fct":"ctrl","actSt":true,"ch":"Door"})" },
        { R"({"fct":"ctrl","ch":"Gone","ctrlOut":"Door"})", R"({"fct":"ctrl","actSt":true})" },
        { R"({"fct":"c1pl","ch":"A"})", R"({"fct":"c1pl","actSt":true,"ch":"A"})" },
        { R"({"fct":"c1pl","ctrlOut":"A"})", R"({"fct":"c1pl","actSt":true})" },
        { R"({"fct":"ss","ch":"A"})", R"({"fct":"ss","actSt":true})" },
        { R"({"fct":"MicKill","ch":"A","actSt":false})", R"({"fct":"micKill","actSt":false})" },
    };
    for (const auto& c : outputs)
    {
        DM_Interconnect_GPOut out;
        out.readFrom(parse(c.json), channels);
        EXPECT_EQ(written(out), c.rewritten) << c.json;
    }
}

TEST_F(Interconnects, ArraysAreReadUpToSixElements)
{
    std::string gpis = "[";
    // Elements 6 and 7 differ from the first six in function and channel, so either one would be
    // noticed if it overwrote an earlier entry.
    for (int i = 0; i < 8; ++i)
        gpis += (i ? "," : "") + std::string(i < 6 ? R"({"fct":"tlk","ch":"A"})" : R"({"fct":"pa","ch":"P"})");
    gpis += "]";

    DM_Interconnect_Oltrix oltrix("O");
    // Mixes three shapes in one read: "GPI" is too long, "inCh" has a single element, and "outCh"
    // is an object instead of an array, which must not upset the others.
    oltrix.readFrom(parse(R"({"GPI":)" + gpis + R"(,"inCh":[{"type":"AN","id":1}],"outCh":{"0":{}}})"), channels,
                    sources);
    for (auto& in : oltrix.gpIns)
        EXPECT_EQ(in.channel, channel("A"));
    EXPECT_EQ(oltrix.inChannels[0].id, 1);
    // Entries beyond the end of a short array keep their initial type.
    EXPECT_EQ(oltrix.inChannels[1].type, (uint32_t) DM_ICT_None);
    EXPECT_EQ(oltrix.patchId, 0u);

    // The patch number was absent from the first read and stayed 0; a later read on the same
    // object can still set it.
    oltrix.readFrom(parse(R"({"oltptchid":12})"), channels, sources);
    EXPECT_EQ(oltrix.patchId, 12u);
}
