/*
 * Translates the keys and enumeration texts of a JSON document into values, and values back into
 * text. The readers find their member through lookUp, which takes a tag as a row number of s_tags
 * and tries that row's forms from short to legacy; key gives the short form for the opposite
 * direction. Enumerations follow the same idea with smaller tables: a value is the number of its
 * row, and a row holding "@#" ends the table. The tables are constant, so the state built at run
 * time is just the cached key lengths and one shared null value.
 */
#include "model/native/DM_H.h"

#include <cstring>

namespace
{
// Stands for the empty text in the short column of a table: enumToText turns it into "", so a row
// can mean "empty" without being blank.
const char* const emptyMarker = "@-";

// The answer for a number without a row. It is handed out by reference, so it has to live as long
// as the program.
const DM_H::xrefitem fallbackRow { "?", "?", "?" };

// Tables are passed as bare pointers without a size, so this row is the only bound of a walk; a
// table without it would be read past its end. The tests run left to right and stop at the first
// mismatch, which keeps an empty or one-character text from being read beyond its terminator.
bool isEndRow(const DM_H::xrefitem& row)
{
    // The end marker "@#", tested in place: every enumeration read walks its table.
    return row.shortForm[0] == '@' && row.shortForm[1] == '#' && row.shortForm[2] == 0;
}

/** strcmp(a, b) == 0, with the first bytes compared before a call. */
bool sameText(const char* a, const char* b)
{
    // Both pointers must be valid, as the first bytes are read at once. Two empty texts count as
    // equal.
    return *a == *b && std::strcmp(a, b) == 0;
}

/** The first member of that name, or nullptr. Keys are short: the length and the bytes are compared in
    place, as a document load looks members up tens of thousands of times. */
inline const DM_H::Value* findMember(const DM_H::Value& object, const char* name, size_t length)
{
    // Members are tried in document order, so the first of two members with the same name wins.
    // The caller must have made sure that the value is an object.
    for (auto it = object.MemberBegin(), end = object.MemberEnd(); it != end; ++it)
    {
        const auto& key = it->name;
        // Equal lengths are needed before the bytes are compared: they keep the loop below inside
        // both texts and stop a prefix from matching, so "ch" does not find "chs".
        if (! key.IsString() || key.GetStringLength() != length)
            continue;
        const char* text = key.GetString();
        size_t i = 0;
        while (i < length && text[i] == name[i])
            ++i;
        if (i == length)
            return &it->value;
    }
    return nullptr;
}

/** The lengths of every form of every key, measured once. */
struct KeyLengths
{
    // Indexed by tag, then by form: 0 is short, 1 is long, 2 is legacy. A length of 0 means that
    // the key has no such form.
    size_t forms[DMT_End][3];

    KeyLengths()
    {
        for (size_t tag = 0; tag < DMT_End; ++tag)
        {
            // s_tags needs at least DMT_End rows, or this reads past its end; a new tag therefore
            // needs its row at the same time.
            const auto& row = DM_H::s_tags[tag];
            forms[tag][0] = std::strlen(row.shortForm);
            forms[tag][1] = std::strlen(row.longForm);
            forms[tag][2] = std::strlen(row.legacyForm);
        }
    }
};

// The member's value, or nullptr; never falls back to a later form once one is found.
const DM_H::Value* lookUp(const DM_H::Value& object, DM_Tag tag)
{
    // Tags are row numbers of s_tags, so no walk over the table is needed.
    if (! object.IsObject() || tag >= DMT_End)
        return nullptr;

    // Built at the first lookup and only read afterwards. C++ constructs a local static once, even
    // when several threads arrive together.
    static const KeyLengths lengths;
    const auto& row = DM_H::s_tags[tag];
    const auto& length = lengths.forms[tag];

    // A form that does not exist must not match a member with an empty name.
    const DM_H::Value* value = nullptr;
    // The form decides, not the place in the document. If an object holds "manualGPO" and after it
    // "controlOutput", row 24 still yields "controlOutput", because the long form is tried before
    // the legacy one.
    if (length[0] != 0)
        value = findMember(object, row.shortForm, length[0]);
    if (value == nullptr && length[1] != 0)
        value = findMember(object, row.longForm, length[1]);
    if (value == nullptr && length[2] != 0)
        value = findMember(object, row.legacyForm, length[2]);
    // The type is not looked at here. With "ctrlOutTyp": 5 and "gpotype": "togBtn" in one object,
    // the number 5 is returned and a reader that wants text then reports failure.
    return value;
}

/** enumFromText for a text that holds no NUL, without making a std::string of it. */
uint32_t enumFromPlainText(const char* text, const DM_H::xrefitem* table, bool acceptLong)
{
    // The first matching row gives the value, and a text without a row gives 0, the same as row 0.
    // With s_controlOutputTypeStrings, "togBtn" gives 2, "toggleButton" gives 2 only with
    // acceptLong, and an unknown word gives 0.
    for (uint32_t i = 0; ! isEndRow(table[i]); ++i)
    {
        if (sameText(text, table[i].shortForm) || (acceptLong && sameText(text, table[i].longForm)))
            return i;
        // An empty text is settled at the first row and gives 0 there, whatever that row holds, so
        // it never matches the blank long form of a later row.
        if (*text == 0)
            return i;
    }
    return 0;
}
} // namespace

