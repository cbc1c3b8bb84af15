// Loading a ".rlns" file and decoding the native model into the document's lists.
#include "document/SystemFile.h"
#include "document/SystemFileLibrary.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "document/SystemFileJSON.h"
#include "document/SystemFileSanityCheck.h"
#include "foundation/KFileRead.h"
#include "foundation/ItemIdentity.h"
#include "model/config/KBeltpackDefault.h"
#include "model/config/KFixedChannel.h"
#include "model/config/KSpeakerStationDefault.h"
#include "model/config/KWLANDefault.h"
#include "model/config/KWMBeltpackDefault.h"
#include "model/native/DM_IOSettingRear.h"

namespace
{
juce::String FromUTF8(const std::string& text)
{
    return juce::String::fromUTF8(text.data(), (int) text.size());
}

template <class Record>
juce::String NameOf(const Record* record)
{
    return record != nullptr ? FromUTF8(record->name) : juce::String();
}

juce::String AddressText(const KIP& address)
{
    return address.ToString();
}

void CopyMicrophone(const DM_MicrophoneInput& block, KMic* mic)
{
    if (mic == nullptr)
        return;
    mic->m_Electret = block.electret;
    mic->m_BandpassFilter = block.bandpassFilter;
    mic->m_InputLimiter = block.inputLimiter;
    mic->m_Gain = (int) block.gain;
    mic->m_VOXReleaseTime = (int) block.VOXreleaseTime;
    mic->m_VOXThreshold = block.VOXthreshold;
    mic->m_OutputLimit = block.outlim;
}

void CopyKeys(const DM_BaseChannelsKeySet& native, KKeySet* keySet, KChannelNames& names)
{
    if (keySet == nullptr)
        return;
    for (int n = 0; n < keySet->GetCount() && n < (int) native.keys.size(); ++n)
        keySet->GetKey(n)->From_DM_KeySetConfig(native.keys[(size_t) n], &names);
}

/** The part of a role record that its device kind adds. */
struct RoleParts
{
    const DM_Role_SPST* speakerStation = nullptr;
    const DM_BeltpackKeySets* beltpack = nullptr;
    const DM_Role_KWLAN* wireless = nullptr;
};

/** The record's own part, asked first of the class its kind names (a cast to the record's very class is the
    cheapest kind of cast; the one to the beltpack key sets, a cross cast, the dearest), then of every class. */
RoleParts PartsOf(const DM_Role& record)
{
    RoleParts parts;
    switch (record.type)
    {
        case DM_DK_SPST: parts.speakerStation = dynamic_cast<const DM_Role_SPST*>(&record); break;
        case DM_DK_BP: parts.beltpack = dynamic_cast<const DM_Role_BP*>(&record); break;
        case DM_DK_WMBP: parts.beltpack = dynamic_cast<const DM_Role_WMBP*>(&record); break;
        case DM_DK_KWLAN: parts.wireless = dynamic_cast<const DM_Role_KWLAN*>(&record); break;
        default: break;
    }
    if (parts.speakerStation != nullptr || parts.beltpack != nullptr || parts.wireless != nullptr)
        return parts;

    parts.speakerStation = dynamic_cast<const DM_Role_SPST*>(&record);
    if (parts.speakerStation == nullptr)
        parts.beltpack = dynamic_cast<const DM_BeltpackKeySets*>(&record);
    if (parts.speakerStation == nullptr && parts.beltpack == nullptr)
        parts.wireless = dynamic_cast<const DM_Role_KWLAN*>(&record);
    return parts;
}

juce::StringArray UserNames(const std::vector<const DM_KWLANUser*>& users)
{
    juce::StringArray names;
    for (const auto* user : users)
        if (user != nullptr && ! user->name.empty())
            names.add(FromUTF8(user->name));
    return names;
}

/** The characters an asset name may hold besides letters and digits. */
bool IsAllowedNameCharacter(juce::juce_wchar c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '\n' || c == ' ')
        return true;
    static const char* const extra = "|&\"#$%'()*+,-./@^_{}~";
    for (auto* p = extra; *p != 0; ++p)
        if (c == (juce::juce_wchar) *p)
            return true;
    return false;
}

/** The name without the characters that an asset name may not hold. */
juce::String CleanedName(const juce::String& name)
{
    juce::String cleaned;
    cleaned.preallocateBytes(name.getNumBytesAsUTF8());
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (IsAllowedNameCharacter(*p))
            cleaned << juce::String::charToString(*p);
    return cleaned;
}

/** True when the UTF-8 name holds only characters an asset name may hold: any byte of a character beyond
    ASCII already makes it one to repair. */
bool IsCleanName(const std::string& name)
{
    for (const auto c : name)
        if ((unsigned char) c >= 0x80 || ! IsAllowedNameCharacter((juce::juce_wchar) c))
            return false;
    return true;
}

