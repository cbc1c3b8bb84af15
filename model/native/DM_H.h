#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>
#include <rapidjson/document.h>

#include "foundation/KIP.h"

/** Row numbers of DM_H::s_tags: the member keys of a system configuration document. */
enum DM_Tag : uint32_t
{
    DMT_None = 0,
    DMT_actLw = 1,
    DMT_actSt = 2,
    DMT_altKS = 3,
    DMT_altKS1 = 4,
    DMT_altKS2 = 5,
    DMT_alt1WKS = 6,
    DMT_anInFctEn = 7,
    DMT_anIns = 8,
    DMT_anOutFctEn = 9,
    DMT_anOuts = 10,
    DMT_bpFlt = 11,
    DMT_btnIdx = 12,
    DMT_bzFd = 13,
    DMT_callEn = 14,
    DMT_callOutCh = 15,
    DMT_ch = 16,
    DMT_chAL = 17,
    DMT_chAR = 18,
    DMT_chCfg = 19,
    DMT_chs = 20,
    DMT_cmpH = 21,
    DMT_cfgName = 22,
    DMT_cnfH = 23,
    DMT_ctrlOut = 24,
    DMT_ctrlOutTyp = 25,
    DMT_deviceConfigs = 26,
    DMT_devDefs = 27,
    DMT_DHCP = 28,
    DMT_dismickill = 29,
    DMT_dspBrn = 30,
    DMT_dspScrFlp = 31,
    DMT_el = 32,
    DMT_en = 33,
    DMT_extPTPM = 34,
    DMT_fxIP = 35,
    DMT_fct = 36,
    DMT_gain = 37,
    DMT_gwIP = 38,
    DMT_IPStart = 39,
    DMT_IPEnd = 40,
    DMT_GPI = 41,
    DMT_GPIFctEn = 42,
    DMT_GPO = 43,
    DMT_GPOFctEn = 44,
    DMT_id = 45,
    DMT_IFBdim = 46,
    DMT_IFBEn = 47,
    DMT_inCh = 48,
    DMT_inChUsd = 49,
    DMT_inLim = 50,
    DMT_inSDP = 51,
    DMT_interCons = 52,
    DMT_itfFctEn = 53,
    DMT_itfGPI = 54,
    DMT_itfGPIActLw = 55,
    DMT_itfGPO = 56,
    DMT_itfGPOActLw = 57,
    DMT_itfs = 58,
    DMT_IOSettings = 59,
    DMT_iso = 60,
    DMT_left = 61,
    DMT_lckm = 62,
    DMT_mainKS = 63,
    DMT_ip4ast = 64,
    DMT_ip4dev = 65,
    DMT_mVol = 66,
    DMT_mcPort = 67,
    DMT_main1WKS = 68,
    DMT_main2WKS = 69,
    DMT_mic = 70,
    DMT_mics = 71,
    DMT_mnuAcs = 72,
    DMT_modTim = 73,
    DMT_msgrec = 74,
    DMT_mcIP = 75,
    DMT_name = 76,
    DMT_nwIP = 77,
    DMT_nwAutoCfg = 78,
    DMT_nwMsk = 79,
    DMT_outCh = 80,
    DMT_outChUsd = 81,
    DMT_outFd = 82,
    DMT_outlim = 83,
    DMT_PL = 84,
    DMT_PLs = 85,
    DMT_pin = 86,
    DMT_poDly = 87,
    DMT_pgmFd = 88,
    DMT_pgmSrc = 89,
    DMT_pgmSrcs = 90,
    DMT_PTPDom = 91,
    DMT_PA = 92,
    DMT_pwHsh = 93,
    DMT_quiet = 94,
    DMT_KWLANCfg = 95,
    DMT_right = 96,
    DMT_rolePrty = 97,
    DMT_roles = 98,
    DMT_ScrSav = 99,
    DMT_SDP = 100,
    DMT_spstOpts = 101,
    DMT_stlevel = 102,
    DMT_strmName = 103,
    DMT_syntzd = 104,
    DMT_tlkEn = 105,
    DMT_tlkMod = 106,
    DMT_tlkOutChs = 107,
    DMT_TTA = 108,
    DMT_ttl = 109,
    DMT_type = 110,
    DMT_users = 111,
    DMT_usBP = 112,
    DMT_usKWLAN = 113,
    DMT_usSPST = 114,
    DMT_usWMBP = 115,
    DMT_usrMngt = 116,
    DMT_version = 117,
    DMT_volBzFd = 118,
    DMT_vol_in = 119,
    DMT_volMstOut = 120,
    DMT_volMstOutExtSpk1 = 121,
    DMT_volMstOutExtSpk2 = 122,
    DMT_volMstOutHs = 123,
    DMT_volMstOutSpk = 124,
    DMT_vol_out = 125,
    DMT_volPLFds = 126,
    DMT_volPgmFd = 127,
    DMT_volSTFd = 128,
    DMT_VOXRT = 129,
    DMT_VOXThd = 130,
    DMT_wmbpOpts = 131,
    DMT_oltptchid = 132,
    DMT_alttext = 133,
    DMT_End = 134,
};