// The position of a row is its tag, as the numbers at the line ends show. A row inserted in the
// middle moves all later ones, so DM_Tag has to change in step. The first column is what key
// returns; the other two serve lookups only, and dropping one makes members stored under that name
// unreadable. Names are compared byte by byte, so case matters, and an empty text means that the
// form does not exist.
const DM_H::xrefitem DM_H::s_tags[] = {
    { "", "", "" },                                               // 0
    { "actLw", "activeLow", "" },                                 // 1
    { "actSt", "activeState", "" },                               // 2
    { "altKS", "alternateKeySet", "" },                           // 3
    { "altKS1", "alternateKeySet1", "" },                         // 4
    { "altKS2", "alternateKeySet2", "" },                         // 5
    { "alt1WKS", "alternateOneWayKeySet", "" },                   // 6
    { "anInFctEn", "analogInputFunctionalityEnabled", "" },       // 7
    { "anIns", "AnalogInputs", "" },                              // 8
    { "anOutFctEn", "analogOutputFunctionalityEnabled", "" },     // 9
    { "anOuts", "AnalogOutputs", "" },                            // 10
    { "bpFlt", "bandpassFilter", "" },                            // 11
    { "btnIdx", "buttonIndex", "" },                              // 12
    { "bzFd", "buzzerFader", "" },                                // 13
    { "callEn", "callEnabled", "" },                              // 14
    { "callOutCh", "callOutputChannels", "" },                    // 15
    { "ch", "channel", "" },                                      // 16
    { "chAL", "", "" },                                           // 17
    { "chAR", "", "" },                                           // 18
    { "chCfg", "channelConfig", "" },                             // 19
    { "chs", "channels", "" },                                    // 20
    { "cmpH", "comparisonhash", "" },                             // 21
    { "cfgName", "configName", "" },                              // 22
    { "cnfH", "conformancehash", "" },                            // 23
    { "ctrlOut", "controlOutput", "manualGPO" },                  // 24
    { "ctrlOutTyp", "ctrlOutputType", "gpotype" },                // 25
    { "deviceConfigs", "", "" },                                  // 26
    { "devDefs", "deviceDefaults", "" },                          // 27
    { "DHCP", "", "" },                                           // 28
    { "dismickill", "", "" },                                     // 29
    { "dspBrn", "displayBrightness", "" },                        // 30
    { "dspScrFlp", "display_ScreenFlipped", "" },                 // 31
    { "el", "electret", "" },                                     // 32
    { "en", "enabled", "" },                                      // 33
    { "extPTPM", "externalPTPMaster", "" },                       // 34
    { "fxIP", "fixedMcIP", "" },                                  // 35
    { "fct", "function", "" },                                    // 36
    { "gain", "", "" },                                           // 37
    { "gwIP", "gatewayAddr", "" },                                // 38
    { "IPStart", "", "" },                                        // 39
    { "IPEnd", "", "" },                                          // 40
    { "GPI", "", "" },                                            // 41
    { "GPIFctEn", "GPIFunctionalityEnabled", "" },                // 42
    { "GPO", "", "" },                                            // 43
    { "GPOFctEn", "GPOFunctionalityEnabled", "" },                // 44
    { "id", "", "" },                                             // 45
    { "IFBdim", "", "" },                                         // 46
    { "IFBEn", "IFBEnabled", "" },                                // 47
    { "inCh", "inChannels", "" },                                 // 48
    { "inChUsd", "inChannelUsed", "" },                           // 49
    { "inLim", "inputLimiter", "" },                              // 50
    { "inSDP", "", "" },                                          // 51
    { "interCons", "interConnects", "" },                         // 52
    { "itfFctEn", "interfaceFunctionalityEnabled", "" },          // 53
    { "itfGPI", "interfaceGPI", "" },                             // 54
    { "itfGPIActLw", "interfaceGPIActiveLow", "" },               // 55
    { "itfGPO", "interfaceGPO", "" },                             // 56
    { "itfGPOActLw", "interfaceGPOActiveLow", "" },               // 57
    { "itfs", "Interfaces", "" },                                 // 58
    { "IOSettings", "", "" },                                     // 59
    { "iso", "isolate", "" },                                     // 60
    { "left", "leftChannel", "" },                                // 61
    { "lckm", "", "" },                                           // 62
    { "mainKS", "mainKeySet", "" },                               // 63
    { "ip4ast", "manualIPForAssets", "" },                        // 64
    { "ip4dev", "manualIPForDevices", "" },                       // 65
    { "mVol", "masterVolume", "" },                               // 66
    { "mcPort", "", "" },                                         // 67
    { "main1WKS", "mainOneWayKeySet", "" },                       // 68
    { "main2WKS", "mainTwoWayKeySet", "" },                       // 69
    { "mic", "", "" },                                            // 70
    { "mics", "", "" },                                           // 71
    { "mnuAcs", "menuAccess", "" },                               // 72
    { "modTim", "modificationtime", "" },                         // 73
    { "msgrec", "", "" },                                         // 74
    { "mcIP", "multicastAddress", "" },                           // 75
    { "name", "", "" },                                           // 76
    { "nwIP", "networkAddr", "" },                                // 77
    { "nwAutoCfg", "networkAutoConfig", "" },                     // 78
    { "nwMsk", "networkMask", "" },                               // 79
    { "outCh", "outChannels", "" },                               // 80
    { "outChUsd", "outChannelUsed", "" },                         // 81
    { "outFd", "outputFader", "" },                               // 82
    { "outlim", "", "" },                                         // 83
    { "PL", "", "" },                                             // 84
    { "PLs", "partylines", "" },                                  // 85
    { "pin", "", "" },                                            // 86
    { "poDly", "playoutdelay", "" },                              // 87
    { "pgmFd", "programFader", "" },                              // 88
    { "pgmSrc", "programSource", "" },                            // 89
    { "pgmSrcs", "programSources", "" },                          // 90
    { "PTPDom", "PTPDomain", "" },                                // 91
    { "PA", "publicAddress", "" },                                // 92
    { "pwHsh", "", "" },                                          // 93
    { "quiet", "quietEnabled", "" },                              // 94
    { "KWLANCfg", "KWLANConfig", "" },                            // 95
    { "right", "rightChannel", "" },                              // 96
    { "rolePrty", "rolePriority", "" },                           // 97
    { "roles", "", "" },                                          // 98
    { "ScrSav", "screenSaver", "" },                              // 99
    { "SDP", "", "" },                                            // 100
    { "spstOpts", "SpeakerStationOptions", "" },                  // 101
    { "stlevel", "", "" },                                        // 102
    { "strmName", "streamName", "" },                             // 103
    { "syntzd", "syntonized", "" },                               // 104
    { "tlkEn", "talkEnabled", "" },                               // 105
    { "tlkMod", "talkMode", "" },                                 // 106
    { "tlkOutChs", "talkOutputChannels", "" },                    // 107
    { "TTA", "talkToAll", "" },                                   // 108
    { "ttl", "", "" },                                            // 109
    { "type", "", "" },                                           // 110
    { "users", "", "" },                                          // 111
    { "usBP", "usingBeltpack", "" },                              // 112
    { "usKWLAN", "usingKWLAN", "" },                              // 113
    { "usSPST", "usingSpeakerStation", "" },                      // 114
    { "usWMBP", "usingWMBeltpack", "" },                          // 115
    { "usrMngt", "userManagement", "" },                          // 116
    { "version", "", "" },                                        // 117
    { "volBzFd", "vol_BuzFdr", "volume_BuzzerFader" },            // 118
    { "vol_in", "", "" },                                         // 119
    { "volMstOut", "volume_MasterOutput", "" },                   // 120
    { "volMstOutExtSpk1", "volume_MasterOutputExtSpeaker1", "" }, // 121
    { "volMstOutExtSpk2", "volume_MasterOutputExtSpeaker2", "" }, // 122
    { "volMstOutHs", "volume_MasterOutputHeadset", "" },          // 123
    { "volMstOutSpk", "volume_MasterOutputSpeaker", "" },         // 124
    { "vol_out", "", "" },                                        // 125
    { "volPLFds", "vol_PLFdrs", "volume_PartylineFaders" },       // 126
    { "volPgmFd", "vol_PgmFdr", "volume_ProgramFader" },          // 127
    { "volSTFd", "vol_STFdr", "volume_SidetoneFader" },           // 128
    { "VOXRT", "VOXreleaseTime", "" },                            // 129
    { "VOXThd", "VOXthreshold", "" },                             // 130
    { "wmbpOpts", "", "" },                                       // 131
    { "oltptchid", "", "" },                                      // 132
    { "alttext", "", "" },                                        // 133
    { "@#", "", "" },                                             // 134
};