/**
    Repairs the names of one kind of asset the way the single-item repair does, item by item in list order:
    a name with characters outside the allowed set becomes the cleaned name, or the cleaned name followed by
    the lowest number from 1 that no asset of the kind holds as internal or display name at that moment.
    It works on the records of the native model before they become items: references between records are
    pointers, so every reference follows a renamed record.

    The names in use are counted, and each cleaned name remembers the lowest number not yet known to be
    taken, so a file of many equal names is repaired in linear time instead of trying every number again.
*/
class NameRepair
{
public:
    /** emptyPrefix names what is left of a name with no allowed character at all, as a new asset of the kind is
        named: the prefix followed by the lowest number from 1 that is free. */
    NameRepair(const std::vector<std::string*>& names, const juce::String& emptyPrefix)
        : m_Names(names), m_EmptyPrefix(emptyPrefix)
    {
        m_Uses.reserve(names.size() * 2);
        for (auto* name : names)
            _Use(FromUTF8(*name), +1);
    }

    void Run()
    {
        for (auto* name : m_Names)
        {
            const auto old = FromUTF8(*name);
            auto cleaned = CleanedName(old);
            if (cleaned == old)
                continue;

            // An empty name would end the list on the next load, taking every later record with it.
            const bool empty = cleaned.isEmpty();
            if (empty)
                cleaned = m_EmptyPrefix;
            auto& next = m_NextNumber.emplace(cleaned, 0).first->second;
            if (empty)
                next = std::max(next, 1);
            auto candidate = _Candidate(cleaned, next);
            while (_IsInUse(candidate))
                candidate = _Candidate(cleaned, ++next);
            ++next;

            _Use(old, -1);
            _Use(candidate, +1);
            *name = candidate.toStdString();
        }
    }

private:
    static juce::String _Candidate(const juce::String& cleaned, int number)
    {
        return number == 0 ? cleaned : cleaned + juce::String(number);
    }

    bool _IsInUse(const juce::String& name) const
    {
        const auto found = m_Uses.find(name);
        return found != m_Uses.end() && found->second > 0;
    }

    /** Counts the name and its display name in (+1) or out (-1) of use. */
    void _Use(const juce::String& name, int delta)
    {
        for (const auto& form : { name, ItemIdentity::GetDisplayName(name) })
        {
            auto& count = m_Uses[form];
            count += delta;
            if (count == 0)
                _Released(form);
        }
    }

    /** A name nobody holds any more may be the candidate of a cleaned name again: the cleaned name itself, or
        a cleaned name followed by its decimal number. */
    void _Released(const juce::String& name)
    {
        const auto lower = [this](const juce::String& cleaned, int number) {
            const auto found = m_NextNumber.find(cleaned);
            if (found != m_NextNumber.end() && found->second > number)
                found->second = number;
        };
        lower(name, 0);
        for (int start = name.length() - 1;
             start >= 0 && name.length() - start <= 9 && juce::CharacterFunctions::isDigit(name[start]); --start)
            if (name[start] != '0')
                lower(name.substring(0, start), name.substring(start).getIntValue());
    }

    const std::vector<std::string*>& m_Names;
    const juce::String m_EmptyPrefix;
    std::unordered_map<juce::String, int> m_Uses;
    std::unordered_map<juce::String, int> m_NextNumber;
};
} // namespace

//==============================================================================
bool SystemFile::_ReadFileText(const juce::File& file, juce::MemoryBlock& bytes)
{
    // Read through a handle that is known to be a regular file, at most one byte beyond the cap: a file that
    // was swapped for a pipe since it was looked at never blocks, and one that grew is refused too.
    switch (KFileRead::ReadBytes(file, maxDocumentFileSize, bytes))
    {
        case KFileRead::Result::Read: return true;
        case KFileRead::Result::TooLarge:
            m_LastLoadError = "The file is larger than " + juce::String(maxDocumentFileSize / (1024 * 1024)) + " MiB.";
            return false;
        case KFileRead::Result::NotRegularFile: m_LastLoadError = "The file is not a regular file."; return false;
        case KFileRead::Result::Missing: m_LastLoadError = "The file does not exist."; return false;
        case KFileRead::Result::ReadError: break;
    }
    m_LastLoadError = "The file cannot be read.";
    return false;
}

