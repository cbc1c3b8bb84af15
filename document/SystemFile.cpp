/*
 * Sets up and tears down a configuration document and keeps its state consistent while it is
 * edited. The constructor makes the notifiers and the lists per device family, then loads a new
 * system into them. Switching a family or an option on adds the items it needs, and the list hooks
 * and setters lead to SetModifiedFlag, which applies the default rule, marks the native model
 * outdated and triggers a throttled message. The destructor first sets a flag that turns those
 * same hooks into no-ops.
 */
#include "document/SystemFile.h"

#include "document/SystemFileJSON.h"
#include "document/SystemFileMessages.h"
#include "foundation/MessageQueue.h"
#include "foundation/TarvikSettings.h"
#include "foundation/WorkingModeMonitor.h"
#include "model/config/KBeltpackDefault.h"
#include "model/config/KFixedChannel.h"
#include "model/config/KSpeakerStationDefault.h"
#include "model/config/KWLANDefault.h"
#include "model/config/KWMBeltpackDefault.h"

// Indexed by SpeakerStationOptions, so the order must follow that enum. Bits 6 and 8 carry the
// same label.
const char* const SystemFile::m_SpeakerStationOptionLabels[NumSpeakerStationOptions] = {
    "Use Interface 1", "Use Interface 2",    "Use Analog Inputs", "Use Analog Outputs", "Use GP Inputs",
    "Use GP Outputs",  "Use Morvek Connect", "Use Wireless App",  "Use Morvek Connect",
};

const char* const SystemFile::m_WallmountOptionLabels[NumWallmountOptions] = { "Use GP Inputs", "Use GP Outputs" };

const char* const SystemFile::factoryDefaultName = "factory default configuration";

namespace
{
/** The device families whose lists the default rule visits, in its order: (kind, device type). */
enum ListKind
{
    RoleList,
    FrontList,
    BackList
};

struct DefaultRuleStep
{
    ListKind kind;
    int deviceType;
};

// Each list appears once: the other speaker-station codes share the lists of
// DeviceType_SpeakerStation. Beltpacks and the wireless family have no back list, hence no
// BackList step.
const DefaultRuleStep defaultRuleSteps[] = {
    { RoleList, DeviceType_Beltpack },       { FrontList, DeviceType_Beltpack },
    { RoleList, DeviceType_SpeakerStation }, { FrontList, DeviceType_SpeakerStation },
    { BackList, DeviceType_SpeakerStation }, { RoleList, DeviceType_KWLAN },
    { FrontList, DeviceType_KWLAN },         { RoleList, DeviceType_Wallmount },
    { FrontList, DeviceType_Wallmount },     { BackList, DeviceType_Wallmount },
};

template <class T>
void EnsureDefault(DataList<T>* list)
{
    // An absent or empty list is left alone, which also makes GetItem(0) below valid.
    if (list == nullptr || list->GetCount() == 0)
        return;
    // An existing default wins, wherever it stands in the list. Only when there is none does the
    // first item become the default, so running this again changes nothing.
    for (auto* item : *list)
        if (item->IsDefault())
            return;
    list->GetItem(0)->SetDefault(true);
}

template <class T>
T* ListFor(const std::map<int, T*>& map, int deviceType)
{
    // Uses find because the subscript operator would insert a null entry for an unknown device
    // type, and cannot be used on a const map.
    const auto found = map.find(deviceType);
    return found != map.end() ? found->second : nullptr;
}
} // namespace

//==============================================================================
void SystemFile::_ClearAllItems()
{
    m_Partylines.Clear();
    m_ProgramSources.Clear();
    m_PublicAddresses.Clear();
    m_ControlOutputs.Clear();
    m_TTMGroups.Clear();
    m_FixedChannels.Clear();
    // Walks the owning arrays and not the maps, where the speaker-station list stands under three
    // codes and would be cleared three times.
    for (auto* list : m_RoleLists)
        list->Clear();
    for (auto* list : m_FrontLists)
        list->Clear();
    for (auto* list : m_BackLists)
        list->Clear();
    m_InterconnectPatches.Clear();
    m_KWLANConfig.m_UsingKWLAN = false;
    m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementNone;
    m_KWLANConfig.m_Users.Clear();
    m_DeviceDefaults.clear();
    m_DeviceInstances.Clear();
}

KIP SystemFile::_ZeroAddress(int kind)
{
    KIP address(kind);
    address.SetFromIP32(0);
    return address;
}