// The row number is the value, so reordering rows changes what stored numbers mean in memory. "PL"
// and, where long forms are accepted, "partyline" both read as 1, and 1 is turned back into "PL".
const DM_H::xrefitem DM_H::s_channelTypeStrings[] = {
    { "@-", "", "" },
    { "PL", "partyline", "" },
    { "TTM", "talkToMultiple", "" },
    { "PA", "publicAddress", "" },
    { "ctrlOut", "controlOutput", "" },
    { "micKill", "", "" },
    { "sysSlt", "systemSilent", "" },
    { "sysMut", "systemMute", "" },
    { "FRS", "fastRoleSwitch", "" },
    { "@#", "", "" },
};

const DM_H::xrefitem DM_H::s_controlOutputTypeStrings[] = {
    { "@-", "", "" },
    { "pshBtn", "pushButton", "" },
    { "togBtn", "toggleButton", "" },
    { "@#", "", "" },
};

// No row has a long form, so acceptLong makes no difference with this table.
const DM_H::xrefitem DM_H::s_programSourceTypeStrings[] = {
    { "@-", "", "" },      { "AES67", "", "" },   { "SAP", "", "" },
    { "Ravenna", "", "" }, { "Korvane", "", "" }, { "@#", "", "" },
};

// Row 0 has a real short form, so enumToText gives "none" for 0 instead of an empty text. The
// marker in the long column does not change that, as only the short form is compared with it.
const DM_H::xrefitem DM_H::s_KWLANUserManagementTypeStrings[] = {
    { "none", "@-", "" },
    { "strict", "", "" },
    { "@#", "", "" },
};