bool SystemFile::LoadFromJSONFile(const juce::File& file, bool takeNameFromFile)
{
    m_LastLoadError.clear();

    if (file == juce::File() || ! file.existsAsFile())
    {
        m_LastLoadError = "The file does not exist.";
        LoadNewSystem();
        return false;
    }
    if (file.getFileExtension() != ".rlns")
    {
        m_LastLoadError = "The file is not a \".rlns\" document.";
        LoadNewSystem();
        return false;
    }
    // A pipe or device would block the open or the read, at start-up too: only plain files are documents.
    if (! SystemFileLibrary::IsRegularFile(file))
    {
        m_LastLoadError = "The file is not a regular file.";
        LoadNewSystem();
        return false;
    }

    // A damaged file leaves the document as it was: it must never become an empty document that the next
    // save would write over the original and its backup.
    juce::MemoryBlock bytes;
    if (! _ReadFileText(file, bytes) || ! LoadFromJSONText(bytes))
        return false;

    m_CurrentFile = file;

    // The file that a save made of the system's name (characters a file name cannot hold replaced) is that
    // system's own file: it keeps its name, or the next save would write another file.
    const auto fileName = file.getFileNameWithoutExtension();
    if (takeNameFromFile && ! m_SystemName.equalsIgnoreCase(fileName)
        && GetLibraryFileNameForSystemName(m_SystemName) != fileName)
        m_SystemName = fileName;
    return true;
}

bool SystemFile::LoadFromJSONText(const juce::MemoryBlock& bytes)
{
    m_LastLoadError.clear();

    {
        const juce::ScopedLock memoryLock(m_JSONMemory->GetLock());
        m_JSONMemory->NoteTextSize(bytes.getSize());
        // Text that the quick parse does not take is parsed carefully, in place in a copy, which the strings of
        // the values point into; that parse alone says why a text is refused.
        juce::HeapBlock<char> text;
        // The values take about twice the text; the heap pieces beyond the reused buffer grow with it.
        DocumentJSONMemory::Pool pool(*m_JSONMemory, DocumentJSONMemory::Use::Load, bytes.getSize() / 16);
        rapidjson::Document json(&pool.Get());
        if (! ParseDocumentTextQuickly(bytes, json))
        {
            text.malloc(bytes.getSize() + 1);
            if (bytes.getSize() > 0)
                std::memcpy(text.get(), bytes.getData(), bytes.getSize());
            text[bytes.getSize()] = 0;
            ParseDocumentTextInPlace(text.get(), bytes.getSize(), json);
        }
        if (json.HasParseError())
        {
            m_LastLoadError = juce::String("The file is not valid JSON (")
                              + rapidjson::GetParseError_En(json.GetParseError()) + " at offset "
                              + juce::String((juce::int64) json.GetErrorOffset()) + ").";
            return false;
        }
        if (! json.IsObject())
        {
            m_LastLoadError = "The file does not hold a configuration (its JSON root is not an object).";
            return false;
        }

        // Only making and dropping records touches the counters that every model shares.
        const juce::ScopedLock sl(_GetNativeModelLock());
        _ResetNativeModel();
        m_NativeModel.readFrom(DM_FandorRLNSystem::maskAll, json);
    }
    m_SanityCheckReport.clear();
    DecodeNativeDataModel();
    return true;
}

//==============================================================================
void SystemFile::DecodeNativeDataModel()
{
    // No lock: the decode makes no records and reads only this document's own model.
    m_SanityCheckReport = SystemFileSanityCheck::verify(m_NativeModel);
    _RepairNativeAssetNames();

    m_CurrentFile = juce::File();
    m_Decoding = true;

    m_SystemName = FromUTF8(m_NativeModel.configName);
    m_DocumentVersion = m_NativeModel.version;
    m_ModificationTime = juce::Time::fromISO8601(FromUTF8(m_NativeModel.modificationTime)).toMilliseconds();

    m_ManualIPForDevices = m_NativeModel.manualIPForDevices;
    m_ManualIPForAssets = m_NativeModel.manualIPForAssets;
    m_ExternalPTPMaster = m_NativeModel.externalPTPMaster;
    m_PTPDomain = (int) m_NativeModel.PTPDomain;
    m_NetworkAddress.SetFromString(AddressText(m_NativeModel.networkAddr));
    m_NetworkMask.SetFromString(AddressText(m_NativeModel.networkMask));
    m_Gateway.SetFromString(AddressText(m_NativeModel.gatewayAddr));
    m_IPRangeStart.SetFromString(AddressText(m_NativeModel.IPStart));
    m_IPRangeEnd.SetFromString(AddressText(m_NativeModel.IPEnd));

    m_UsingBeltpacks = m_NativeModel.usingBeltpack;
    m_UsingWallmounts = m_NativeModel.usingWMBeltpack;
    m_UsingSpeakerStations = m_NativeModel.usingSpeakerStation;
    for (int i = 0; i < NumSpeakerStationOptions; ++i)
        m_SpeakerStationOptions[i] = ((m_NativeModel.speakerStationOptions >> i) & 1) != 0;
    for (int i = 0; i < NumWallmountOptions; ++i)
        m_WallmountOptions[i] = ((m_NativeModel.wmbpOptions >> i) & 1) != 0;

    _ClearAllItems();

    _DecodeChannels();

    m_FixedChannels.Add(new KMicKill(this, juce::translate("Mic Kill")));
    m_FixedChannels.Add(new KSystemSilent(this, juce::translate("System|Silent")));
    m_FixedChannels.Add(new KSystemMute(this, juce::translate("System|Mute")));

    _DecodeProgramSources();

    m_KWLANConfig.m_UsingKWLAN = m_NativeModel.KWLANConfig.usingKWLAN;
    m_KWLANConfig.m_UserManagementType = (int) m_NativeModel.KWLANConfig.userManagement;
    for (const auto& user : m_NativeModel.KWLANConfig.users)
    {
        if (user == nullptr)
            continue;
        KKWLANUser::Ptr item = new KKWLANUser(this, FromUTF8(user->name));
        item->Set(KKWLANUser::ValuePasswordHash, FromUTF8(user->passwordHash));
        m_KWLANConfig.m_Users.Add(item.get());
    }

    m_SpeakerStationOptions[UseWirelessApp] = m_KWLANConfig.m_UsingKWLAN;

    // Most documents switch no role by key: their lists need no look at every key again.
    if (_DecodeRoles())
        for (int deviceType : { (int) DeviceType_SpeakerStation, (int) DeviceType_SpeakerStation79,
                                (int) DeviceType_Beltpack, (int) DeviceType_Wallmount })
            CleanupFastRoleSwitches(deviceType);

    _DecodeIOSettings();
    _DecodeInterconnects();
    _DecodeDeviceDefaults();

    m_Decoding = false;
    ClearModifiedFlag();
}