//==============================================================================
juce::CriticalSection& SystemFile::_GetNativeModelLock()
{
    // A function-local static is made on first use, and the language makes that initialisation
    // thread-safe, so documents on several threads get the same lock.
    static juce::CriticalSection lock;
    return lock;
}

int SystemFile::_GetWorkingMode()
{
    auto* monitor = WorkingModeMonitor::m_pInstance;
    return monitor != nullptr ? (int) monitor->GetWorkingMode() : (int) WM_HardProduction;
}

SystemFile::SystemFile() : m_JSONMemory(std::make_unique<DocumentJSONMemory>())
{
    // A document that nobody holds (any more) posts nothing: the message's counted pointer must not be the
    // first or the last reference to it.
    m_LoadOrNewNotifier = std::make_unique<ThrottledLambaCaller>("SystemFile::OnLoadOrNewFile", TTS_100ms, [this] {
        if (getReferenceCount() > 0)
            MessageQueue::QueueMessage(new SystemFileMessage_OnLoadOrNewFile(this));
    });
    // The lambda captures a bare pointer to the document, which is why the destructor drops the
    // notifiers before anything else is taken down.
    m_ChangeNotifier = std::make_unique<ThrottledLambaCaller>("SystemFile::OnChange", TTS_100ms, [this] {
        if (getReferenceCount() > 0)
            MessageQueue::QueueMessage(new SystemFileMessage_OnChange(this));
    });

    _addRoleDataList(DeviceType_SpeakerStation);
    _addRoleDataList(DeviceType_Beltpack);
    _addRoleDataList(DeviceType_Wallmount);
    _addRoleDataList(DeviceType_KWLAN);

    _addFrontIOSettingsDataList(DeviceType_SpeakerStation);
    _addFrontIOSettingsDataList(DeviceType_Beltpack);
    _addFrontIOSettingsDataList(DeviceType_KWLAN);
    _addFrontIOSettingsDataList(DeviceType_Wallmount);

    _addBackIOSettingsDataList(DeviceType_SpeakerStation);
    _addBackIOSettingsDataList(DeviceType_Wallmount);

    // Comes after the lists are made, because it decodes the new model into them.
    LoadNewSystem();

    // Part of construction only: calling LoadNewSystem later does not repeat this step. Without a
    // monitor the mode counts as hard production, so beltpacks are switched on then too.
    const auto mode = _GetWorkingMode();
    if (mode == WM_HardProduction || mode == WM_Production)
        SetUsingDevice(DeviceType_Beltpack, true);
}

SystemFile::~SystemFile()
{
    // List notifications of the teardown mark nothing modified and post nothing. The notifiers go first, so
    // that none fires while the rest is taken down (the last reference may go on another thread).
    m_Destroying = true;
    m_ChangeNotifier.reset();
    m_LoadOrNewNotifier.reset();
    m_SystemName.clear();

    _ClearAllItems();

    {
        const juce::ScopedLock sl(_GetNativeModelLock());
        m_NativeModel.cleanup();
    }
}

void SystemFile::_addRoleDataList(int deviceType)
{
    // The array owns the list and the map only borrows it. For speaker stations three map keys
    // lead to this one list, so an item added under one code is found under the others.
    auto* list = m_RoleLists.add(new DataList<KRole>(this));
    m_RoleMap[deviceType] = list;
    if (deviceType == DeviceType_SpeakerStation)
    {
        m_RoleMap[DeviceType_SpeakerStation79] = list;
        m_RoleMap[DeviceType_SpeakerStation84] = list;
    }
}

void SystemFile::_addFrontIOSettingsDataList(int deviceType)
{
    auto* list = m_FrontLists.add(new DataList<KIOSettingsFront>(this));
    m_FrontMap[deviceType] = list;
    if (deviceType == DeviceType_SpeakerStation)
    {
        m_FrontMap[DeviceType_SpeakerStation79] = list;
        m_FrontMap[DeviceType_SpeakerStation84] = list;
    }
}

void SystemFile::_addBackIOSettingsDataList(int deviceType)
{
    // Called for speaker stations and wallmounts only; for other families GetIOSettingsBackList
    // answers null.
    auto* list = m_BackLists.add(new DataList<KIOSettingsBack>(this));
    m_BackMap[deviceType] = list;
    if (deviceType == DeviceType_SpeakerStation)
    {
        m_BackMap[DeviceType_SpeakerStation79] = list;
        m_BackMap[DeviceType_SpeakerStation84] = list;
    }
}