/** Channel types, rows of DM_H::s_channelTypeStrings. */
enum DM_ChannelType : uint32_t
{
    DM_CT_None = 0,
    DM_CT_Partyline = 1,
    DM_CT_TalkToMultiple = 2,
    DM_CT_PublicAddress = 3,
    DM_CT_ControlOutput = 4,
    DM_CT_MicKill = 5,
    DM_CT_SystemSilent = 6,
    DM_CT_SystemMute = 7,
    DM_CT_FastRoleSwitch = 8
};

/** Program-source types, rows of DM_H::s_programSourceTypeStrings. */
enum DM_ProgramSourceType : uint32_t
{
    DM_PST_None = 0,
    DM_PST_AES67 = 1,
    DM_PST_SAP = 2,
    DM_PST_Ravenna = 3,
    DM_PST_Korvane = 4
};

/** Rows of DM_H::s_KWLANUserManagementTypeStrings. */
enum DM_KWLANUserManagementType : uint32_t
{
    DM_KUM_None = 0,
    DM_KUM_Strict = 1
};

/** Rows of DM_H::s_interconnectChannelTypeStrings. */
enum DM_InterconnectChannelType : uint32_t
{
    DM_ICT_None = 0,
    DM_ICT_Partyline = 1,
    DM_ICT_Analog = 2,
    DM_ICT_PublicAddress = 3,
    DM_ICT_Program = 4
};

/** Rows of DM_H::s_interconnectTypeStrings. */
enum DM_InterconnectType : uint32_t
{
    DM_IT_None = 0,
    DM_IT_Vantor = 1,
    DM_IT_Oltrix = 2
};

/** Rows of DM_H::s_deviceDefaultStrings: the device kinds of roles and device defaults. */
enum DM_DeviceKind : uint32_t
{
    DM_DK_None = 0,
    DM_DK_SPST = 1,
    DM_DK_BP = 2,
    DM_DK_KWLAN = 3,
    DM_DK_WMBP = 4
};

/** Rows of DM_H::s_iosettingsTypeStrings. */
enum DM_IOSettingType : uint32_t
{
    DM_IOT_None = 0,
    DM_IOT_SPST_Front = 1,
    DM_IOT_SPST_Back = 2,
    DM_IOT_BP = 3,
    DM_IOT_KWLAN = 4,
    DM_IOT_WMBP_Front = 5,
    DM_IOT_WMBP_Back = 6
};

/**
    The vocabulary of the system configuration document: the key table, the
    enumeration texts, member lookup under any form of a key, the typed member
    readers and the enumeration conversions. Every record of the native model
    reads and writes through these.

    Constant data; the helpers keep no state and may be called from any thread.
*/
class DM_H
{
public:
    using Value = rapidjson::GenericValue<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>>;
    using Allocator = rapidjson::MemoryPoolAllocator<>;