void SystemFile::_DecodeChannels()
{
    for (const auto& record : m_NativeModel.channels)
    {
        if (record == nullptr)
            continue;
        const auto name = FromUTF8(record->name);

        if (auto* partyline = dynamic_cast<const DM_Partyline*>(record.get()))
        {
            KPartyline::Ptr item = new KPartyline(this, name);
            item->m_MulticastAddress = AddressText(partyline->multicastAddress);
            m_Partylines.Add(item.get());
        }
        else if (auto* group = dynamic_cast<const DM_TalkToMultiplePartylines*>(record.get()))
        {
            KTTMGroup::Ptr item = new KTTMGroup(this, name);
            item->m_MulticastAddress = AddressText(group->multicastAddress);
            item->m_TalkToAll = group->talkToAll;
            std::unordered_set<std::string> seen;
            for (const auto* partyline : group->partylines)
                if (partyline != nullptr && seen.insert(partyline->name).second)
                    item->m_Partylines.add(FromUTF8(partyline->name));
            m_TTMGroups.Add(item.get());
        }
        else if (auto* address = dynamic_cast<const DM_PublicAddress*>(record.get()))
        {
            KPublicAddress::Ptr item = new KPublicAddress(this, name);
            item->m_MulticastAddress = AddressText(address->multicastAddress);
            item->m_SDP = FromUTF8(address->SDP);
            const int start = item->m_SDP.indexOfIgnoreCase("s=");
            if (start > 0)
            {
                const auto rest = item->m_SDP.substring(start + 2);
                const int end = rest.indexOfIgnoreCase("\r\n");
                item->m_StreamName = end >= 0 ? rest.substring(0, end) : rest;
            }
            m_PublicAddresses.Add(item.get());
        }
        else if (auto* output = dynamic_cast<const DM_ControlOutput*>(record.get()))
        {
            KControlOutput::Ptr item = new KControlOutput(this, name);
            item->m_ControlOutputType = (int) output->controlOutputType;
            m_ControlOutputs.Add(item.get());
        }
    }
}

void SystemFile::_DecodeProgramSources()
{
    for (const auto& record : m_NativeModel.programSources)
    {
        if (record == nullptr)
            continue;
        const auto name = FromUTF8(record->name);
        KProgramSource::Ptr item;

        if (auto* aes67 = dynamic_cast<const DM_AES67ProgramSource*>(record.get()))
        {
            item = new KProgramSource(this, name);
            item->m_SourceType = KProgramSource::TypeAES67;
            item->SetChannel((int) aes67->channel);
            item->Set(KProgramSource::ValueSDP, FromUTF8(aes67->SDP));
        }
        else if (auto* sap = dynamic_cast<const DM_SAPProgramSource*>(record.get()))
        {
            item = new KProgramSource(this, name);
            item->m_SourceType = KProgramSource::TypeSAP;
            item->SetChannel((int) sap->channel);
            item->Set(KProgramSource::ValueSAPStream, FromUTF8(sap->streamName));
        }
        else if (auto* ravenna = dynamic_cast<const DM_RavennaProgramSource*>(record.get()))
        {
            item = new KProgramSource(this, name);
            item->m_SourceType = KProgramSource::TypeRavenna;
            item->SetChannel((int) ravenna->channel);
            item->Set(KProgramSource::ValueRavennaStream, FromUTF8(ravenna->streamName));
        }
        else if (auto* own = dynamic_cast<const DM_KorvaneDeviceProgramSource*>(record.get()))
        {
            item = new KProgramSource(this, name);
            item->m_SourceType = KProgramSource::TypeKorvane;
            item->SetChannel((int) own->channel);
            item->m_MulticastAddress = AddressText(own->multicastAddress);
        }

        if (item != nullptr)
            m_ProgramSources.Add(item.get());
    }
}

