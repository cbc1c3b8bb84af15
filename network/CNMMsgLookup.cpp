/*
 * Builds two id-to-name maps from constant tables when the instance is constructed, and answers
 * static look-ups through the pointer to that instance. While there is no instance, the look-ups
 * return an empty map or an empty text, so callers need no check of their own. A message type is
 * masked before its search, whereas a string id is searched as it comes.
 */
#include "network/CNMMsgLookup.h"

// A plain pointer without a lock: create the instance before other threads start looking up names,
// and destroy it after they have stopped.
CNMMsgLookup* CNMMsgLookup::m_pInstance = nullptr;

namespace
{
struct Entry
{
    int id;
    const char* name;
};

const Entry kMsgTypes[] = {
    { 1, "MT_Discovery" },
    { 2, "MT_QueryDescription" },
    { 3, "MT_DescriptionReply" },
    { 4, "MT_DescriptionChanged" },
    { 5, "MT_ParamChange" },
    { 6, "MT_ParamUpdate" },
    { 7, "MT_ReclaimParamValues" },
    { 8, "MT_QueryResource" },
    { 9, "MT_ResourceReply" },
    { 10, "MT_QueryAuthID" },
    { 11, "MT_AuthIDReply" },
    { 12, "MT_QueryControlAccess" },
    { 13, "MT_ControlAccessReply" },
    { 14, "MT_QueryFileInfo" },
    { 15, "MT_FileInfoReply" },
    { 16, "MT_QueryFileChunk" },
    { 17, "MT_FileChunkReply" },
    { 18, "MT_FirmwareUpdate" },
    { 19, "MT_Reset" },
    { 20, "MT_FileuploadRequest" },
    { 21, "MT_QueryVersionInfo" },
    { 22, "MT_VersionInfoReply" },
    { 23, "MT_QueryGeneralPurposeString" },
    { 24, "MT_GeneralPurposeString" },
    { 25, "MT_GeneralPurposeStringReply" },
    { 26, "MT_QueryIndexedGeneralPurposeString" },
    { 27, "MT_IndexedGeneralPurposeString" },
    { 28, "MT_IndexedGeneralPurposeStringReply" },
    { 1008, "MT_Test" },
    { 1024, "MT_ApplicationExtensionBase" },
};

const Entry kStringIds[] = {
    { 0x8000001, "GPSID_DeviceName" },
    { 0x8000002, "GPSID_NetworkSettings" },
    { 0x8000100, "GPSID_RLN_Identify" },
    { 0x8000101, "GPSID_RLN_RestoreFactoryConfig" },
    { 0x8000102, "GPSID_RLN_CurrentRole" },
    { 0x8000103, "GPSID_RLN_CurrentIOSetting" },
    { 0x8000104, "GPSID_RLN_SupportData" },
    { 0x8000105, "GPSID_RLN_DaisyChain" },
    { 0x8000106, "GPSID_RLN_CurrentUser" },
    { 0x8000107, "GPSID_RLN_ResetLocalChanges" },
    { 0x8000108, "GPSID_RLN_InterconnectPatch" },
    { 0x8000109, "GPSID_RLN_CurrentInterconnectState" },
    { 0x800010a, "GPSID_RLN_DisconnectUser" },
    { 0x800010b, "GPSID_RLN_UpTime" },
    { 0x800010c, "GPSID_RLN_CurrentClientName" },
    { 0x800010d, "GPSID_RLN_CurrentAlternateIOSetting0" },
};

// The type word carries flags (reply, query, target id) above the type itself.
constexpr int kTypeMask = 0xfff;

// An unknown id gives an empty text and leaves the map as it was.
juce::String find(const CNMMsgLookup::NameMap& map, int id)
{
    const auto found = map.find(id);
    return found != map.end() ? found->second : juce::String();
}
} // namespace

CNMMsgLookup::CNMMsgLookup()
{
    for (auto& e : kMsgTypes)
        m_MsgTypeNames[e.id] = e.name;
    for (auto& e : kStringIds)
        m_StringIdNames[e.id] = e.name;
    // Set last, when both maps are filled.
    m_pInstance = this;
}

CNMMsgLookup::~CNMMsgLookup()
{
    // If a second instance has taken over the pointer meanwhile, destroying the first must not
    // clear it.
    if (m_pInstance == this)
        m_pInstance = nullptr;
    m_MsgTypeNames.clear();
    m_StringIdNames.clear();
}

const CNMMsgLookup::NameMap& CNMMsgLookup::GetMsgLookupTable()
{
    // Static because the function returns a reference, which has to outlive the call.
    static const NameMap empty;
    return m_pInstance != nullptr ? m_pInstance->m_MsgTypeNames : empty;
}

juce::String CNMMsgLookup::GetMsgTypeName(int typeWord)
{
    // For example, 0x1005 & 0xfff is 5, which gives "MT_ParamChange". The largest type in the
    // table, 1024 (0x400), still fits in the 12 bits kept.
    return m_pInstance != nullptr ? find(m_pInstance->m_MsgTypeNames, typeWord & kTypeMask) : juce::String();
}

juce::String CNMMsgLookup::GetGeneralPurposeStringName(int stringId)
{
    // No mask here: 0x8000102 cut to its low 12 bits would be 0x102, which is not a key of this
    // map.
    return m_pInstance != nullptr ? find(m_pInstance->m_StringIdNames, stringId) : juce::String();
}