    /** One row: short (written) form, long form, legacy form; a missing form is "". */
    struct xrefitem
    {
        const char* shortForm;
        const char* longForm;
        const char* legacyForm;
    };

    static const xrefitem s_tags[];

    static const xrefitem s_channelTypeStrings[];
    static const xrefitem s_controlOutputTypeStrings[];
    static const xrefitem s_programSourceTypeStrings[];
    static const xrefitem s_KWLANUserManagementTypeStrings[];
    static const xrefitem s_rolePriorityStrings[];
    static const xrefitem s_displayBrightnessStrings[];
    static const xrefitem s_gpiFunctionStrings[];
    static const xrefitem s_gpoFunctionStrings[];
    static const xrefitem s_itfGPIFunctionStrings[];
    static const xrefitem s_itfGPOFunctionStrings[];
    static const xrefitem s_itfInterconnectGPIFunctionStrings[];
    static const xrefitem s_itfInterconnectGPOFunctionStrings[];
    static const xrefitem s_outputFunctionStrings[];
    static const xrefitem s_iosettingsTypeStrings[];
    static const xrefitem s_deviceDefaultStrings[];
    static const xrefitem s_interconnectChannelTypeStrings[];
    static const xrefitem s_interconnectTypeStrings[];
    static const xrefitem s_keymodeStrings[];
    static const xrefitem s_lockmodeStrings[];

    /** The row of this index, or the "?" row when the table ends before it. */
    static const xrefitem& _getEnumLabels(uint32_t index, const xrefitem* table);

    /** The key a writer uses for a tag: its short form (a constant text). */
    static const char* key(DM_Tag tag);

    /** The member under any form of the tag's key (short, then long, then legacy);
        a shared null value when there is none or the value is not an object. */
    static const Value& jget(const Value& object, DM_Tag tag);

    /** Typed member readers, defined for bool, std::string, uint32_t, int32_t,
        KIP and std::vector<std::string>. They store into the target and
        return true only when the member exists with an acceptable value. */
    template <typename T>
    static bool __jget(const Value& object, DM_Tag tag, T& target);

    /** Text to row number; 0 for the empty text and for a text that matches no row.
        Long forms are compared only when acceptLong is set. */
    static uint32_t enumFromText(const std::string& text, const xrefitem* table, bool acceptLong);
    /** The same for the text up to its first NUL, without a copy of it. */
    static uint32_t enumFromText(const char* text, const xrefitem* table, bool acceptLong);

    /** Row number to the text a writer stores: the short form, "" for "@-",
        "?" past the end of the table. Constant text. */
    static const char* enumToText(uint32_t value, const xrefitem* table);

    /** Reads a member as text and converts it; 0 when the member is missing or no string. */
    static uint32_t readEnum(const Value& object, DM_Tag tag, const xrefitem* table, bool acceptLong = true);

    /** The IPv4 address of a dotted-decimal text ("0.0.0.0" for any other text), in its canonical form: the
        decimal octets without leading zeros. This is where the model's addresses come from text. */
    static KIP parseAddress(const std::string& text);

    DM_H() = delete;
};

template <>
bool DM_H::__jget<bool>(const Value&, DM_Tag, bool&);
template <>
bool DM_H::__jget<std::string>(const Value&, DM_Tag, std::string&);
template <>
bool DM_H::__jget<uint32_t>(const Value&, DM_Tag, uint32_t&);
template <>
bool DM_H::__jget<int32_t>(const Value&, DM_Tag, int32_t&);
template <>
bool DM_H::__jget<KIP>(const Value&, DM_Tag, KIP&);
template <>
bool DM_H::__jget<std::vector<std::string>>(const Value&, DM_Tag, std::vector<std::string>&);