bool SystemFile::_DecodeRoles()
{
    // Most keys talk to one of a few channels: their names are made once.
    KChannelNames names;
    bool first = true;
    bool switchesRoles = false;
    for (const auto& record : m_NativeModel.roles)
    {
        if (record == nullptr)
            continue;
        if (first)
            m_MessageRecording = record->msgrec;
        first = false;

        int deviceType = 0;
        switch (record->type)
        {
            case DM_DK_SPST: deviceType = DeviceType_SpeakerStation; break;
            case DM_DK_BP: deviceType = DeviceType_Beltpack; break;
            case DM_DK_KWLAN: deviceType = DeviceType_KWLAN; break;
            case DM_DK_WMBP: deviceType = DeviceType_Wallmount; break;
            default: continue;
        }
        auto* list = GetRoleList(deviceType);
        if (list == nullptr)
            continue;

        KRole::Ptr role = new KRole(this, deviceType, FromUTF8(record->name));
        role->m_LockFrontPanelMode = (int) record->lockMode;
        role->m_LockFrontPanelPin = record->pin;
        role->m_MenuAccess = (int) record->menuAccess;
        role->m_DisplayBrightness = (int) record->displayBrightness;
        role->m_DarkScreenSaver = record->screenSaver;
        role->m_ProgramSource = NameOf(record->programSource);
        role->m_IFBDim = record->IFBdim;
        role->m_RolePriority = (int) record->rolePriority;

        const auto parts = PartsOf(*record);
        if (auto* spst = parts.speakerStation)
        {
            role->m_DisableMicKill = spst->dismickill;
            CopyKeys(spst->mainTwoWayKeySet, role->FindKeySet(DT_SpeakerStationMain2WaysKeySet), names);
            CopyKeys(spst->mainOneWayKeySet, role->FindKeySet(DT_SpeakerStationMain1WayKeySet), names);
            CopyKeys(spst->alternateOneWayKeySet, role->FindKeySet(DT_SpeakerStationAltKeySet), names);
        }
        else if (auto* keys = parts.beltpack)
        {
            if (auto* main = role->FindKeySet(DT_BeltpackMainKeySet))
                main->From_DM_KeySet_BP(keys->mainKeySet, &names);
            if (auto* alternate = role->FindKeySet(DT_BeltpackAltKeySet))
                alternate->From_DM_BeltpackAltKeySet(keys->alternateKeySet1, keys->alternateKeySet2, &names);
        }
        else if (auto* kwlan = parts.wireless)
        {
            // The values the writer fixes for the wireless client, whatever the record holds.
            role->m_LockFrontPanelMode = 0;
            role->m_LockFrontPanelPin = 0;
            role->m_DisplayBrightness = 2;
            role->m_DarkScreenSaver = false;
            CopyKeys(kwlan->mainKeySet, role->FindKeySet(DT_KWLANMainKeySet), names);
            CopyKeys(kwlan->alternateKeySet, role->FindKeySet(DT_KWLANAltKeySet), names);
            role->m_KWLANUsers = UserNames(kwlan->users);
        }

        // Its keys were just made, so this look finds them in the cache.
        for (auto* keySet : role->m_KeySets)
            for (auto* key : keySet->GetKeys())
                switchesRoles = switchesRoles || key->m_DestinationType == DT_FastRoleSwitch;

        role->SetDefault(list->GetCount() == 0);
        list->Add(role.get());
    }
    return switchesRoles;
}