DataList<KRole>* SystemFile::GetRoleList(int deviceType) const
{
    return ListFor(m_RoleMap, deviceType);
}

DataList<KIOSettingsFront>* SystemFile::GetIOSettingsFrontList(int deviceType) const
{
    return ListFor(m_FrontMap, deviceType);
}

DataList<KIOSettingsBack>* SystemFile::GetIOSettingsBackList(int deviceType) const
{
    return ListFor(m_BackMap, deviceType);
}

//==============================================================================
void SystemFile::_ResetNativeModel()
{
    // cleanup() also clears the extension members (time stamp, manual-IP, device-family and option fields).
    m_NativeModel.cleanup();
}

void SystemFile::LoadNewSystem()
{
    m_CurrentFile = juce::File();

    {
        // The lock covers only the making and dropping of records. The scope ends before the
        // decode, so other documents are not held up while the lists are rebuilt.
        const juce::ScopedLock sl(_GetNativeModelLock());
        _ResetNativeModel();
        m_NativeModel.channels.push_back(std::make_unique<DM_Channel>(DM_CT_SystemSilent, "System|Silent"));
        m_NativeModel.channels.push_back(std::make_unique<DM_Channel>(DM_CT_SystemMute, "System|Mute"));
        m_NativeModel.channels.push_back(std::make_unique<DM_Channel>(DM_CT_MicKill, "Mic Kill"));
    }
    DecodeNativeDataModel();

    // Options 0 to 5 start on and 6 to 8 off. They are written directly, because
    // SetSpeakerStationOption could add items and would mark the document modified.
    for (int i = 0; i < NumSpeakerStationOptions; ++i)
        m_SpeakerStationOptions[i] = i <= UseGPOutputs;
    for (auto& option : m_WallmountOptions)
        option = true;

    const auto base = juce::translate("New System");
    const auto library = TarvikSettings::GetLibraryFolder();
    auto name = base;
    // Each pass tests the current name and then moves to the next number. With "New System.rlns"
    // and "New System (1).rlns" present, the third test finds "New System (2)" free and stops.
    // Without a library folder the plain name is taken untested.
    if (library != juce::File())
        for (int n = 1; library.getChildFile(name + ".rlns").existsAsFile(); ++n)
            name = base + " (" + juce::String(n) + ")";
    m_SystemName = name;
}

void SystemFile::TriggerLoadOrNewFileNotification()
{
    if (m_LoadOrNewNotifier != nullptr)
        m_LoadOrNewNotifier->TriggerUpdate();
}

bool SystemFile::IsUsingDevice(int deviceType) const
{
    if (IsSpeakerStationDeviceType(deviceType))
        return m_UsingSpeakerStations;
    if (deviceType == DeviceType_Beltpack)
        return m_UsingBeltpacks;
    if (deviceType == DeviceType_Wallmount)
        return m_UsingWallmounts;
    // The wireless family also ends here: whether it is in use is kept in
    // m_KWLANConfig.m_UsingKWLAN.
    return false;
}

void SystemFile::SetUsingDevice(int deviceType, bool on)
{
    // Points at the member flag of the family, so that the comparison and the write below serve
    // all three families. It stays null for a type that has no flag here.
    bool* flag = nullptr;
    if (IsSpeakerStationDeviceType(deviceType))
        flag = &m_UsingSpeakerStations;
    else if (deviceType == DeviceType_Beltpack)
        flag = &m_UsingBeltpacks;
    else if (deviceType == DeviceType_Wallmount)
        flag = &m_UsingWallmounts;
    // A family that is already on is not completed again, so calling this twice does not bring
    // back items deleted in between.
    if (flag == nullptr || *flag == on)
        return;

    *flag = on;
    SetModifiedFlag(true);
    // Switching off keeps the family's items. Switching on again later finds them and adds only to
    // lists that are empty.
    if (! on)
        return;

    // Speaker stations of every code share the lists of code 77, and their items are made for 77.
    const int listType = IsSpeakerStationDeviceType(deviceType) ? (int) DeviceType_SpeakerStation : deviceType;
    const auto isEmpty = [](DataListHandle* list) { return list == nullptr || list->GetCount() == 0; };

    // Each list is tested by itself: a family that still has roles but no front settings gets only
    // the front settings.
    if (isEmpty(GetRoleList(listType)))
        AddNewRole(listType);
    if (isEmpty(GetIOSettingsFrontList(listType)))
        AddNewIOSettingsFront(listType);
    if (listType == DeviceType_SpeakerStation || listType == DeviceType_Wallmount)
        if (isEmpty(GetIOSettingsBackList(listType)))
            AddNewIOSettingsBack(listType);
    // Tested by count, so one existing patch of whatever type is enough to keep a new one from
    // being added.
    if (listType == DeviceType_SpeakerStation && m_InterconnectPatches.GetCount() == 0)
        AddNewInterconnectPatch(KInterconnectPatch::TypeVantor);
}

