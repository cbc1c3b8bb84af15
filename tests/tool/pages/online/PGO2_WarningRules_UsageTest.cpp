// The partyline-usage, program-conflict and interconnect rules of the warning panel over made-up devices that
// report their role, back I/O setting, connect patch and interconnect state, and a document the test shapes.
#include "tests/tool/pages/online/WarningRulesFixture.h"

namespace
{
using namespace warningtest;

// The position in this array is the code that PartylineRow takes, 0 to 7, so entries must not be
// moved. Codes 1 and 5 have the same text, and the tests expect both lines whenever more than five
// quiet participants are found.
const char* const kLines[] = {
    "\n- This Partyline has more than 3 active interface connections on ",
    "\n- This Partyline is used by more than 5 participants with quiet environment mode active on these devices : ",
    "\n- This Partyline is used by more than 2 participants with maximum priority and quiet environment mode active "
    "on these devices : ",
    "\n- This Partyline is used by more than 3 participants with medium priority and quite environment mode active "
    "on these devices : ",
    "\n- This Partyline is used by more than 4 participants with minimum priority and quiet environment mode active "
    "on these devices : ",
    "\n- This Partyline is used by more than 5 participants with quiet environment mode active on these devices : ",
    "\n- This Partyline is used by more than 3 participants with maximum priority and quiet environment mode off on "
    "these devices : ",
    "\n- This partyline is used by participants with minimum priority and quiet environment mode off on these "
    "devices : ",
};
// Begins with a space of its own, which follows the space that ends each line above.
const std::string kFakeNames = " (fake device name), (fake device name), (fake device name)";

/** The partyline row with its codes, each with the names it lists ("" for the fake names). */
Row PartylineRow(const std::string& partyline, const std::vector<std::pair<int, std::string>>& codes)
{
    std::string hint = "If you encounter communication problems with this configuration, please review and change "
                       "the configuration to match recommended settings. Disregard this message if the "
                       "configuration works for you and your team.\n";
    // Lines come out in the order given, so callers list codes ascending. The index is not
    // checked, and a code outside 0 to 7 would read past the array.
    for (const auto& [code, names] : codes)
        hint += kLines[code] + (names.empty() ? kFakeNames : names);
    return Warning(partyline + " is configured off recommended settings for Quiet Environment Mode", hint);
}

// What MakeRole writes into one key: the partyline it leads to and whether quiet mode is on.
struct Key
{
    const char* partyline;
    bool quiet;
};

// Works in two steps. MakeRole and MakeBack put an item into the document and return its name;
// Device and Devices then announce devices that report this name, which links them to the item.
// The fixtures further down build on the same scheme.
class UsageRulesTest : public WarningRulesTest
{
protected:
    // Runs ahead of each test body, so these types are marked as used before roles or settings are
    // added for them.
    UsageRulesTest()
    {
        m_Document->SetUsingDevice(78, true);
        m_Document->SetUsingDevice(77, true);
        m_Document->SetUsingDevice(80, true);
    }

    /** A role of a device type with a priority and its first keys. */
    juce::String MakeRole(int type, int priority, const std::vector<Key>& keys)
    {
        // The document picks the name. It serves to find the role again here and is what the
        // devices report later.
        const auto name = m_Document->AddNewRole(type);
        auto role = m_Document->GetRoleList(type)->Find(name);
        // The tests use 2 as maximum, 1 as medium and 0 as minimum priority.
        role->m_RolePriority = priority;
        // The kind of key set has to fit the device type. Speaker stations are tested first, then
        // type 255; whatever remains takes the beltpack set.
        const int kind = IsSpeakerStationDeviceType(type) ? DT_SpeakerStationMain2WaysKeySet
                         : type == 255                    ? DT_KWLANMainKeySet
                                                          : DT_BeltpackMainKeySet;
        auto keySet = role->GetKeyset(kind);
        // Entry i goes to key i, so the set must have at least as many keys as the list. With an
        // empty list the role keeps its keys as created.
        for (size_t i = 0; i < keys.size(); ++i)
        {
            auto* key = keySet->GetKey((int) i);
            key->m_DestinationType = DT_Channel;
            key->m_DestinationName = keys[i].partyline;
            key->m_QuietMode = keys[i].quiet;
        }
        return name;
    }