void SystemFile::_DecodeIOSettings()
{
    for (const auto& record : m_NativeModel.IOSettings)
    {
        if (record == nullptr)
            continue;
        const auto name = FromUTF8(record->name);

        const auto addFront = [this, &name](int deviceType) -> KIOSettingsFront::Ptr {
            auto* list = GetIOSettingsFrontList(deviceType);
            if (list == nullptr)
                return nullptr;
            KIOSettingsFront::Ptr setting = new KIOSettingsFront(this, deviceType, name);
            setting->SetDefault(list->GetCount() == 0);
            return setting;
        };
        const auto addBack = [this, &name](int deviceType) -> KIOSettingsBack::Ptr {
            auto* list = GetIOSettingsBackList(deviceType);
            if (list == nullptr)
                return nullptr;
            KIOSettingsBack::Ptr setting = new KIOSettingsBack(this, deviceType, name);
            setting->SetDefault(list->GetCount() == 0);
            return setting;
        };

        switch (record->type)
        {
            case DM_IOT_SPST_Front:
            case DM_IOT_WMBP_Front:
            {
                const int deviceType =
                    record->type == DM_IOT_SPST_Front ? (int) DeviceType_SpeakerStation : (int) DeviceType_Wallmount;
                auto* microphones = dynamic_cast<const DM_FrontMicrophones*>(record.get());
                if (auto setting = addFront(deviceType))
                {
                    if (microphones != nullptr)
                    {
                        CopyMicrophone(microphones->microphones[0], setting->GetMic(DT_HeadsetMic));
                        CopyMicrophone(microphones->microphones[1], setting->GetMic(DT_GooseneckMic));
                    }
                    GetIOSettingsFrontList(deviceType)->Add(setting.get());
                }
                break;
            }
            case DM_IOT_BP:
            {
                auto* beltpack = dynamic_cast<const DM_IOSetting_BP*>(record.get());
                if (auto setting = addFront(DeviceType_Beltpack))
                {
                    if (beltpack != nullptr)
                        CopyMicrophone(beltpack->microphone, setting->GetMic(DT_HeadsetMic));
                    GetIOSettingsFrontList(DeviceType_Beltpack)->Add(setting.get());
                }
                break;
            }
            case DM_IOT_KWLAN:
            {
                auto* kwlan = dynamic_cast<const DM_IOSetting_KWLAN*>(record.get());
                if (auto setting = addFront(DeviceType_KWLAN))
                {
                    if (kwlan != nullptr)
                    {
                        CopyMicrophone(kwlan->microphone, setting->GetMic(DT_KWLANMic));
                        setting->m_KWLANUsers = UserNames(kwlan->users);
                    }
                    GetIOSettingsFrontList(DeviceType_KWLAN)->Add(setting.get());
                }
                break;
            }
            case DM_IOT_SPST_Back:
            {
                auto* back = dynamic_cast<const DM_IOSetting_SPST_Back*>(record.get());
                auto setting = addBack(DeviceType_SpeakerStation);
                if (setting == nullptr)
                    break;
                if (back != nullptr)
                {
                    // Only the functions that the options enable are taken over; the others keep their defaults.
                    if (GetSpeakerStationOption(UseAnalogInputs))
                        for (int i = 0; i < setting->m_AnalogInputs.size() && i < (int) back->analogInputs.size(); ++i)
                        {
                            const auto& native = back->analogInputs[(size_t) i];
                            auto* input = setting->m_AnalogInputs.getObjectPointerUnchecked(i);
                            input->m_BandpassFilter = native.audio.bandpassFilter;
                            input->m_Gain = (int) native.audio.gain;
                            input->m_VOXReleaseTime = (int) native.audio.VOXreleaseTime;
                            input->m_VOXThreshold = native.audio.VOXthreshold;
                            input->m_ProgramSource = NameOf(native.programSource);
                        }
                    if (GetSpeakerStationOption(UseAnalogOutputs))
                        for (int i = 0; i < setting->m_AnalogOutputs.size() && i < (int) back->analogOutputs.size();
                             ++i)
                        {
                            const auto& native = back->analogOutputs[(size_t) i];
                            auto* output = setting->m_AnalogOutputs.getObjectPointerUnchecked(i);
                            output->m_Function = (int) native.function;
                            output->m_MasterVolume = (float) native.audio.masterVolume;
                            output->m_OutputFader = (float) native.audio.outputFader;
                            output->m_ProgramFader = (float) native.audio.programFader;
                            output->m_IFBDim = (float) native.audio.IFBdim;
                            output->m_Channel = NameOf(native.channel);
                            output->m_ProgramSource = NameOf(native.programSource);
                        }
                    if (GetSpeakerStationOption(UseGPInputs))
                        for (int i = 0; i < setting->m_GPIs.size() && i < (int) back->gpis.size(); ++i)
                            setting->m_GPIs.getObjectPointerUnchecked(i)->From_DM_GPI(back->gpis[(size_t) i]);
                    if (GetSpeakerStationOption(UseGPOutputs))
                        for (int i = 0; i < setting->m_GPOs.size() && i < (int) back->gpos.size(); ++i)
                            setting->m_GPOs.getObjectPointerUnchecked(i)->From_DM_GPO(back->gpos[(size_t) i]);
                    if (GetSpeakerStationOption(UseInterface1))
                        if (auto* itf = setting->m_Interfaces[0].get())
                            itf->From_DM_Interface(back->interfaces[0]);
                    if (GetSpeakerStationOption(UseInterface2))
                        if (auto* itf = setting->m_Interfaces[1].get())
                            itf->From_DM_Interface(back->interfaces[1]);
                }
                GetIOSettingsBackList(DeviceType_SpeakerStation)->Add(setting.get());
                break;
            }
            case DM_IOT_WMBP_Back:
            {
                auto* back = dynamic_cast<const DM_IOSetting_WMBP_Back*>(record.get());
                auto setting = addBack(DeviceType_Wallmount);
                if (setting == nullptr)
                    break;
                if (back != nullptr)
                {
                    for (int i = 0; i < setting->m_GPIs.size() && i < (int) back->gpis.size(); ++i)
                        setting->m_GPIs.getObjectPointerUnchecked(i)->From_DM_GPI(back->gpis[(size_t) i]);
                    if (auto* gpo = setting->m_GPOs[0].get())
                        gpo->From_DM_GPO(back->gpo);
                }
                GetIOSettingsBackList(DeviceType_Wallmount)->Add(setting.get());
                break;
            }
            default: break;
        }
    }
}