//==============================================================================
void SystemFile::_EnsureDefaultRoleIsSet(int deviceType)
{
    EnsureDefault(GetRoleList(deviceType));
}

void SystemFile::_EnsureDefaultIOSettingsFrontIsSet(int deviceType)
{
    EnsureDefault(GetIOSettingsFrontList(deviceType));
}

void SystemFile::_EnsureDefaultIOSettingsBackIsSet(int deviceType)
{
    EnsureDefault(GetIOSettingsBackList(deviceType));
}

void SystemFile::_ApplyDefaultRule()
{
    for (const auto& step : defaultRuleSteps)
    {
        switch (step.kind)
        {
            case RoleList: _EnsureDefaultRoleIsSet(step.deviceType); break;
            case FrontList: _EnsureDefaultIOSettingsFrontIsSet(step.deviceType); break;
            case BackList: _EnsureDefaultIOSettingsBackIsSet(step.deviceType); break;
        }
    }
}

void SystemFile::SetModifiedFlag(bool notify)
{
    // This happens even during teardown or a decode that adds items, so code that loads a file has
    // to set the current file after decoding, not before.
    m_CurrentFile = juce::File();
    if (m_Destroying)
        return;

    // A decode makes the first item of each list its default as it adds it, and applies the rule once at
    // its end: thousands of additions need not walk every list each.
    if (! m_Decoding)
        _ApplyDefaultRule();
    m_Modified = true;
    m_NativeModelUpToDate = false;

    // A burst of changes shares one pending notification. With notify false the document is still
    // marked modified, but no message is triggered.
    if (notify && m_ChangeNotifier != nullptr && ! m_ChangeNotifier->IsPending())
        m_ChangeNotifier->TriggerUpdate();
}

void SystemFile::TriggerChangeNotification()
{
    if (m_ChangeNotifier != nullptr && ! m_ChangeNotifier->IsPending())
        m_ChangeNotifier->TriggerUpdate();
}

void SystemFile::SetNetworkSettingsModifiedFlag()
{
    // Network changes have a flag of their own: m_Modified, the current file and the default rule
    // stay untouched, but the native model must still be rebuilt.
    m_NativeModelUpToDate = false;
    m_NetworkSettingsModified = true;
    if (m_ChangeNotifier != nullptr && ! m_ChangeNotifier->IsPending())
        m_ChangeNotifier->TriggerUpdate();
}

void SystemFile::ClearModifiedFlag()
{
    // Runs even when nothing was modified, so each list that has items has a default after this
    // call.
    _ApplyDefaultRule();
    // Returning here avoids a message when neither flag was set, since the state that views show
    // has not changed.
    if (! m_Modified && ! m_NetworkSettingsModified)
        return;

    m_Modified = false;
    m_NetworkSettingsModified = false;
    if (m_ChangeNotifier != nullptr && ! m_ChangeNotifier->IsPending())
        m_ChangeNotifier->TriggerUpdate();
}

//==============================================================================
void SystemFile::OnDataListClear(DataListHandle*)
{
    // The flag is tested here as well as in SetModifiedFlag, which would still reset the current
    // file before its own test.
    if (! m_Destroying)
        SetModifiedFlag(true);
}

void SystemFile::OnDataListAdd(DataListHandle*)
{
    if (! m_Destroying)
        SetModifiedFlag(true);
}

void SystemFile::OnDataListDelete(DataListHandle* list)
{
    if (m_Destroying)
        return;
    // A patch's index is its position in the list, so the remaining patches are renumbered:
    // indices 0 and 2 become 0 and 1. This precedes SetModifiedFlag, so the indices are right
    // before the change is announced.
    if (list == &m_InterconnectPatches)
        for (int i = 0; i < m_InterconnectPatches.GetCount(); ++i)
            m_InterconnectPatches.GetItem(i)->m_Index = i;
    SetModifiedFlag(true);
}

