/*
 * Checks the table of JSON keys and the readers built on it, along with the tables that translate
 * enumeration texts. A lookup goes from a tag to the key's short, long and legacy forms and
 * returns the matching member or a null value; the typed readers then check the kind of that
 * member before they write their target. Writers use the short form only, so every key is tested
 * both for the text written and for each form accepted when reading. Targets start with
 * distinctive values, which makes a reader that leaves them alone visible.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "model/native/DM_H.h"
#include "tests/model/native/ModelJson.h"

using modeltest::compact;
using modeltest::parse;

namespace
{

// Every key of the document format: row, short (written), long, legacy; "-" where a form does not exist.
const char* const expectedKeys = R"(
1 actLw activeLow -
2 actSt activeState -
3 altKS alternateKeySet -
4 altKS1 alternateKeySet1 -
5 altKS2 alternateKeySet2 -
6 alt1WKS alternateOneWayKeySet -
7 anInFctEn analogInputFunctionalityEnabled -
8 anIns AnalogInputs -
9 anOutFctEn analogOutputFunctionalityEnabled -
10 anOuts AnalogOutputs -
11 bpFlt bandpassFilter -
12 btnIdx buttonIndex -
13 bzFd buzzerFader -
14 callEn callEnabled -
15 callOutCh callOutputChannels -
16 ch channel -
17 chAL - -
18 chAR - -
19 chCfg channelConfig -
20 chs channels -
21 cmpH comparisonhash -
22 cfgName configName -
23 cnfH conformancehash -
24 ctrlOut controlOutput manualGPO
25 ctrlOutTyp ctrlOutputType gpotype
26 deviceConfigs - -
27 devDefs deviceDefaults -
28 DHCP - -
29 dismickill - -
30 dspBrn displayBrightness -
31 dspScrFlp display_ScreenFlipped -
32 el electret -
33 en enabled -
34 extPTPM externalPTPMaster -
35 fxIP fixedMcIP -
36 fct function -
37 gain - -
38 gwIP gatewayAddr -
39 IPStart - -
40 IPEnd - -
41 GPI - -
42 GPIFctEn GPIFunctionalityEnabled -
43 GPO - -
44 GPOFctEn GPOFunctionalityEnabled -
45 id - -
46 IFBdim - -
47 IFBEn IFBEnabled -
48 inCh inChannels -
49 inChUsd inChannelUsed -
50 inLim inputLimiter -
51 inSDP - -
52 interCons interConnects -
53 itfFctEn interfaceFunctionalityEnabled -
54 itfGPI interfaceGPI -
55 itfGPIActLw interfaceGPIActiveLow -
56 itfGPO interfaceGPO -
57 itfGPOActLw interfaceGPOActiveLow -
58 itfs Interfaces -
59 IOSettings - -
60 iso isolate -
61 left leftChannel -
62 lckm - -
63 mainKS mainKeySet -
64 ip4ast manualIPForAssets -
65 ip4dev manualIPForDevices -
66 mVol masterVolume -
67 mcPort - -
68 main1WKS mainOneWayKeySet -
69 main2WKS mainTwoWayKeySet -
70 mic - -
71 mics - -
72 mnuAcs menuAccess -
73 modTim modificationtime -
74 msgrec - -
75 mcIP multicastAddress -
76 name - -
77 nwIP networkAddr -
78 nwAutoCfg networkAutoConfig -
79 nwMsk networkMask -
80 outCh outChannels -
81 outChUsd outChannelUsed -
82 outFd outputFader -
83 outlim - -
84 PL - -
85 PLs partylines -
86 pin - -
87 poDly playoutdelay -
88 pgmFd programFader -
89 pgmSrc programSource -
90 pgmSrcs programSources -
91 PTPDom PTPDomain -
92 PA publicAddress -
93 pwHsh - -
94 quiet quietEnabled -
95 KWLANCfg KWLANConfig -
96 right rightChannel -
97 rolePrty rolePriority -
98 roles - -
99 ScrSav screenSaver -
100 SDP - -
101 spstOpts SpeakerStationOptions -
102 stlevel - -
103 strmName streamName -
104 syntzd syntonized -
105 tlkEn talkEnabled -
106 tlkMod talkMode -
107 tlkOutChs talkOutputChannels -
108 TTA talkToAll -
109 ttl - -
110 type - -
111 users - -
112 usBP usingBeltpack -
113 usKWLAN usingKWLAN -
114 usSPST usingSpeakerStation -
115 usWMBP usingWMBeltpack -
116 usrMngt userManagement -
117 version - -
118 volBzFd vol_BuzFdr volume_BuzzerFader
119 vol_in - -
120 volMstOut volume_MasterOutput -
121 volMstOutExtSpk1 volume_MasterOutputExtSpeaker1 -
122 volMstOutExtSpk2 volume_MasterOutputExtSpeaker2 -
123 volMstOutHs volume_MasterOutputHeadset -
124 volMstOutSpk volume_MasterOutputSpeaker -
125 vol_out - -
126 volPLFds vol_PLFdrs volume_PartylineFaders
127 volPgmFd vol_PgmFdr volume_ProgramFader
128 volSTFd vol_STFdr volume_SidetoneFader
129 VOXRT VOXreleaseTime -
130 VOXThd VOXthreshold -
131 wmbpOpts - -
132 oltptchid - -
133 alttext - -
)";

// One row of the list above. The forms stand in the order short, long, legacy, and a form that
// does not exist is an empty string.
struct KeyRow
{
    // The number in the list is the numeric value of the DM_Tag, so reordering the enumeration
    // breaks the test even if all names stay.
    uint32_t tag;
    std::string forms[3];
};

// Reads four fields separated by white space per row until a read fails. A malformed row ends the
// loop just like the end of the text, so the caller has to check the number of rows.
std::vector<KeyRow> expectedKeyRows()
{
    std::vector<KeyRow> rows;
    std::istringstream in(expectedKeys);
    KeyRow row;
    while (in >> row.tag >> row.forms[0] >> row.forms[1] >> row.forms[2])
    {
        // The dash is only a placeholder that keeps four fields in each row; the key table holds
        // an empty string there, and the comparison needs the same.
        for (auto& form : row.forms)
            if (form == "-")
                form.clear();
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(DM_H, EveryKeyIsFoundUnderEachOfItsFormsAndWrittenShort)
{
    const auto rows = expectedKeyRows();
    // Guards against a list that was cut short while parsing, in which case the loop below would
    // pass without having seen the remaining keys.
    ASSERT_EQ(rows.size(), 133u);

    for (const auto& row : rows)
    {
        const auto tag = (DM_Tag) row.tag;
        SCOPED_TRACE(row.forms[0]);
        EXPECT_STREQ(DM_H::key(tag), row.forms[0].c_str());
        EXPECT_STREQ(DM_H::s_tags[tag].longForm, row.forms[1].c_str());
        EXPECT_STREQ(DM_H::s_tags[tag].legacyForm, row.forms[2].c_str());

        for (const auto& form : row.forms)
        {
            // An absent form has no key to look up. That an empty member name does not match it
            // either is covered by the lookup test below.
            if (form.empty())
                continue;
            rapidjson::Document doc(rapidjson::kObjectType);
            // Puts another member in front, so the lookup has to go by name and cannot succeed by
            // taking the first member.
            doc.AddMember("unrelated", 1, doc.GetAllocator());
            // Passing the allocator makes the document hold its own copy of the name instead of
            // pointing into the row.
            rapidjson::Value name(form.c_str(), doc.GetAllocator());
            doc.AddMember(name, row.tag, doc.GetAllocator());
            EXPECT_EQ(DM_H::jget(doc, tag).GetUint(), row.tag) << form;
        }
    }

    EXPECT_STREQ(DM_H::s_tags[DMT_End].shortForm, "@#");
    EXPECT_STREQ(DM_H::key(DMT_None), "");
    // A number far beyond the last tag yields "?" instead of an entry read from outside the table.
    EXPECT_STREQ(DM_H::key((DM_Tag) 500), "?");
}

TEST(DM_H, MemberLookupTakesTheFirstFormThatIsPresent)
{
    struct Case
    {
        const char* json;
        DM_Tag tag;
        const char* expected;
    };
    // The order of the forms decides, not the order in the document: short before long before
    // legacy. Within one form the first of two equal members wins. Names must match exactly,
    // including case and trailing spaces, and a root that is not an object yields the null value.
    const Case cases[] = {
        { R"({"channels":"long","chs":"short"})", DMT_chs, "short" },
        { R"({"channels":"long"})", DMT_chs, "long" },
        { R"({"gpotype":"legacy","ctrlOutputType":"long"})", DMT_ctrlOutTyp, "long" },
        { R"({"gpotype":"legacy"})", DMT_ctrlOutTyp, "legacy" },
        { R"({"CHS":"case","chs ":"space"})", DMT_chs, nullptr },
        { R"({"chs":"first","chs":"second"})", DMT_chs, "first" },
        { R"(["chs"])", DMT_chs, nullptr },
        { R"("chs")", DMT_chs, nullptr },
        // A form that does not exist matches no member, not even one with an empty name.
        { R"({"":"empty name"})", DMT_version, nullptr },
        { R"({"":"empty name"})", DMT_None, nullptr },
    };

    for (const auto& c : cases)
    {
        // The document must stay alive while `value` is used, because jget returns a reference
        // into it.
        auto doc = parse(c.json);
        const auto& value = DM_H::jget(doc, c.tag);
        // An absent member is reported as a null value rather than as an error, so this result
        // looks the same as a member that is present but null.
        if (c.expected == nullptr)
            EXPECT_TRUE(value.IsNull()) << c.json;
        else
            EXPECT_STREQ(value.GetString(), c.expected) << c.json;
    }
}

TEST(DM_H, TypedReadersRefuseOtherKindsAndKeepTheTarget)
{
    struct Case
    {
        const char* json;
        bool ok;
        // The value the target must have after the call, whether or not the read succeeds. It is
        // 64 bits wide so that one column can hold both 4294967295 and -2147483648.
        int64_t value;
    };

    // Unsigned: "cmpH" starts at 77 for every case.
    for (auto c : { Case { R"({"cmpH":0})", true, 0 }, Case { R"({"cmpH":4294967295})", true, 4294967295 },
                    Case { R"({"cmpH":-1})", false, 77 }, Case { R"({"cmpH":4294967296})", false, 77 },
                    Case { R"({"cmpH":1.0})", false, 77 }, Case { R"({"cmpH":1e3})", false, 77 },
                    Case { R"({"cmpH":"5"})", false, 77 }, Case { R"({"cmpH":true})", false, 77 },
                    Case { R"({"cmpH":null})", false, 77 }, Case { R"({"comparisonhash":9})", true, 9 },
                    Case { R"({})", false, 77 } })
    {
        auto doc = parse(c.json);
        // Any refused member must leave 77 in place. The largest accepted value is 2^32 - 1 =
        // 4294967295; one more is refused, not wrapped to 0. 1.0 and 1e3 are refused as well
        // because the parser stores them as floating point numbers, even though their values are
        // whole.
        uint32_t target = 77;
        EXPECT_EQ(DM_H::__jget(doc, DMT_cmpH, target), c.ok) << c.json;
        EXPECT_EQ(target, (uint32_t) c.value) << c.json;
    }

    // Signed.
    for (auto c : { Case { R"({"PTPDom":-2147483648})", true, -2147483648LL },
                    Case { R"({"PTPDom":2147483647})", true, 2147483647 },
                    Case { R"({"PTPDom":2147483648})", false, 77 }, Case { R"({"PTPDom":-2147483649})", false, 77 },
                    Case { R"({"PTPDom":"5"})", false, 77 }, Case { R"({"PTPDom":-3.0})", false, 77 } })
    {
        auto doc = parse(c.json);
        int32_t target = 77;
        EXPECT_EQ(DM_H::__jget(doc, DMT_PTPDom, target), c.ok) << c.json;
        EXPECT_EQ(target, (int32_t) c.value) << c.json;
    }

    // Boolean: numbers, texts and null are no booleans.
    for (auto c : { Case { R"({"DHCP":false})", true, 0 }, Case { R"({"DHCP":1})", false, 1 },
                    Case { R"({"DHCP":"false"})", false, 1 }, Case { R"({"DHCP":null})", false, 1 } })
    {
        auto doc = parse(c.json);
        // Starts as true, so the refused rows expect 1, meaning unchanged. The first row expects 0
        // and proves that a real false is written.
        bool target = true;
        EXPECT_EQ(DM_H::__jget(doc, DMT_DHCP, target), c.ok) << c.json;
        EXPECT_EQ(target, c.value != 0) << c.json;
    }

    // A short form of the wrong kind hides a long form of the right kind.
    {
        // The lookup settles on the first form present and only then is the kind checked. There is
        // no second try with the long form, so the read fails and the target is kept.
        auto doc = parse(R"({"cfgName":5,"configName":"long"})");
        std::string name = "kept";
        EXPECT_FALSE(DM_H::__jget(doc, DMT_cfgName, name));
        EXPECT_EQ(name, "kept");
    }

    // Texts end at an escaped NUL.
    {
        // The parser turns the escape into a real NUL inside the text. The reader takes the text
        // as a C string, so "b" is lost and the read still succeeds.
        auto doc = parse(R"({"name":"a\u0000b"})");
        std::string name;
        EXPECT_TRUE(DM_H::__jget(doc, DMT_name, name));
        EXPECT_EQ(name, "a");
    }
}

TEST(DM_H, ListReaderOverwritesInPlaceAndStopsAtTheFirstNonText)
{
    {
        auto doc = parse(R"({"PLs":["a",5,"c"]})");
        // Unlike the single value readers, a failed list read may leave the target partly changed:
        // "a" is written before the 5 stops the loop, and "y" and "z" remain from before.
        std::vector<std::string> names { "x", "y", "z" };
        EXPECT_FALSE(DM_H::__jget(doc, DMT_PLs, names));
        EXPECT_EQ(names, (std::vector<std::string> { "a", "y", "z" }));
    }
    {
        auto doc = parse(R"({"PLs":["a","b"]})");
        // The list is overwritten from the front and never shortened, so a successful read of two
        // texts into three entries keeps "z". Callers who reuse a vector will find old entries
        // behind the new ones.
        std::vector<std::string> names { "x", "y", "z" };
        EXPECT_TRUE(DM_H::__jget(doc, DMT_PLs, names));
        EXPECT_EQ(names, (std::vector<std::string> { "a", "b", "z" }));
    }
    {
        auto doc = parse(R"({"PLs":[]})");
        std::vector<std::string> names;
        EXPECT_TRUE(DM_H::__jget(doc, DMT_PLs, names));
        EXPECT_TRUE(names.empty());
    }
    {
        auto doc = parse(R"({"PLs":"a"})");
        std::vector<std::string> names;
        EXPECT_FALSE(DM_H::__jget(doc, DMT_PLs, names));
    }
}

TEST(DM_H, AddressReaderTakesOnlyDottedIPv4)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Each part is read as decimal, so "010" gives 10 and not an octal 8. A part may have at most
    // three digits, hence "1.2.3.0004" is refused although 4 would fit. Extra parts, empty parts,
    // signs and trailing spaces are refused too.
    const Case cases[] = {
        { "239.1.2.3", "239.1.2.3" },  { "0.0.0.0", "0.0.0.0" },    { "255.255.255.255", "255.255.255.255" },
        { "010.1.1.1", "10.1.1.1" },   { "256.1.1.1", "0.0.0.0" },  { "1.2.3", "0.0.0.0" },
        { "1.2.3.4.5", "0.0.0.0" },    { "1.2.3.4 ", "0.0.0.0" },   { "-1.2.3.4", "0.0.0.0" },
        { "1..3.4", "0.0.0.0" },       { "1.2.3.0004", "0.0.0.0" }, { "fe80::1", "0.0.0.0" },
        { "host.example", "0.0.0.0" }, { "", "0.0.0.0" },
    };

    for (const auto& c : cases)
    {
        rapidjson::Document doc(rapidjson::kObjectType);
        // StringRef stores only the pointer, which is enough here because the texts are literals
        // that outlive the document.
        doc.AddMember("nwIP", rapidjson::StringRef(c.text), doc.GetAllocator());
        KIP address = KIP::FromIP32(0x09090909);
        EXPECT_TRUE(DM_H::__jget(doc, DMT_nwIP, address)) << c.text;
        EXPECT_EQ(address.fields.size(), 4) << c.text;
        EXPECT_EQ(address.ToString(), juce::String(c.expected)) << c.text;
    }

    auto doc = parse(R"({"nwIP":167772161})");
    KIP address = KIP::FromIP32(0x09090909);
    EXPECT_FALSE(DM_H::__jget(doc, DMT_nwIP, address));
    EXPECT_EQ(address.ToString(), "9.9.9.9");
}

TEST(DM_H, EnumerationTextsConvertBothWays)
{
    struct Case
    {
        const DM_H::xrefitem* table;
        const char* text;
        bool acceptLong;
        uint32_t value;
    };
    // A text without a match gives 0, the same value as the table's first row, so a caller cannot
    // tell the two apart. Matching is case-sensitive, and long forms count only when the flag
    // allows them. The markers "@-", "?" and "@#" do not select a row by themselves; only in the
    // role priority table is "@-" a regular long form, giving 2.
    const Case cases[] = {
        { DM_H::s_channelTypeStrings, "PL", true, 1 },
        { DM_H::s_channelTypeStrings, "partyline", true, 1 },
        { DM_H::s_channelTypeStrings, "partyline", false, 0 },
        { DM_H::s_channelTypeStrings, "pl", true, 0 },
        { DM_H::s_channelTypeStrings, "", true, 0 },
        { DM_H::s_channelTypeStrings, "@-", true, 0 },
        { DM_H::s_channelTypeStrings, "?", true, 0 },
        { DM_H::s_channelTypeStrings, "@#", true, 0 },
        { DM_H::s_channelTypeStrings, "FRS", true, 8 },
        { DM_H::s_programSourceTypeStrings, "Korvane", false, 4 },
        { DM_H::s_programSourceTypeStrings, "korvane", false, 0 },
        { DM_H::s_KWLANUserManagementTypeStrings, "@-", true, 0 },
        { DM_H::s_KWLANUserManagementTypeStrings, "strict", true, 1 },
        { DM_H::s_rolePriorityStrings, "@-", true, 2 }, // an ordinary long form there
        { DM_H::s_rolePriorityStrings, "HIGH", true, 0 },
        { DM_H::s_gpiFunctionStrings, "spstTlk", true, 6 },
        { DM_H::s_gpiFunctionStrings, "sysc1pl", true, 11 },
        { DM_H::s_interconnectTypeStrings, "speakerstation:oltrix", true, 2 },
        { DM_H::s_keymodeStrings, "roleChange", true, 4 },
        { DM_H::s_lockmodeStrings, "ct", true, 3 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DM_H::enumFromText(c.text, c.table, c.acceptLong), c.value) << c.text;

    struct Out
    {
        const DM_H::xrefitem* table;
        uint32_t value;
        const char* text;
    };
    // The channel type table has 9 rows, so 8 is its last value. Both 9, which is the end row, and
    // 12, which lies beyond it, must give "?": the search has to stop at the end row and must not
    // show its marker.
    const Out outs[] = {
        { DM_H::s_channelTypeStrings, 0, "" },
        { DM_H::s_channelTypeStrings, 1, "PL" },
        { DM_H::s_channelTypeStrings, 9, "?" },
        { DM_H::s_channelTypeStrings, 12, "?" },
        { DM_H::s_KWLANUserManagementTypeStrings, 0, "none" },
        { DM_H::s_rolePriorityStrings, 0, "low" },
        { DM_H::s_displayBrightnessStrings, 0, "dark" },
        { DM_H::s_keymodeStrings, 0, "push" },
        { DM_H::s_lockmodeStrings, 0, "none" },
        { DM_H::s_interconnectChannelTypeStrings, 0, "none" },
        { DM_H::s_gpoFunctionStrings, 9, "ttm" },
        { DM_H::s_outputFunctionStrings, 5, "TTM" },
    };
    for (const auto& o : outs)
        EXPECT_STREQ(DM_H::enumToText(o.value, o.table), o.text) << o.value;

    // The priorities run from 0 to 2, so 3 is the first value past the end; the label lookup
    // answers it with a placeholder entry instead of the end row.
    EXPECT_STREQ(DM_H::_getEnumLabels(3, DM_H::s_rolePriorityStrings).shortForm, "?");
}

TEST(DM_H, EveryEnumerationTableEndsAndRoundTrips)
{
    struct Table
    {
        const DM_H::xrefitem* table;
        // Counts the rows without the end marker, so it is also the index of that marker and one
        // more than the largest valid value.
        uint32_t rows;
    };
    const Table tables[] = {
        { DM_H::s_channelTypeStrings, 9 },
        { DM_H::s_controlOutputTypeStrings, 3 },
        { DM_H::s_programSourceTypeStrings, 5 },
        { DM_H::s_KWLANUserManagementTypeStrings, 2 },
        { DM_H::s_rolePriorityStrings, 3 },
        { DM_H::s_displayBrightnessStrings, 3 },
        { DM_H::s_gpiFunctionStrings, 12 },
        { DM_H::s_gpoFunctionStrings, 10 },
        { DM_H::s_itfGPIFunctionStrings, 4 },
        { DM_H::s_itfGPOFunctionStrings, 3 },
        { DM_H::s_itfInterconnectGPIFunctionStrings, 8 },
        { DM_H::s_itfInterconnectGPOFunctionStrings, 6 },
        { DM_H::s_outputFunctionStrings, 6 },
        { DM_H::s_iosettingsTypeStrings, 7 },
        { DM_H::s_deviceDefaultStrings, 5 },
        { DM_H::s_interconnectChannelTypeStrings, 5 },
        { DM_H::s_interconnectTypeStrings, 3 },
        { DM_H::s_keymodeStrings, 5 },
        { DM_H::s_lockmodeStrings, 4 },
    };

    for (const auto& t : tables)
    {
        // Checks the end row first, because the searches above rely on it to stop. The round trip
        // after it reads with long forms switched off, since a writer emits short forms only; two
        // rows with the same short form would show up there, as the later one would read back as
        // the earlier value.
        EXPECT_STREQ(t.table[t.rows].shortForm, "@#");
        // What a writer stores reads back as the same value (the empty text of "@-" reads as 0).
        for (uint32_t v = 0; v < t.rows; ++v)
            EXPECT_EQ(DM_H::enumFromText(DM_H::enumToText(v, t.table), t.table, false), v) << t.table[v].shortForm;
    }
}