    /** A back I/O setting of a device type whose interfaces join the partylines given per interface. */
    juce::String MakeBack(int type, const std::vector<std::vector<const char*>>& interfaces)
    {
        const auto name = m_Document->AddNewIOSettingsBack(type);
        auto setting = m_Document->GetIOSettingsBackList(type)->Find(name);
        // Drops whatever interfaces a new setting brings along, so that interface i is exactly
        // entry i of the argument.
        setting->m_Interfaces.clear();
        for (size_t i = 0; i < interfaces.size(); ++i)
        {
            // The index counts from 0, while the rules' own list counts from 1: index 0 is
            // expected as "Desk #1".
            auto* itf = setting->m_Interfaces.add(new KInterface(m_Document.get(), (int) i));
            for (auto* partyline : interfaces[i])
                itf->m_Partylines.add(partyline);
        }
        return name;
    }

    // The role is always reported, the back I/O setting only if one is given. Devices are examined
    // in the order of these calls, which some tests depend on.
    NetworkModelDevice& Device(const char* name, int type, const juce::String& role, const juce::String& back = {})
    {
        auto& device = Online({ name, type, m_NextId++ });
        Reports(device, Role, role);
        if (back.isNotEmpty())
            Reports(device, Back, back);
        return device;
    }

    /** Devices named prefix1, prefix2 ... with one role. */
    void Devices(const char* prefix, int first, int count, const juce::String& role)
    {
        // The last number is first + count - 1, so ("BP", 1, 6) gives BP1 to BP6. The temporary
        // string lives until the call returns, which keeps the raw pointer valid that long.
        for (int i = first; i < first + count; ++i)
            Device((juce::String(prefix) + juce::String(i)).toRawUTF8(), 78, role);
    }

    // Shared by all helpers that announce devices, so ids stay distinct within a test up to 255
    // devices. Each test gets a new fixture and starts at 1 again.
    uint8_t m_NextId = 1;
};
} // namespace

TEST_F(UsageRulesTest, SixQuietMaximumGiveNoRowASeventhMakesItExamined)
{
    // Six quiet participants already exceed the limits of 5 and 2 in the texts, yet no row is
    // expected: the number of participants on the partyline has to reach seven first.
    PGO2_WarningRules_PartylineUsage rules;
    const auto qMax = MakeRole(78, 2, { { "Stage", true } });
    Devices("BP", 1, 6, qMax);
    EXPECT_TRUE(RowsOf(rules).empty());

    // Medium priority without quiet mode matches none of the codes, so BP7 raises the total to
    // seven but appears in no list.
    Device("BP7", 78, MakeRole(78, 1, { { "Stage", false } }));
    const std::string six = "BP1, BP2, BP3, BP4, BP5, BP6";
    // Six quiet participants are more than 5, giving codes 1 and 5; six of them at maximum
    // priority are more than 2, giving code 2.
    EXPECT_EQ(RowsOf(rules), Alternating({ PartylineRow("Stage", { { 1, six }, { 2, six }, { 5, six } }) }));
}