// Value 0 is "low" here, so readEnum gives "low" for a member that is absent, not a text or
// unknown. A caller that needs to tell these cases apart must look at the member itself.
const DM_H::xrefitem DM_H::s_rolePriorityStrings[] = {
    { "low", "", "" },
    { "normal", "", "" },
    { "high", "@-", "" },
    { "@#", "", "" },
};

const DM_H::xrefitem DM_H::s_displayBrightnessStrings[] = {
    { "dark", "", "" },
    { "medium", "", "" },
    { "bright", "@-", "" },
    { "@#", "", "" },
};

// A text read by its long form comes back in its short form: "spstTlk" gives 6, and 6 gives
// "talk".
const DM_H::xrefitem DM_H::s_gpiFunctionStrings[] = {
    { "@-", "", "" },
    { "sysMicKill", "Sys_MicKill", "" },
    { "sysSysMut", "Sys_SystemMute", "" },
    { "sysSysSlt", "Sys_SystemSilent", "" },
    { "sysCtrlOut", "Sys_ControlOutput", "" },
    { "spstMicMut", "SPST_MicMute", "" },
    { "talk", "spstTlk", "" },
    { "call", "spstCall", "" },
    { "AD", "spstAD", "" },
    { "spstAltAD", "SPST_AltAD", "" },
    { "togMic", "spstTogMic", "" },
    { "sysc1pl", "", "" },
    { "@#", "", "" },
};