void SystemFile::_DecodeInterconnects()
{
    int index = 0;
    for (const auto& record : m_NativeModel.interConnects)
    {
        if (record == nullptr)
            continue;
        auto* patchRecord = dynamic_cast<const DM_InterconnectPatch*>(record.get());
        if (patchRecord == nullptr || (record->type != DM_IT_Vantor && record->type != DM_IT_Oltrix))
            continue;

        KInterconnectPatch::Ptr patch =
            new KInterconnectPatch(index++, this, (int) record->type, FromUTF8(record->name));
        patch->m_InChannels.clear();
        patch->m_OutChannels.clear();
        patch->m_GPIns.clear();
        patch->m_GPOuts.clear();
        for (int n = 0; n < (int) DM_InterconnectPatch::numEntries; ++n)
        {
            const auto i = (size_t) n;
            patch->m_InChannels.add(
                KInterconnectPatch_ExtToKChannel::From_DM_Interconnect_InChannel(this, n, patchRecord->inChannels[i]));
            patch->m_OutChannels.add(KInterconnectPatch_KToExtChannel::From_DM_Interconnect_OutChannel(
                this, n, patchRecord->outChannels[i]));
            patch->m_GPIns.add(KInterconnectPatch_GPIn::From_DM_Interconnect_GPIn(this, n, patchRecord->gpIns[i]));
            patch->m_GPOuts.add(KInterconnectPatch_GPOut::From_DM_Interconnect_GPOut(this, n, patchRecord->gpOuts[i]));
        }
        if (auto* oltrix = dynamic_cast<const DM_Interconnect_Oltrix*>(record.get()))
            patch->m_PatchId = (int) oltrix->patchId;

        m_InterconnectPatches.Add(patch.get());
    }
}

void SystemFile::_DecodeDeviceDefaults()
{
    const auto copyFaders = [](const DM_DeviceDefault::Faders& from, KDeviceDefaults::PartylineFaders& to) {
        for (size_t i = 0; i < to.size() && i < from.size(); ++i)
            to[i] = from[i];
    };

    for (const auto& record : m_NativeModel.deviceDefaults)
    {
        if (auto* spst = dynamic_cast<const DM_DeviceDefault_SPST*>(record.get()))
        {
            auto* item = new KSpeakerStationDefault(this);
            item->m_SpeakerMasterVolume = spst->masterOutputSpeaker;
            item->m_HeadsetMasterVolume = spst->masterOutputHeadset;
            item->m_ExtSpeaker1MasterVolume = spst->masterOutputExtSpeaker1;
            item->m_ExtSpeaker2MasterVolume = spst->masterOutputExtSpeaker2;
            copyFaders(spst->partylineFaders, item->m_PartylineFaders);
            item->m_SidetoneFader = spst->sidetoneFader;
            item->m_ProgramFader = spst->programFader;
            item->m_BuzzerFader = spst->buzzerFader;
            m_DeviceDefaults.add(item);
        }
        else if (auto* bp = dynamic_cast<const DM_DeviceDefault_BP*>(record.get()))
        {
            auto* item = new KBeltpackDefault(this);
            item->m_MasterOutputVolume = bp->masterOutput;
            copyFaders(bp->partylineFaders, item->m_PartylineFaders);
            item->m_SidetoneFader = bp->sidetoneFader;
            item->m_ProgramFader = bp->programFader;
            item->m_BuzzerFader = bp->buzzerFader;
            item->m_ScreenFlipped = bp->screenFlipped;
            m_DeviceDefaults.add(item);
        }
        else if (auto* kwlan = dynamic_cast<const DM_DeviceDefault_KWLAN*>(record.get()))
        {
            auto* item = new KWLANDefault(this);
            copyFaders(kwlan->partylineFaders, item->m_PartylineFaders);
            item->m_SidetoneFader = kwlan->sidetoneFader;
            item->m_ProgramFader = kwlan->programFader;
            item->m_BuzzerFader = kwlan->buzzerFader;
            m_DeviceDefaults.add(item);
        }
        else if (auto* wmbp = dynamic_cast<const DM_DeviceDefault_WMBP*>(record.get()))
        {
            auto* item = new KWMBeltpackDefault(this);
            item->m_SpeakerMasterVolume = wmbp->masterOutputSpeaker;
            item->m_HeadsetMasterVolume = wmbp->masterOutputHeadset;
            copyFaders(wmbp->partylineFaders, item->m_PartylineFaders);
            item->m_SidetoneFader = wmbp->sidetoneFader;
            item->m_ProgramFader = wmbp->programFader;
            item->m_BuzzerFader = wmbp->buzzerFader;
            item->m_ScreenFlipped = wmbp->screenFlipped;
            m_DeviceDefaults.add(item);
        }
    }
}