TEST_F(UsageRulesTest, CasesOfParticipants)
{
    PGO2_WarningRules_PartylineUsage rules;
    // Ten participants without the quiet flag: never examined.
    Devices("N", 1, 10, MakeRole(78, 2, { { "Loud", false } }));
    // Seven: one quiet minimum, one minimum without the flag, five medium without it: only the last code.
    Device("Q", 78, MakeRole(78, 0, { { "Mixed", true } }));
    // The text of code 7 has no number in it, so this one device is enough. "Q" is a single quiet
    // participant, below every quiet limit, and no code covers medium priority without quiet mode.
    Device("M", 78, MakeRole(78, 0, { { "Mixed", false } }));
    Devices("Med", 1, 5, MakeRole(78, 1, { { "Mixed", false } }));
    // A device with two keys to one partyline counts twice and is named once.
    Device("Twice", 78, MakeRole(78, 2, { { "Pair", true }, { "Pair", true } }));
    // Two keys of "Twice" and one each of P1 to P5 make seven participants, enough to be examined,
    // though only six devices are named.
    Devices("P", 1, 5, MakeRole(78, 2, { { "Pair", true } }));

    // Names follow the order in which the devices were announced, so "Twice" stands before P1.
    const std::string pair = "Twice, P1, P2, P3, P4, P5";
    EXPECT_EQ(RowsOf(rules), Alternating({ PartylineRow("Mixed", { { 7, "M" } }),
                                           PartylineRow("Pair", { { 1, pair }, { 2, pair }, { 5, pair } }) }));
}

TEST_F(UsageRulesTest, InterfacesOfDesktopStationsAndTheOrderOfDevices)
{
    PGO2_WarningRules_PartylineUsage rules;
    // The desktop station comes first: its interface to "Late" finds no item yet; "Nobody" has no keys at all.
    Device("Early", 80, MakeRole(80, 2, {}), MakeBack(80, { { "Late", "Nobody" } }));
    Devices("L", 1, 7, MakeRole(78, 2, { { "Late", true } }));
    const std::string seven = "L1, L2, L3, L4, L5, L6, L7";
    EXPECT_EQ(RowsOf(rules), Alternating({ PartylineRow("Late", { { 1, seven }, { 2, seven }, { 5, seven } }) }));
    // Filled while the rules run, so read them after RowsOf. They are empty because the interface
    // of "Early" met no partyline item when its turn came.
    EXPECT_TRUE(rules.GetInterfaceUses().isEmpty());
    EXPECT_TRUE(rules.GetSharedPartylines().isEmpty());

    // A desktop station after the keys: its four interfaces count, its role adds no participant.
    Device("Desk", 80, MakeRole(80, 2, { { "Late", true } }),
           MakeBack(80, { { "Late" }, { "Late" }, { "Late" }, { "Late" } }));
    // Four interfaces are more than 3, which adds code 0 and names "Desk" once. Its role has a
    // quiet key at maximum priority on "Late", yet the other lists still hold only L1 to L7.
    EXPECT_EQ(RowsOf(rules),
              Alternating({ PartylineRow("Late", { { 0, "Desk" }, { 1, seven }, { 2, seven }, { 5, seven } }) }));
    // Lists each interface separately, unlike the row. "Early" is absent on this run as well,
    // since it still comes before the devices whose keys create the item.
    EXPECT_EQ(rules.GetInterfaceUses().joinIntoString(", "), "Desk #1, Desk #2, Desk #3, Desk #4");
    EXPECT_EQ(rules.GetSharedPartylines().joinIntoString(", "), "Late");
}

TEST_F(UsageRulesTest, RowsInCodePointOrderOfTheirNames)
{
    PGO2_WarningRules_PartylineUsage rules;
    // Each device has a key on both partylines, so both get the same seven participants and codes,
    // and only the order of the rows is left to test.
    Devices("D", 1, 7, MakeRole(78, 2, { { "PL2", true }, { "PL10", true } }));
    const std::string seven = "D1, D2, D3, D4, D5, D6, D7";
    const std::vector<std::pair<int, std::string>> codes = { { 1, seven }, { 2, seven }, { 5, seven } };
    // At the third character "1" sorts before "2", so PL10 precedes PL2. The numbers are not
    // compared by value.
    EXPECT_EQ(RowsOf(rules), Alternating({ PartylineRow("PL10", codes), PartylineRow("PL2", codes) }));
}