// Tables share texts but not numbers: "ctrlOut" is 7 here and 4 in s_channelTypeStrings. Spelling
// differs as well, with "sysSil" here and "sysSlt" there, and "Call" here against "call" in
// s_gpiFunctionStrings. A value must be read and written with the same table.
const DM_H::xrefitem DM_H::s_gpoFunctionStrings[] = {
    { "@-", "", "" },
    { "MicKill", "", "" },
    { "sysMut", "SystemMute", "" },
    { "sysSil", "SystemSilent", "" },
    { "recOn", "RecorderActive", "" },
    { "Call", "", "" },
    { "Talk", "", "" },
    { "ctrlOut", "ControlOutput", "" },
    { "pa", "", "" },
    { "ttm", "", "" },
    { "@#", "", "" },
};

const DM_H::xrefitem DM_H::s_itfGPIFunctionStrings[] = {
    { "@-", "", "" }, { "callIn", "CallInput", "" }, { "micKill", "OwnMicKill", "" }, { "tlkIn", "TalkInput", "" },
    { "@#", "", "" },
};

const DM_H::xrefitem DM_H::s_itfGPOFunctionStrings[] = {
    { "@-", "", "" },
    { "callOut", "CallOutput", "" },
    { "tlkOut", "TalkOutput", "" },
    { "@#", "", "" },
};

const DM_H::xrefitem DM_H::s_itfInterconnectGPIFunctionStrings[] = {
    { "@-", "", "" },  { "ctrl", "Control", "" }, { "ss", "", "" },  { "sm", "", "" }, { "cal", "", "" },
    { "tlk", "", "" }, { "pa", "", "" },          { "ttm", "", "" }, { "@#", "", "" },
};

// "ss" and "sm" are 3 and 4 here but 2 and 3 in the interconnect GPI table, because "micKill"
// stands before them.
const DM_H::xrefitem DM_H::s_itfInterconnectGPOFunctionStrings[] = {
    { "@-", "", "" },   { "ctrl", "Control", "" }, { "micKill", "MicKill", "" }, { "ss", "", "" }, { "sm", "", "" },
    { "c1pl", "", "" }, { "@#", "", "" },
};

const DM_H::xrefitem DM_H::s_outputFunctionStrings[] = {
    { "@-", "", "" },
    { "extSpk", "ExternalSpeaker", "" },
    { "hotMic", "", "" },
    { "micTlk", "MicOnTalk", "" },
    { "PAOut", "PAOutput", "" },
    { "TTM", "", "" },
    { "@#", "", "" },
};

// The long form "speakerstation" belongs to row 1 alone, so it reads as "spstF"; value 2 is
// reached only through "spstB".
const DM_H::xrefitem DM_H::s_iosettingsTypeStrings[] = {
    { "@-", "", "" },    { "spstF", "speakerstation", "" },
    { "spstB", "", "" }, { "bp", "beltpack", "" },
    { "kwlan", "", "" }, { "wmbpF", "", "" },
    { "wmbpB", "", "" }, { "@#", "", "" },
};

// Numbered apart from s_iosettingsTypeStrings: "beltpack" is 2 here and 3 there.
const DM_H::xrefitem DM_H::s_deviceDefaultStrings[] = {
    { "@-", "", "" },         { "spst", "speakerstation", "" },
    { "bp", "beltpack", "" }, { "kwlan", "", "" },
    { "wmbp", "", "" },       { "@#", "", "" },
};

