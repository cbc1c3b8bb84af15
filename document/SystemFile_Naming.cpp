// Adding assets, roles, I/O settings and patches, and finding free names for them.
#include "document/SystemFile.h"

#include "foundation/ItemIdentity.h"
#include "model/config/KFixedChannel.h"
#include "foundation/QuestionAsker.h"

namespace
{
/** The asset kinds that AddNewAsset knows. */
struct AssetKind
{
    // The key FindAssetKind searches by. Each type has one row, and a type without a row cannot be
    // added through AddNewAsset.
    int dataType;
    // The highest count AddNewAsset lets a list reach: with 4, the fourth item is still added and
    // a fifth is refused.
    int limit;
    // Goes straight after the number in the limit message, so it has to begin with a blank: "...
    // up to 4 Program Inputs."
    const char* limitTextEnding;
    // Passed through translate before use, so the names of new items follow the language in use
    // when they are made.
    const char* baseName;
    // Chooses what stands between base name and number: "Channel|1" with the bar, "PA 1" without.
    bool useBar;
};

// A row added here also needs its own case in both switches of AddNewAsset and in AssetNameExists.
// Without one, AddNewAsset would treat the new type as a wireless user, because that type is
// served by the default branches.
const AssetKind assetKinds[] = {
    { DT_Channel, 32, " Channels.", "Channel", true },
    { DT_ProgramInput, 4, " Program Inputs.", "Program", true },
    { DT_PublicAddress, 4, " Public Addresses.", "PA", false },
    { DT_Control, 32, " Controls.", "Control", true },
    { DT_TTMGroup, 2, " Talk To Many.", "TTM", false },
    { DT_WirelessUser, 32, " Users.", "User", false },
};

const AssetKind* FindAssetKind(int dataType)
{
    // The result points into the constant table, so it stays valid for the whole run. Types
    // without a row, such as roles, give nullptr.
    for (const auto& kind : assetKinds)
        if (kind.dataType == dataType)
            return &kind;
    return nullptr;
}

/** The short text of a device type, as the device lists show it. */
juce::String GetShortDeviceTypeStr(int deviceType)
{
    // Tested before the switch because more than one code counts as a speaker station.
    if (IsSpeakerStationDeviceType(deviceType))
        return juce::translate("SPST");
    switch (deviceType)
    {
        case DeviceType_Beltpack: return juce::translate("BP");
        case DeviceType_Wallmount: return juce::translate("DWM");
        case DeviceType_KWLAN: return juce::translate("APP");
        default: return juce::translate("?");
    }
}

/** True when an item of the list has the name as internal name, or as the display name of its internal name. */
bool HasNameOrDisplayName(const DataListHandle* list, const juce::String& name)
{
    // A missing list counts as an empty one: the name is reported as free.
    if (list == nullptr)
        return false;
    for (int i = 0; i < list->GetCount(); ++i)
    {
        const auto& internalName = list->GetPointer(i)->GetInternalName();
        // Both forms are compared, so a name is also taken when another item merely shows it. The
        // comparison is exact, including letter case.
        if (internalName == name || ItemIdentity::GetDisplayName(internalName) == name)
            return true;
    }
    return false;
}

/** True when an item of the list has exactly that internal name. */
bool HasInternalName(const DataListHandle* list, const juce::String& name)
{
    if (list == nullptr)
        return false;
    for (int i = 0; i < list->GetCount(); ++i)
        if (list->GetPointer(i)->GetInternalName() == name)
            return true;
    return false;
}

/** base, or base + " 2", " 3", ... when the list holds the base name already. */
juce::String FindFreeNumberedName(const DataListHandle* list, const juce::String& base)
{
    // The first item gets the bare base name, without a number.
    if (! HasInternalName(list, base))
        return base;
    // Takes the lowest free number, so gaps are filled: with "BP Role" and "BP Role 3" in the
    // list, the result is "BP Role 2". The loop ends because a list holds a finite number of
    // names.
    for (int n = 2;; ++n)
    {
        const auto candidate = base + " " + juce::String(n);
        if (! HasInternalName(list, candidate))
            return candidate;
    }
}

/** Items for speaker stations are made for code 77, whose lists every speaker-station code shares. */
int ItemDeviceType(int deviceType)
{
    // Used only for the code stored in a new item; the list lookup and the name are made from the
    // caller's own code.
    return IsSpeakerStationDeviceType(deviceType) ? (int) DeviceType_SpeakerStation : deviceType;
}
} // namespace