TEST_F(UsageRulesTest, FakeModeGivesEveryCodeAndTheFirstPartylinesToEveryInterface)
{
    PGO2_WarningRules_PartylineUsage rules;
    // The partyline has to exist in the document here, because fake mode hands the document's
    // partylines to the interfaces.
    const auto partyline = m_Document->AddNewAsset(DT_Channel);
    // Keys hold the stored name, while the row shows the display name made from it, so the test
    // needs both.
    const auto shown = ItemIdentity::GetDisplayName(partyline).toStdString();
    Device("BP", 78, MakeRole(78, 2, { { partyline.toRawUTF8(), true } }));
    // One interface without any partyline. That "Desk" is still expected under code 0 shows that
    // fake mode filled it.
    Device("Desk", 80, MakeRole(80, 2, {}), MakeBack(80, { {} }));
    // "BP" is quiet at maximum priority and so fits codes 1, 2 and 5, where one participant now
    // suffices. Nobody fits 3, 4, 6 and 7, so those show the fake names.
    EXPECT_EQ(
        RowsOf(rules, true),
        Alternating({ PartylineRow(
            shown,
            { { 0, "Desk" }, { 1, "BP" }, { 2, "BP" }, { 3, "" }, { 4, "" }, { 5, "BP" }, { 6, "" }, { 7, "" } }) }));
}

//==============================================================================
namespace
{
// Ends inside an open quotation mark, which ProgramRow closes after the program's name.
const std::string kProgramHintStart =
    "Please follow these recommendations :\n\nOnly one SpeakerStation feature can issue the program '";

// The issuers are complete lines such as "S1 Analog Input", in the order expected. The two flags
// choose the advice and are independent of the issuers, so callers must keep them in step.
Row ProgramRow(const std::string& program, const std::vector<std::string>& issuers, bool analog, bool connect)
{
    std::string hint = kProgramHintStart + program + "'.\nHere are the conflicting sources:";
    for (const auto& issuer : issuers)
        hint += "\n- " + issuer;
    // With both flags the hint ends "change the Back I/O Settings or Connect Patch of the
    // Speakerstation not connected to the program input analog signal or the Vantor program
    // source." The pieces of part carry their own trailing space, and the comma puts both
    // additions under the same if.
    std::string part, missing;
    if (analog)
        part += "Back I/O Settings ", missing += "the program input analog signal";
    if (analog && connect)
        part += "or ", missing += " or ";
    if (connect)
        part += "Connect Patch ", missing += "the Vantor program source";
    hint += "\n\nPlease change the " + part + "of the Speakerstation not connected to " + missing + ".";
    return Error(program + " assigned on multiple Speakerstations", hint);
}

// Adds the two ways a station can feed a program: through an analog input of its back I/O setting
// or through a line of its connect patch.
class ProgramRulesTest : public UsageRulesTest
{
protected:
    /** A back I/O setting of the type whose analog inputs feed the programs given, in order. */
    juce::String BackFeeding(int type, const std::vector<juce::String>& programs)
    {
        const auto name = m_Document->AddNewIOSettingsBack(type);
        auto setting = m_Document->GetIOSettingsBackList(type)->Find(name);
        // Removes the inputs a new setting may start with, so that only the programs listed are
        // fed.
        setting->m_AnalogInputs.clear();
        for (size_t i = 0; i < programs.size(); ++i)
            setting->m_AnalogInputs.add(new KAnalogInput(m_Document.get(), (int) i))->m_ProgramSource = programs[i];
        return name;
    }