//==============================================================================
void SystemFile::CleanupFastRoleSwitches(int deviceType)
{
    auto* list = GetRoleList(deviceType);
    if (list == nullptr)
        return;

    // Most lists hold no fast role switch at all: they need no set of the role names.
    const auto hasFastRoleSwitch = [list] {
        for (auto* role : *list)
            for (auto* keySet : role->m_KeySets)
                for (auto* key : keySet->GetKeys())
                    if (key->m_DestinationType == DT_FastRoleSwitch)
                        return true;
        return false;
    };
    if (! hasFastRoleSwitch())
        return;

    std::unordered_set<juce::String> names;
    for (auto* role : *list)
        names.insert(role->GetInternalName());

    for (auto* role : *list)
        for (auto* keySet : role->m_KeySets)
        {
            juce::StringArray missing;
            for (auto* key : keySet->GetKeys())
                if (key->m_DestinationType == DT_FastRoleSwitch && names.count(key->m_DestinationName) == 0)
                    missing.addIfNotAlreadyThere(key->m_DestinationName);
            for (auto& name : missing)
                keySet->AssetDeleted(DT_FastRoleSwitch, name);
        }
}

void SystemFile::_FixChannelNamesWithInvalidCharacters_Loop(int dataType, KDataListBaseItem* item)
{
    if (item == nullptr)
        return;

    const auto& name = item->GetInternalName();
    const auto cleaned = CleanedName(name);
    if (cleaned == name)
        return;

    // An empty name would end the list on the next load, taking every later record with it.
    const auto prefix = NewAssetNamePrefix(dataType);
    auto candidate = cleaned.isEmpty() ? prefix + "1" : cleaned;
    for (int n = 1; AssetNameExists(dataType, candidate); ++n)
        candidate = cleaned.isEmpty() ? prefix + juce::String(n + 1) : cleaned + juce::String(n);

    item->SetInternalName(this, candidate);
}

void SystemFile::_RepairNativeAssetNames()
{
    // Nearly every document has nothing to repair: one look at every name settles that.
    const auto isClean = [](const auto& record) { return record == nullptr || IsCleanName(record->name); };
    if (std::all_of(m_NativeModel.channels.begin(), m_NativeModel.channels.end(), isClean)
        && std::all_of(m_NativeModel.programSources.begin(), m_NativeModel.programSources.end(), isClean))
        return;

    // The records that become the partylines, public addresses, talk-to-many groups, program sources and
    // control outputs, each kind in list order.
    std::vector<std::string*> partylines, publicAddresses, groups, sources, outputs;
    for (auto& record : m_NativeModel.channels)
    {
        if (dynamic_cast<DM_Partyline*>(record.get()) != nullptr)
            partylines.push_back(&record->name);
        else if (dynamic_cast<DM_TalkToMultiplePartylines*>(record.get()) != nullptr)
            groups.push_back(&record->name);
        else if (dynamic_cast<DM_PublicAddress*>(record.get()) != nullptr)
            publicAddresses.push_back(&record->name);
        else if (dynamic_cast<DM_ControlOutput*>(record.get()) != nullptr)
            outputs.push_back(&record->name);
    }
    for (auto& record : m_NativeModel.programSources)
        if (dynamic_cast<DM_AES67ProgramSource*>(record.get()) != nullptr
            || dynamic_cast<DM_SAPProgramSource*>(record.get()) != nullptr
            || dynamic_cast<DM_RavennaProgramSource*>(record.get()) != nullptr
            || dynamic_cast<DM_KorvaneDeviceProgramSource*>(record.get()) != nullptr)
            sources.push_back(&record->name);

    // Counting the names in use costs more than the rest of the decode: only a kind with a name to repair
    // pays for it.
    const auto allClean = [](const std::vector<std::string*>& names) {
        return std::all_of(names.begin(), names.end(), [](const std::string* name) { return IsCleanName(*name); });
    };
    const std::pair<std::vector<std::string*>*, int> kinds[] = { { &partylines, DT_Channel },
                                                                 { &publicAddresses, DT_PublicAddress },
                                                                 { &groups, DT_TTMGroup },
                                                                 { &sources, DT_ProgramInput },
                                                                 { &outputs, DT_Control } };
    for (const auto& [names, dataType] : kinds)
        if (! allClean(*names))
            NameRepair(*names, NewAssetNamePrefix(dataType)).Run();
}