//==============================================================================
juce::String SystemFile::AddNewAsset(int dataType)
{
    const auto* kind = FindAssetKind(dataType);
    if (kind == nullptr)
        return {};

    // Chosen before anything is created, so that the limit is checked on the same list that
    // receives the item.
    DataListHandle* list = nullptr;
    switch (dataType)
    {
        case DT_Channel: list = &m_Partylines; break;
        case DT_ProgramInput: list = &m_ProgramSources; break;
        case DT_PublicAddress: list = &m_PublicAddresses; break;
        case DT_Control: list = &m_ControlOutputs; break;
        case DT_TTMGroup: list = &m_TTMGroups; break;
        // Only DT_WirelessUser gets here: the table lookup above has turned away every type
        // without a row.
        default: list = &m_KWLANConfig.m_Users; break;
    }

    // A list already past its limit is refused as well. The user is told, nothing is added, and
    // the caller gets an empty string.
    if (list->GetCount() >= kind->limit)
    {
        const auto title = dataType == DT_WirelessUser ? juce::translate("KWLAN User limit reached")
                                                       : juce::translate("Asset limit reached");
        QuestionAsker::Message(QuestionAsker::IconInformation, title,
                               juce::translate("The System is designed to support up to ") + juce::String(kind->limit)
                                   + kind->limitTextEnding);
        return {};
    }

    // Searched before the item exists, since its constructor takes the name. With "Channel|1" and
    // "Channel|3" present this gives "Channel|2".
    const auto name = FindNewAssetName(dataType, juce::translate(kind->baseName), kind->useBar);
    switch (dataType)
    {
        case DT_Channel: m_Partylines.Add(new KPartyline(this, name)); break;
        case DT_ProgramInput: m_ProgramSources.Add(new KProgramSource(this, name)); break;
        case DT_PublicAddress: m_PublicAddresses.Add(new KPublicAddress(this, name)); break;
        case DT_Control:
        {
            auto* output = new KControlOutput(this, name);
            // Set before Add, so the list receives the output with its type already in place.
            output->m_ControlOutputType = KControlOutput::PushButton;
            m_ControlOutputs.Add(output);
            break;
        }
        case DT_TTMGroup: m_TTMGroups.Add(new KTTMGroup(this, name)); break;
        default: m_KWLANConfig.m_Users.Add(new KKWLANUser(this, name)); break;
    }

    // A new user is also entered in the first default role and the first default front I/O
    // settings for DeviceType_KWLAN. If there is no such list or no default item, that step is
    // skipped and the user still stays in the list.
    if (dataType == DT_WirelessUser)
    {
        if (auto* roles = GetRoleList(DeviceType_KWLAN))
            for (auto* role : *roles)
                if (role->IsDefault())
                {
                    role->AddKWLANUser(name);
                    break;
                }

        if (auto* settings = GetIOSettingsFrontList(DeviceType_KWLAN))
            for (auto* setting : *settings)
                if (setting->IsDefault())
                {
                    // Keeps the name from being listed twice, and the system from being marked as
                    // modified when nothing changed.
                    if (! setting->m_KWLANUsers.contains(name))
                    {
                        setting->m_KWLANUsers.add(name);
                        if (auto* owner = setting->GetSystem())
                            owner->SetModifiedFlag(true);
                    }
                    break;
                }
    }
    return name;
}

juce::String SystemFile::NewAssetNamePrefix(int dataType)
{
    // Has to build the same text as AddNewAsset and FindNewAssetName put before the number, for
    // example "Channel|" or "PA ". A type without a row gives an empty string.
    const auto* kind = FindAssetKind(dataType);
    return kind != nullptr ? juce::translate(kind->baseName) + (kind->useBar ? "|" : " ") : juce::String();
}

juce::String SystemFile::FindNewAssetName(int dataType, const juce::String& base, bool useBar)
{
    const auto separator = useBar ? "|" : " ";
    // Numbering starts at 1 here, unlike in FindFreeNumberedName, where the bare base name comes
    // first.
    for (int n = 1;; ++n)
    {
        const auto candidate = base + separator + juce::String(n);
        if (! AssetNameExists(dataType, candidate))
            return candidate;
    }
}