    /** A connect patch whose inbound lines have the destination kinds and names given. */
    juce::String PatchWith(const std::vector<std::pair<int, juce::String>>& lines, const std::vector<int>& outputs = {})
    {
        const auto name = m_Document->AddNewInterconnectPatch(KInterconnectPatch::TypeVantor);
        auto patch = m_Document->m_InterconnectPatches.Find(name);
        patch->m_InChannels.clear();
        // In these tests kind 4 marks a line that feeds a program. Other kinds can carry a
        // program's name without counting as a feed.
        for (const auto& [kind, program] : lines)
        {
            auto* line = patch->m_InChannels.add(new KInterconnectPatch_ExtToKChannel(m_Document.get(), 0));
            line->m_ChannelType = kind;
            line->m_ChannelName = program;
        }
        // Lines to analog outputs follow in the same array with kind 2; the output number goes
        // into m_AnalogInputId.
        for (const int output : outputs)
        {
            auto* line = patch->m_InChannels.add(new KInterconnectPatch_ExtToKChannel(m_Document.get(), 0));
            line->m_ChannelType = 2;
            line->m_AnalogInputId = output;
        }
        return name;
    }

    // Without a patch argument nothing is reported about one, so the device has no current patch.
    // No role is set, as the rules tested with it look at feeds and states.
    NetworkModelDevice& Station(const char* name, int type, const juce::String& back, const juce::String& patch = {})
    {
        auto& device = Online({ name, type, m_NextId++ });
        Reports(device, Back, back);
        if (patch.isNotEmpty())
            Reports(device, Patch, patch);
        return device;
    }
};
} // namespace

TEST_F(ProgramRulesTest, ProgramsFedMoreThanOnce)
{
    PGO2_WarningRules_ProgramConflict rules;
    const auto a = m_Document->AddNewAsset(DT_ProgramInput);
    const auto b = m_Document->AddNewAsset(DT_ProgramInput);
    const auto c = m_Document->AddNewAsset(DT_ProgramInput);
    const auto shownA = ItemIdentity::GetDisplayName(a).toStdString();
    const auto shownB = ItemIdentity::GetDisplayName(b).toStdString();
    const auto shownC = ItemIdentity::GetDisplayName(c).toStdString();
    // The rows below are expected in the order a, b, c, which only holds if the stored names sort
    // that way. Stopping here tells a change in naming apart from a fault in the rules.
    ASSERT_LT(a.compare(b), 0);
    ASSERT_LT(b.compare(c), 0);

    // a: two stations' analog inputs. b: one analog input and, on a station named "Analog-1", a connect patch.
    // c: one device feeding it from both of its analog inputs. A missing program and a lone feed give nothing.
    Station("S1", 77, BackFeeding(77, { a, "missing" }));
    // Its analog inputs do count, for a and b. If the patch counted too, the row of c would name
    // S2 as a third source.
    Station("S2", 79, BackFeeding(79, { a, b }), PatchWith({ { 4, c } })); // a 79's patch is not examined
    // Of the three lines only the first is a feed: the second names b with another kind and the
    // third names no program. So "Analog-1" is listed once for b.
    Station("Analog-1", 84, BackFeeding(84, {}), PatchWith({ { 4, b }, { 1, b }, { 4, "" } }));
    // Both feeds come from one device, which is still a conflict and lists "Desk" twice.
    Station("Desk", 80, BackFeeding(80, { c, c }));
    EXPECT_EQ(RowsOf(rules),
              Alternating({ ProgramRow(shownA, { "S1 Analog Input", "S2 Analog Input" }, true, false),
                            ProgramRow(shownB, { "S2 Analog Input", "Analog-1 Connect Patch" }, true, true),
                            ProgramRow(shownC, { "Desk Analog Input", "Desk Analog Input" }, true, false) }));
}