const DM_H::xrefitem DM_H::s_interconnectChannelTypeStrings[] = {
    { "none", "@-", "" }, { "PL", "partyline", "" }, { "AN", "analog", "" },
    { "PA", "", "" },     { "PGM", "", "" },         { "@#", "", "" },
};

// The text is compared as a whole and not split at the colon, so "spst:oltrix" gives 2 while
// "spst" alone gives 0.
const DM_H::xrefitem DM_H::s_interconnectTypeStrings[] = {
    { "@-", "", "" },
    { "spst:vantor", "speakerstation:vantor", "" },
    { "spst:oltrix", "speakerstation:oltrix", "" },
    { "@#", "", "" },
};

// Value 0 is "push", which is therefore also the result for an absent or unknown mode.
const DM_H::xrefitem DM_H::s_keymodeStrings[] = {
    { "push", "@-", "" }, { "latch", "", "" },      { "auto", "", "" },
    { "toggle", "", "" }, { "roleChange", "", "" }, { "@#", "", "" },
};

const DM_H::xrefitem DM_H::s_lockmodeStrings[] = {
    { "none", "@-", "" }, { "dl", "", "" }, { "hft", "", "" }, { "ct", "", "" }, { "@#", "", "" },
};

const DM_H::xrefitem& DM_H::_getEnumLabels(uint32_t index, const xrefitem* table)
{
    for (uint32_t i = 0;; ++i)
    {
        // The end is tested before the index, so neither the end row nor anything behind it is
        // returned. In s_controlOutputTypeStrings, index 2 gives "togBtn", while 3 and above give
        // the fallback row.
        if (isEndRow(table[i]))
            return fallbackRow;
        if (i == index)
            return table[i];
    }
}

const char* DM_H::key(DM_Tag tag)
{
    // The result points to a string literal, so it stays valid and nobody frees it. A tag out of
    // range gives "?", and tag 0 gives an empty text.
    return tag < DMT_End ? s_tags[tag].shortForm : fallbackRow.shortForm;
}

const DM_H::Value& DM_H::jget(const Value& object, DM_Tag tag)
{
    // One shared null stands in for an absent member, so the returned reference is valid in either
    // case. It is not an object, so a nested jget on it simply yields null again. A reference to a
    // found member lasts only as long as the document holds that member.
    static const Value null;
    if (auto* value = lookUp(object, tag))
        return *value;
    return null;
}

// The readers below share one contract: false means that the member is absent or of the wrong
// type. For single values the target is then untouched, so a default set beforehand survives. Here
// only true and false count; a number 1 is refused.
template <>
bool DM_H::__jget<bool>(const Value& object, DM_Tag tag, bool& target)
{
    auto* value = lookUp(object, tag);
    if (value == nullptr || ! value->IsBool())
        return false;
    target = value->GetBool();
    return true;
}

template <>
bool DM_H::__jget<std::string>(const Value& object, DM_Tag tag, std::string& target)
{
    auto* value = lookUp(object, tag);
    if (value == nullptr || ! value->IsString())
        return false;
    target = value->GetString(); // up to the first NUL, as the text was always taken
    return true;
}

template <>
bool DM_H::__jget<uint32_t>(const Value& object, DM_Tag tag, uint32_t& target)
{
    auto* value = lookUp(object, tag);
    // Accepts only whole numbers from 0 to 4294967295. A negative number, a larger one or one
    // written as 3.0 is refused instead of being converted.
    if (value == nullptr || ! value->IsUint())
        return false;
    target = value->GetUint();
    return true;
}

template <>
bool DM_H::__jget<int32_t>(const Value& object, DM_Tag tag, int32_t& target)
{
    auto* value = lookUp(object, tag);
    // The signed range applies here: -1 is accepted, 2147483648 is not.
    if (value == nullptr || ! value->IsInt())
        return false;
    target = value->GetInt();
    return true;
}