//==============================================================================
bool SystemFile::GetSpeakerStationOption(int option) const
{
    // The range test stands first and short-circuits, so an option outside the array is never read
    // and answers false.
    return juce::isPositiveAndBelow(option, (int) NumSpeakerStationOptions) && m_SpeakerStationOptions[option];
}

bool SystemFile::GetWallmountOption(int option) const
{
    return juce::isPositiveAndBelow(option, (int) NumWallmountOptions) && m_WallmountOptions[option];
}

void SystemFile::SetWallmountOption(int option, bool on)
{
    // An unknown option or an unchanged value leaves the document unmodified.
    if (! juce::isPositiveAndBelow(option, (int) NumWallmountOptions) || m_WallmountOptions[option] == on)
        return;
    m_WallmountOptions[option] = on;
    SetModifiedFlag(true);
}

void SystemFile::SetSpeakerStationOption(int option, bool on)
{
    // The old value has to be read before the write below, or the switch from off to on could not
    // be recognised.
    const bool wasOn =
        juce::isPositiveAndBelow(option, (int) NumSpeakerStationOptions) && m_SpeakerStationOptions[option];
    if (juce::isPositiveAndBelow(option, (int) NumSpeakerStationOptions))
        m_SpeakerStationOptions[option] = on;

    // Only switching the connect option on brings a patch: a patch the user deleted while it stays on is gone.
    if ((option == UseMorvekConnect || option == UseMorvekConnect2) && on && ! wasOn
        && m_InterconnectPatches.GetCount() == 0)
        AddNewInterconnectPatch(KInterconnectPatch::TypeVantor);

    // This option is mirrored in the wireless configuration, which has its own flag. The two are
    // compared separately because that flag may differ from the option.
    if (option == UseWirelessApp)
    {
        if (m_KWLANConfig.m_UsingKWLAN != on)
        {
            m_KWLANConfig.m_UsingKWLAN = on;
            SetModifiedFlag(true);
        }
        // Unlike the connect patch, missing wireless items are completed whenever the option is
        // set to on, even if it was on before. Only a role and front settings are added, as the
        // family has no back list.
        if (on)
        {
            const auto isEmpty = [](DataListHandle* list) { return list == nullptr || list->GetCount() == 0; };
            if (isEmpty(GetRoleList(DeviceType_KWLAN)))
                AddNewRole(DeviceType_KWLAN);
            if (isEmpty(GetIOSettingsFrontList(DeviceType_KWLAN)))
                AddNewIOSettingsFront(DeviceType_KWLAN);
        }
    }

    SetModifiedFlag(true);
}

juce::Array<DataList<KIOSettingsBack>*> SystemFile::GetIOSettingsBackLists() const
{
    juce::Array<DataList<KIOSettingsBack>*> lists;
    for (auto* list : m_BackLists)
        lists.add(list);
    return lists;
}

KControlOutput::Ptr SystemFile::FindControlOutput(const juce::String& internalName) const
{
    return m_ControlOutputs.Find(internalName);
}

KDeviceDefaults::Ptr SystemFile::GetDeviceDefaults(int deviceType)
{
    // Every speaker-station code finds the one object recorded under 77.
    const int type = IsSpeakerStationDeviceType(deviceType) ? (int) DeviceType_SpeakerStation : deviceType;
    // At most one object per family is recorded, since a new one is made only when this search
    // finds none.
    for (auto* defaults : m_DeviceDefaults)
        if (defaults->GetDeviceType() == type)
            return defaults;

    KDeviceDefaults::Ptr made;
    switch (type)
    {
        case DeviceType_SpeakerStation: made = new KSpeakerStationDefault(this); break;
        case DeviceType_Beltpack: made = new KBeltpackDefault(this); break;
        case DeviceType_Wallmount: made = new KWMBeltpackDefault(this); break;
        case DeviceType_KWLAN: made = new KWLANDefault(this); break;
        // A type without built-in defaults returns before the add below, so the array never
        // receives a null entry.
        default: return nullptr;
    }
    // The array keeps its own counted reference, so later calls return this same object, with any
    // edits, until _ClearAllItems empties the array. After that the next call makes a fresh one.
    m_DeviceDefaults.add(made);
    return made;
}