bool SystemFile::AssetNameExists(int dataType, const juce::String& name)
{
    switch (dataType)
    {
        case DT_Channel: return HasNameOrDisplayName(&m_Partylines, name);
        case DT_ProgramInput: return HasNameOrDisplayName(&m_ProgramSources, name);
        case DT_PublicAddress: return HasNameOrDisplayName(&m_PublicAddresses, name);
        case DT_Control: return HasNameOrDisplayName(&m_ControlOutputs, name);
        case DT_TTMGroup: return HasNameOrDisplayName(&m_TTMGroups, name);
        case DT_BeltpackRole: return ContainsRole(DeviceType_Beltpack, name);
        case DT_WallmountRole: return ContainsRole(DeviceType_Wallmount, name);
        case DT_SpeakerStationRole: return ContainsRole(DeviceType_SpeakerStation, name);
        case DT_KWLANRole: return ContainsRole(DeviceType_KWLAN, name);
        case DT_BeltpackIOSettings: return ContainsIOSettingsFront(DeviceType_Beltpack, name);
        case DT_WallmountIOSettings: return ContainsIOSettingsFront(DeviceType_Wallmount, name);
        case DT_SpeakerStationIOSettings: return ContainsIOSettingsFront(DeviceType_SpeakerStation, name);
        case DT_KWLANIOSettings: return ContainsIOSettingsFront(DeviceType_KWLAN, name);
        case DT_WallmountBackIOSettings: return ContainsIOSettingsBack(DeviceType_Wallmount, name);
        case DT_SpeakerStationBackIOSettings: return ContainsIOSettingsBack(DeviceType_SpeakerStation, name);
        // Both patch types share one list, so a name used by one is taken for the other too.
        case DT_VantorInterconnectPatch:
        case DT_OltrixInterconnectPatch: return HasNameOrDisplayName(&m_InterconnectPatches, name);
        case DT_MicKill:
        case DT_SystemSilent:
        case DT_SystemMute: return m_FixedChannels.Contains(name);
        case DT_WirelessUser: return HasNameOrDisplayName(&m_KWLANConfig.m_Users, name);
        // An unknown type has no names, which also lets FindNewAssetName stop at its first
        // candidate.
        default: return false;
    }
}

bool SystemFile::ContainsRole(int deviceType, const juce::String& name) const
{
    return HasNameOrDisplayName(GetRoleList(deviceType), name);
}

bool SystemFile::ContainsIOSettingsFront(int deviceType, const juce::String& name) const
{
    return HasNameOrDisplayName(GetIOSettingsFrontList(deviceType), name);
}

bool SystemFile::ContainsIOSettingsBack(int deviceType, const juce::String& name) const
{
    return HasNameOrDisplayName(GetIOSettingsBackList(deviceType), name);
}

//==============================================================================
juce::String SystemFile::_FindNewDeviceRoleName(int deviceType) const
{
    // Only the device part is translated; a beltpack gives "BP Role", then "BP Role 2".
    const auto base = GetShortDeviceTypeStr(deviceType) + " Role";
    auto* list = GetRoleList(deviceType);
    return list == nullptr ? base : FindFreeNumberedName(list, base);
}

juce::String SystemFile::_FindNewDeviceIOSettingsFrontName(int deviceType) const
{
    // Only these types carry the front mark "F", as in "DWM F IO Setting"; a beltpack gets "BP IO
    // Setting".
    const bool withSide = IsSpeakerStationDeviceType(deviceType) || deviceType == DeviceType_Wallmount;
    const auto base = GetShortDeviceTypeStr(deviceType) + (withSide ? " F IO Setting" : " IO Setting");
    return FindFreeNumberedName(GetIOSettingsFrontList(deviceType), base);
}

juce::String SystemFile::_FindNewDeviceIOSettingsBackName(int deviceType) const
{
    auto* list = GetIOSettingsBackList(deviceType);
    // Without a back list there is no name at all, whereas the front version would still return
    // its base name.
    if (list == nullptr)
        return {};
    return FindFreeNumberedName(list, GetShortDeviceTypeStr(deviceType) + " B IO Setting");
}

juce::String SystemFile::FindNewInterconnectPatchName(int) const
{
    // The type argument is ignored, because patches of all types are numbered together.
    return FindFreeNumberedName(&m_InterconnectPatches, "Connect Patch");
}

juce::String SystemFile::AddNewRole(int deviceType)
{
    const auto name = _FindNewDeviceRoleName(deviceType);
    auto* list = GetRoleList(deviceType);
    if (list == nullptr)
        return {};
    // The name has to be found before this Add; afterwards the new role itself would occupy it.
    list->Add(new KRole(this, ItemDeviceType(deviceType), name));
    return name;
}

juce::String SystemFile::AddNewIOSettingsFront(int deviceType)
{
    auto* list = GetIOSettingsFrontList(deviceType);
    if (list == nullptr)
        return {};
    const auto name = _FindNewDeviceIOSettingsFrontName(deviceType);
    list->Add(new KIOSettingsFront(this, ItemDeviceType(deviceType), name));
    return name;
}

juce::String SystemFile::AddNewIOSettingsBack(int deviceType)
{
    auto* list = GetIOSettingsBackList(deviceType);
    if (list == nullptr)
        return {};
    const auto name = _FindNewDeviceIOSettingsBackName(deviceType);
    list->Add(new KIOSettingsBack(this, ItemDeviceType(deviceType), name));
    return name;
}

juce::String SystemFile::AddNewInterconnectPatch(int interconnectType)
{
    const auto name = FindNewInterconnectPatchName();
    // The first argument is the count before adding: 0 for the first patch, 3 when three exist
    // already.
    m_InterconnectPatches.Add(new KInterconnectPatch(m_InterconnectPatches.GetCount(), this, interconnectType, name));
    return name;
}