TEST_F(ProgramRulesTest, AdviceFollowsTheKindOfFeedNotTheDeviceName)
{
    PGO2_WarningRules_ProgramConflict rules;
    const auto a = m_Document->AddNewAsset(DT_ProgramInput);
    const auto d = m_Document->AddNewAsset(DT_ProgramInput);
    const auto shownA = ItemIdentity::GetDisplayName(a).toStdString();
    const auto shownD = ItemIdentity::GetDisplayName(d).toStdString();
    ASSERT_LT(a.compare(d), 0);
    // "ConnectBox" feeds through an analog input only, "Analog-1" through its connect patch only.
    Station("ConnectBox", 77, BackFeeding(77, { a }));
    Station("Analog-1", 84, BackFeeding(84, {}), PatchWith({ { 4, d } }));
    // Each program has a single source, so there is no conflict.
    EXPECT_TRUE(RowsOf(rules).empty());
    // Fake mode shows programs with one source too. "Analog-1" must get the Connect Patch advice
    // alone and "ConnectBox" the Back I/O advice alone, which a search for these words in the
    // issuer lines would get wrong.
    EXPECT_EQ(RowsOf(rules, true), Alternating({ ProgramRow(shownA, { "ConnectBox Analog Input" }, true, false),
                                                 ProgramRow(shownD, { "Analog-1 Connect Patch" }, false, true) }));

    // One device's analog inputs come before its connect patch.
    Station("S", 77, BackFeeding(77, { a }), PatchWith({ { 4, a } }));
    // Program a now has three sources of both kinds, hence the combined advice. Program d still
    // has one and gives no row outside fake mode.
    EXPECT_EQ(RowsOf(rules),
              Alternating({ ProgramRow(shownA, { "ConnectBox Analog Input", "S Analog Input", "S Connect Patch" }, true,
                                       true) }));
}

//==============================================================================
namespace
{
// The type is the connection named in the reported state. If the state names none, the row is
// still expected, but without a hint.
Row NotActive(const std::string& name, const std::string& type)
{
    return Information(name + " Morvek Connect Patch is not active",
                       type.empty() ? std::string() : "The SpeakerStation is not connected to " + type);
}
Row ExtSp(const std::string& name)
{
    return Error("On " + name + " Morvek Connect Patch uses an Analog Output set to EXT SP",
                 "Resolve this conflict by changing the active Back I/O Settings or the Morvek Connect Patch");
}

// Adds what the interconnect rules compare: the functions of the analog outputs, the outputs a
// patch uses, and the state a station reports.
class InterconnectRulesTest : public ProgramRulesTest
{
protected:
    /** A speaker stations' back I/O setting whose analog outputs have the functions given. */
    juce::String BackOutputs(const std::vector<int>& functions)
    {
        const auto name = m_Document->AddNewIOSettingsBack(77);
        auto setting = m_Document->GetIOSettingsBackList(77)->Find(name);
        setting->m_AnalogOutputs.clear();
        // The position in the list is the output's index. The tests take function 1 as EXT SP and
        // 0 as an ordinary output.
        for (size_t i = 0; i < functions.size(); ++i)
            setting->m_AnalogOutputs.add(new KAnalogOutput(m_Document.get(), (int) i))->m_Function = functions[i];
        return name;
    }

    NetworkModelDevice& Reporting(const char* name, int type, const juce::String& patch, const juce::String& back,
                                  const char* state)
    {
        auto& device = Station(name, type, back, patch);
        // A null pointer means that no state is reported at all, while an empty text is reported
        // like any other. "Silent" and "Empty" below rest on this difference.
        if (state != nullptr)
            Reports(device, State, state);
        return device;
    }
};
} // namespace