template <>
bool DM_H::__jget<KIP>(const Value& object, DM_Tag tag, KIP& target)
{
    auto* value = lookUp(object, tag);
    if (value == nullptr || ! value->IsString())
        return false;
    // Any text counts as read: a malformed address replaces the target with the zero address and
    // still returns true. The full length is passed, so characters after a NUL make the address
    // malformed instead of being cut off.
    target = parseAddress(std::string(value->GetString(), value->GetStringLength()));
    return true;
}

template <>
bool DM_H::__jget<std::vector<std::string>>(const Value& object, DM_Tag tag, std::vector<std::string>& target)
{
    auto* value = lookUp(object, tag);
    if (value == nullptr || ! value->IsArray())
        return false;

    size_t i = 0;
    // Elements overwrite the target by position and are appended beyond its size; the vector never
    // shrinks. A target of "a", "b", "c" read from an array holding just "x" becomes "x", "b",
    // "c".
    for (const auto& element : value->GetArray())
    {
        // Elements before this one have already been stored, so after false the target can be
        // partly overwritten.
        if (! element.IsString())
            return false;
        if (i < target.size())
            target[i] = element.GetString();
        else
            target.emplace_back(element.GetString());
        ++i;
    }
    return true;
}

uint32_t DM_H::enumFromText(const std::string& text, const xrefitem* table, bool acceptLong)
{
    // Compares the full length of the string, unlike the overload for plain text: "PL" followed by
    // a NUL and more characters matches no row here, whereas the other overload stops at the NUL
    // and finds "PL".
    for (uint32_t i = 0; ! isEndRow(table[i]); ++i)
    {
        if (text == table[i].shortForm || (acceptLong && text == table[i].longForm))
            return i;
        if (text.empty())
            return i;
    }
    return 0;
}

uint32_t DM_H::enumFromText(const char* text, const xrefitem* table, bool acceptLong)
{
    // The pointer must not be null, as its first byte is read without a test.
    return enumFromPlainText(text, table, acceptLong);
}

const char* DM_H::enumToText(uint32_t value, const xrefitem* table)
{
    const auto& row = _getEnumLabels(value, table);
    // Only the short form is checked for the marker. An index without a row arrives here as the
    // fallback row and so comes out as "?".
    if (sameText(row.shortForm, emptyMarker))
        return "";
    return row.shortForm;
}

uint32_t DM_H::readEnum(const Value& object, DM_Tag tag, const xrefitem* table, bool acceptLong)
{
    // The text up to its first NUL, as __jget takes it.
    auto* value = lookUp(object, tag);
    // An absent member, a value of another type and an unknown text all end as 0.
    if (value == nullptr || ! value->IsString())
        return 0;
    return enumFromPlainText(value->GetString(), table, acceptLong);
}

KIP DM_H::parseAddress(const std::string& text)
{
    uint8_t bytes[4] {};
    size_t pos = 0;
    for (int part = 0; part < 4; ++part)
    {
        if (part > 0)
        {
            // The end of the text is tested before the character is read; "1.2.3" fails here when
            // the fourth part is due.
            if (pos >= text.size() || text[pos] != '.')
                return KIP::FromIP32(0);
            ++pos;
        }

        unsigned number = 0;
        size_t digits = 0;
        // Stopping after four digits keeps number at 9999 or less, so it cannot overflow, and
        // still lets the check below notice that a part is too long.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < 4)
        {
            number = number * 10 + (unsigned) (text[pos] - '0');
            ++pos;
            ++digits;
        }
        // Refuses an empty part, as in "1..2.3", more than three digits, and values such as 256.
        // Leading zeros pass and are read as decimal: "010" is 10.
        if (digits == 0 || digits > 3 || number > 255)
            return KIP::FromIP32(0);
        bytes[part] = (uint8_t) number;
    }

    // Text left over after the fourth part, such as a trailing space or a fifth part, makes the
    // whole address invalid.
    if (pos != text.size())
        return KIP::FromIP32(0);
    return KIP::FromIP32(((juce::uint32) bytes[0] << 24) | ((juce::uint32) bytes[1] << 16)
                         | ((juce::uint32) bytes[2] << 8) | (juce::uint32) bytes[3]);
}