TEST_F(InterconnectRulesTest, StationsAndTheirStates)
{
    PGO2_WarningRules_InterconnectStatus rules;
    const auto patch = PatchWith({});
    // Uses the output at index 1, the very one that extSp1 sets to EXT SP. Only the two together
    // make the conflict.
    const auto toOutput1 = PatchWith({}, { 1 });
    // Neither 40 nor -1 is an output the setting has, so "Forty" must give no row although extSp1
    // is active on it.
    const auto toOutput40 = PatchWith({}, { 40, -1 });
    const auto extSp1 = BackOutputs({ 0, 1 });
    const auto plain = BackOutputs({ 0, 0 });
    // The type is written in lower case here, while the row is expected to show "Vantor".
    const char* const off = R"({"vantor":{"connected":false,"rx":["Rx","Wait"],"tx":["NC"]}})";
    const char* const on = R"({"Vantor":{"connected":true}})";

    // Announced first but expected last: the rows are sorted by device name, not by order of
    // arrival.
    Reporting("Zulu", 77, patch, plain, off);
    Reporting("Empty", 84, patch, plain, "");
    Reporting("W79", 79, patch, plain, off);        // not a station with patches
    Reporting("NoPatch", 77, {}, plain, off);       // no current patch
    Reporting("Silent", 77, patch, plain, nullptr); // no state reported
    Reporting("Both", 77, toOutput1, extSp1, off);  // not connected and on an EXT SP output
    Reporting("Conn", 77, toOutput1, extSp1, on);   // connected, still on an EXT SP output
    Reporting("Forty", 77, toOutput40, extSp1, on); // outputs outside the mask take no part

    // Neither Morvek Connect option: nothing.
    EXPECT_TRUE(RowsOf(rules).empty());

    // Nothing else changes between the two checks, so the rows that now appear depend on this
    // option alone.
    m_Document->SetSpeakerStationOption(SystemFile::UseMorvekConnect2, true);
    // "Both" gives two rows, the inactive patch before the output conflict. "Conn" gives only the
    // conflict, because being connected does not excuse the output.
    EXPECT_EQ(RowsOf(rules), Alternating({ NotActive("Both", "Vantor"), ExtSp("Both"), ExtSp("Conn"),
                                           NotActive("Empty", ""), NotActive("Zulu", "Vantor") }));
    // Fake mode adds no rows here; only their number is compared.
    EXPECT_EQ(RowsOf(rules, true).size(), 5u);
}

// Decode is called without an object or a document, so this test needs no fixture.
TEST(InterconnectStateInfoTest, Decoding)
{
    struct Case
    {
        const char* text;
        const char* type;
        bool connected;
        std::vector<int> rx, tx;
    };
    // The first property gives the type, with only its first letter raised: "vAnTor" becomes
    // "VAnTor". In the lists "NC", "Wait", "Rx" and "Tx" become 0 to 3, "ait" counts as 1, and
    // "xx" and the number 3 become 0 but keep their place. The text "true" is not taken as a
    // connection, and a list given as plain text stays empty.
    const Case cases[] = {
        { "", "", false, {}, {} },
        { "not json", "", false, {}, {} },
        { "[1,2]", "", false, {}, {} },
        { "{}", "", false, {}, {} },
        { R"({"oltrix":{"connected":true,"rx":["NC","Wait","Rx","Tx","xx",3,"ait"],"tx":["Tx"]},"more":1})",
          "Oltrix",
          true,
          { 0, 1, 2, 3, 0, 0, 1 },
          { 3 } },
        { R"({"vantor":"text"})", "Vantor", false, {}, {} },
        { R"({"vAnTor":{"connected":"true","rx":"Rx"}})", "VAnTor", false, {}, {} },
        { R"({"":{"connected":true}})", "", true, {}, {} },
    };
    for (const auto& c : cases)
    {
        const auto state = InterconnectStateInfo::Decode(juce::String::fromUTF8(c.text));
        EXPECT_EQ(state.m_TypeName, juce::String(c.type)) << c.text;
        EXPECT_EQ(state.m_Connected, c.connected) << c.text;
        EXPECT_EQ(state.m_Rx, c.rx) << c.text;
        EXPECT_EQ(state.m_Tx, c.tx) << c.text;
    }

    // Deep nesting neither overflows the stack nor names a state; an overlong text is not read at all.
    const auto deep = juce::String::repeatedString("[", 100000);
    EXPECT_TRUE(InterconnectStateInfo::Decode(deep).m_TypeName.isEmpty());
    // Well formed and marked as connected, so a short text of this shape would decode to true. The
    // result false therefore shows that the length alone stopped it.
    const auto longText = R"({"big":{"connected":true,"pad":")" + juce::String::repeatedString("x", 20000) + "\"}}";
    EXPECT_FALSE(InterconnectStateInfo::Decode(longText).m_Connected);
}
