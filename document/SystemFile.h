#pragma once

#include <functional>
#include <map>
#include <memory>

#include <juce_core/juce_core.h>

#include "foundation/ThrottledLambaCaller.h"
#include "model/config/DataList.h"
#include "model/config/KConfigDocument.h"
#include "model/config/KControlOutput.h"
#include "model/config/KDataTypes.h"
#include "model/config/KDeviceDefaults.h"
#include "model/config/KDeviceInstance.h"
#include "model/config/KIOSettingsBack.h"
#include "model/config/KIOSettingsFront.h"
#include "model/config/KInterconnectPatch.h"
#include "model/config/KKWLANConfig.h"
#include "model/config/KPartyline.h"
#include "model/config/KProgramSource.h"
#include "model/config/KPublicAddress.h"
#include "model/config/KRole.h"
#include "model/config/KTTMGroup.h"
#include "model/native/EDM_ExtendedRLNSystem.h"
#include "foundation/KDropdownListItem.h"
#include "foundation/KIP.h"

class DocumentJSONMemory;

/**
    One system configuration: the document that the user edits, that is loaded from and saved to a ".rlns"
    file and that is sent to the devices. It owns every list of configuration items, the native model
    through which it is read and written, the system-wide settings and two throttled bus notifications.
    Every change of an item or list ends in SetModifiedFlag, which marks the document modified and posts a
    throttled SystemFileMessage_OnChange.

    Always hold a document through a Ptr: the bus messages it posts carry counted pointers to it.
    The current document lives on the message thread; other documents may be loaded and built on a worker
    thread (one thread per document). Native models of all documents are read, reset and built under one
    process-wide lock, because their record classes number their records with shared counters; decoding a
    model into the lists runs outside it.
*/
class SystemFile : public KConfigDocument
{
    // First, so that it outlives the lists whose destruction reports to the document.
    bool m_Destroying = false;

public:
    using Ptr = juce::ReferenceCountedObjectPtr<SystemFile>;

    /** Bits of "spstOpts". */
    enum SpeakerStationOptions
    {
        UseInterface1 = 0,
        UseInterface2 = 1,
        UseAnalogInputs = 2,
        UseAnalogOutputs = 3,
        UseGPInputs = 4,
        UseGPOutputs = 5,
        UseMorvekConnect = 6,
        UseWirelessApp = 7,
        UseMorvekConnect2 = 8,
        NumSpeakerStationOptions = 9
    };

    /** Bits of "wmbpOpts". */
    enum WallmountOptions
    {
        WallmountUseGPInputs = 0,
        WallmountUseGPOutputs = 1,
        NumWallmountOptions = 2
    };

    static const char* const m_SpeakerStationOptionLabels[NumSpeakerStationOptions];
    static const char* const m_WallmountOptionLabels[NumWallmountOptions];

    /** The name, compared ignoring case, of the read-only configuration the program ships with. */
    static const char* const factoryDefaultName;
    static constexpr juce::uint32 factoryDefaultHash = 0x589B7C48;

    /** Files larger than this are refused by LoadFromJSONFile (documents are tens of kilobytes). */
    static constexpr juce::int64 maxDocumentFileSize = 8 * 1024 * 1024;

    //==============================================================================
    /** A new empty system (and, in the production working modes, one using beltpacks). */
    SystemFile();
    ~SystemFile() override;

    /** Resets the document to a new empty system. */
    void LoadNewSystem();

    /** Switches a device family on or off; switching on completes its missing items. */
    void SetUsingDevice(int deviceType, bool on);
    bool IsUsingDevice(int deviceType) const;

    /** Posts SystemFileMessage_OnLoadOrNewFile about 100 ms from now (the application calls this once it
        opened or created the document). */
    void TriggerLoadOrNewFileNotification();

    /** Posts the throttled SystemFileMessage_OnChange without marking the document modified (a change of
        its taken-over state, which the views show). */
    void TriggerChangeNotification();

    //==============================================================================
    // Modification

    void SetModifiedFlag(bool notify) override;
    void SetNetworkSettingsModifiedFlag() override;
    void ClearModifiedFlag();

    bool IsModified() const noexcept { return m_Modified; }
    bool IsNetworkSettingsModified() const noexcept { return m_NetworkSettingsModified; }
    bool IsNativeModelUpToDate() const noexcept { return m_NativeModelUpToDate; }
    bool IsDecoding() const noexcept { return m_Decoding; }

    /** The file whose content this document holds; none after a new system or any modification. */
    const juce::File& GetCurrentFile() const noexcept { return m_CurrentFile; }

    //==============================================================================
    // The document callbacks of the items and lists (deletion question, fan-outs, list hooks)

    bool CheckIfAssetReadyToBeDeleted(int dataType, const juce::String& internalName, DataListBaseItem* item,
                                      const juce::String& displayName) override;
    void AssetDeleted(int dataType, const juce::String& internalName) override;
    void ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName) override;
    void ChangeControlOutputType(const juce::String& controlOutputName) override;
    void OnDataListClear(DataListHandle* list) override;
    void OnDataListAdd(DataListHandle* list) override;
    void OnDataListDelete(DataListHandle* list) override;

    /** Deletes the item from the list of its kind, after asking unless force is set. Key sets, microphones,
        the fixed channels and the parts of I/O settings cannot be deleted this way. */
    void DeleteDataListItem(KDataListBaseItem::Ptr item, bool force);

    //==============================================================================
    // Services for the items

    bool GetSpeakerStationOption(int option) const override;
    juce::Array<DataList<KIOSettingsBack>*> GetIOSettingsBackLists() const override;
    KControlOutput::Ptr FindControlOutput(const juce::String& internalName) const override;
    DM_Channel* Find_DM_Channel(int channelType, const juce::String& internalName) override;
    DM_ProgramSource* Find_DM_ProgramSource(const juce::String& internalName) override;

    //==============================================================================
    // Adding and naming

    juce::String AddNewAsset(int dataType) override;
    juce::String FindNewAssetName(int dataType, const juce::String& base, bool useBar);
    /** What a new asset of the kind is named before its number: "Channel|", "PA " and so on. */
    static juce::String NewAssetNamePrefix(int dataType);
    bool AssetNameExists(int dataType, const juce::String& name);

    bool ContainsRole(int deviceType, const juce::String& name) const;
    bool ContainsIOSettingsFront(int deviceType, const juce::String& name) const;
    bool ContainsIOSettingsBack(int deviceType, const juce::String& name) const;

    juce::String AddNewRole(int deviceType);
    juce::String AddNewIOSettingsFront(int deviceType);
    juce::String AddNewIOSettingsBack(int deviceType);
    juce::String AddNewInterconnectPatch(int interconnectType);

    juce::String _FindNewDeviceRoleName(int deviceType) const;
    juce::String _FindNewDeviceIOSettingsFrontName(int deviceType) const;
    juce::String _FindNewDeviceIOSettingsBackName(int deviceType) const;
    juce::String FindNewInterconnectPatchName(int deviceType = 0) const;

    //==============================================================================
    // Duplicating

    /** A copy of the role under a new free name at the end of its list; references stay with the source. */
    juce::String DuplicateRole(KRole::Ptr role);

    /** A copy of the patch under a new free name at the end of the patch list. */
    juce::String DuplicateInterconnectionPatch(KInterconnectPatch::Ptr patch);

    //==============================================================================
    // Loading

    /** Reads a ".rlns" file into the document. False when the path was refused (the document is then a new
        empty system) or when the file is too large, unreadable, not JSON or has no object at its root (the
        document then stays exactly as it was and the file does not become its current file). */
    bool LoadFromJSONFile(const juce::File& file, bool takeNameFromFile);

    /** Reads the bytes of a ".rlns" file (as LoadFromJSONFile does once it has read them). False when they are
        not JSON or have no object at their root; the document then stays exactly as it was. The current
        file becomes none: the caller says which file the text came from. */
    bool LoadFromJSONText(const juce::MemoryBlock& bytes);

    /** Why the last load answered false; empty after a successful load. */
    const juce::String& GetLastLoadError() const noexcept { return m_LastLoadError; }

    /** Rebuilds every list of the document from its native model. */
    void DecodeNativeDataModel();

    /** Clears the keys whose fast-role-switch destination names no role of the device type's list. */
    void CleanupFastRoleSwitches(int deviceType);

    /** Repairs an asset's internal name made of characters outside the allowed set. */
    void _FixChannelNamesWithInvalidCharacters_Loop(int dataType, KDataListBaseItem* item);

    //==============================================================================
    // Building and saving

    /** Rebuilds the native model from the lists: derived multicast addresses, public-address SDPs, the time
        stamp and the document hash (new ones when force is set or when the document calls for them). */
    void BuildNativeDataModel(bool force);

    /** What the next BuildNativeDataModel writes into a public address. */
    struct PublicAddressStream
    {
        juce::String multicastAddress; ///< the address the build leaves in the item
        juce::String streamName;
        juce::String sdp;
    };

    /** The multicast address the next BuildNativeDataModel leaves in a partyline, public address, talk-to-many
        group or program source (its own text where the build derives none), computed without writing. The
        build assigns through the same plan, so the two cannot differ. */
    juce::String ComputeMulticastAddress(const KDataListBaseItem& item) const;
    /** The stream name and SDP text the next BuildNativeDataModel writes into the public address, computed
        without writing (the document stays unmodified). */
    PublicAddressStream ComputePublicAddressStream(const KPublicAddress& address) const;

    /** Builds the native model and replaces the block's content by its compact JSON text and one zero byte. */
    void SaveToJSONString(juce::MemoryBlock& block, bool force);

    /** Writes the document to the file through a temporary file in the same folder; true when written.
        The system takes the file's name (unless it differs only in letter case). The factory default is
        refused outside working mode 4. */
    bool SaveToJSONFile(const juce::File& file, bool force);

    /** Saves the document as its system name + ".rlns" in the library folder when it is modified, forced, or
        not there yet; the previous file of that name is kept as ".bak". True when the document is on disk. */
    bool SaveToJSONFileIfNeeded(bool force);

    /** Why the last save failed, for the user and the log; empty after a success, and when the user was told
        already (the factory default). */
    const juce::String& GetLastSaveError() const noexcept { return m_LastSaveError; }

    /** The pieces of the last failed save: the file or folder that could not be written, what failed, and the
        system's own reason (disk full, no permission...) when it gave one. Empty after a success. */
    struct SaveFailure
    {
        juce::File file;
        juce::String what;
        juce::String cause;
    };
    const SaveFailure& GetLastSaveFailure() const noexcept { return m_LastSaveFailure; }

    /** The last failed save as a message box shows it: the file on a line of its own, marked to be shown as
        written (QuestionAsker::AsWritten), then what failed and the system's reason. Empty after a success. */
    juce::String GetLastSaveFailureText() const;

    /** For the factory default: tells the user it is read only and asks for the save-as popup; true then. */
    bool InitiateSaveAsIfThisIsFactoryDefault();

    bool IsFactoryDefault() const;

    /** The file name (without folder and extension) under which a system of that name is kept: the name as it
        stands when it can be a file name (see GetFileNameProblem), else the shared legal form of it. Save-as
        takes only names of the first kind, so the two agree on one file for a system. */
    static juce::String GetLibraryFileNameForSystemName(const juce::String& systemName);

    /** The file of the library folder that SaveToJSONFileIfNeeded writes for this system now: the file it lives
        in when it has one there, else the file named after it (numbered past files of other systems). Always a
        direct child of the library folder; none when no library folder is set. */
    juce::File GetLibraryFileForSave() const;

    /** Why the name cannot be the name of a document file as it stands (a character or form that file systems
        refuse or read otherwise, or too long), for the user; empty when it can. */
    static juce::String GetFileNameProblem(const juce::String& systemName);

    /** The longest a document file's name may be in UTF-8 bytes, without its extension: the save's temporary
        file beside it adds a few more. */
    static constexpr int maxFileNameBytes = 200;

    /** The text of the last sanity check (load or build). */
    const juce::String& GetSanityCheckReport() const noexcept { return m_SanityCheckReport; }

    /** The native model as the last load or build left it. */
    const EDM_ExtendedRLNSystem& GetNativeModel() const noexcept { return m_NativeModel; }

    /** The device-defaults object of a device family, made with the built-in values on first use. */
    KDeviceDefaults::Ptr GetDeviceDefaults(int deviceType);

    /** Sets a speaker-station option and adds what the option needs. */
    void SetSpeakerStationOption(int option, bool on);

    void SetWallmountOption(int option, bool on);
    bool GetWallmountOption(int option) const;

    //==============================================================================
    // Device settings versus configuration

    /** What the check of one online device needs to know of it. The network model answers for its devices,
        reading each value under the lock that guards it. */
    class DeviceSettingsLookup
    {
    public:
        virtual ~DeviceSettingsLookup() = default;
        /** Reachable from the adapter it was discovered on; false also when there is no network model. */
        virtual bool IsAccessible() const = 0;
        /** The conformance hash the device announces. */
        virtual juce::uint32 GetConformanceHash() const = 0;
        /** False while the device has not answered its network settings; otherwise true, with `dhcp` set. */
        virtual bool GetNetworkSettings(bool& dhcp) const = 0;
        /** The first address the device announced. */
        virtual KIP GetAddress() const = 0;
        /** The device's firmware version word; 0 while unknown. */
        virtual juce::uint32 GetFirmwareVersion() const = 0;
        /** The newest firmware version the tool has for the device's type; 0 when none or no network model. */
        virtual juce::uint32 GetNewestCachedFirmwareVersion() const = 0;
    };

    /** Results of VerifySettingsVsConfiguration. */
    enum SettingsVsConfiguration
    {
        SVC_NoFinding = 0,
        SVC_NoDevice = 1,
        SVC_DeviceFixedConfigurationAutomatic = 2,
        SVC_DeviceDHCPConfigurationFixed = 3,
        SVC_AddressOutsideNetwork = 4,
        SVC_NotAccessible = 5,
        SVC_OtherConfiguration = 6,
        SVC_NewerFirmwareCached = 7
    };

    /** Whether a device agrees with this configuration: one SettingsVsConfiguration code. 1, 5 and 6 stand
        alone; a newer cached firmware (7) hides the addressing findings (2 to 4). Message thread. */
    int VerifySettingsVsConfiguration(const DeviceSettingsLookup* device) const;

    //==============================================================================
    // Drop-down lists

    KDropdownListItemCollection::Ptr GetDLProgramSources();
    KDropdownListItemCollection::Ptr GetDLKorvaneProgramSources(int startId);
    KDropdownListItemCollection::Ptr GetDLPublicAddresses(int startId);
    KDropdownListItemCollection::Ptr GetDLTTMGroups(int startId);
    KDropdownListItemCollection::Ptr GetDLPartylines(int startId);
    KDropdownListItemCollection::Ptr GetDLControlOutputs();
    KDropdownListItemCollection::Ptr GetDLDestinationChannels(int deviceType, bool channels, bool ttmGroups,
                                                              bool publicAddresses, bool controls, bool systemChannels,
                                                              bool withoutMicKill, bool roles);
    KDropdownListItemCollection::Ptr GetDLRoles(int deviceType);
    KDropdownListItemCollection::Ptr GetDLIOSettingsFront(int deviceType);
    KDropdownListItemCollection::Ptr GetDLKWLANUsers();

    /** What a wireless user reaches through the wireless roles that list it: the destinations of that data
        type (and, for program inputs, the roles' program sources), each once. */
    juce::StringArray FindDataForUser(int dataType, const juce::String& userName);

    //==============================================================================
    // Lists

    /** The list of a device type, or null (the speaker-station codes share one list of each kind). */
    DataList<KRole>* GetRoleList(int deviceType) const;
    DataList<KIOSettingsFront>* GetIOSettingsFrontList(int deviceType) const;
    DataList<KIOSettingsBack>* GetIOSettingsBackList(int deviceType) const;

    /** Each list once, in the document's order. */
    const juce::OwnedArray<DataList<KRole>>& GetRoleLists() const noexcept { return m_RoleLists; }
    const juce::OwnedArray<DataList<KIOSettingsFront>>& GetIOSettingsFrontLists() const noexcept
    {
        return m_FrontLists;
    }

    //==============================================================================
    // The document's values (pages edit them directly and then mark the document modified)

    juce::String m_SystemName;
    juce::uint32 m_DocumentVersion = DM_FandorRLNSystem::currentVersion;
    juce::int64 m_ModificationTime = 0; ///< milliseconds since 1970 of the loaded "modTim", 0 when none
    bool m_ManualIPForDevices = false;
    bool m_ManualIPForAssets = false;
    bool m_ExternalPTPMaster = false;
    int m_PTPDomain = 0;
    KIP m_NetworkAddress = _ZeroAddress(KIP::Kind_Plain);
    KIP m_NetworkMask = _ZeroAddress(KIP::Kind_Plain);
    KIP m_Gateway = _ZeroAddress(KIP::Kind_NullAllowed);
    KIP m_IPRangeStart = _ZeroAddress(KIP::Kind_NullAllowed);
    KIP m_IPRangeEnd = _ZeroAddress(KIP::Kind_NullAllowed);
    bool m_UsingBeltpacks = false;
    bool m_UsingWallmounts = false;
    bool m_UsingSpeakerStations = false;
    bool m_SpeakerStationOptions[NumSpeakerStationOptions] {};
    bool m_WallmountOptions[NumWallmountOptions] {};
    bool m_MessageRecording = false;

    DataList<KPartyline> m_Partylines { this };
    DataList<KProgramSource> m_ProgramSources { this };
    DataList<KPublicAddress> m_PublicAddresses { this };
    DataList<KControlOutput> m_ControlOutputs { this };
    DataList<KTTMGroup> m_TTMGroups { this };
    DataList<KDataListBaseItem> m_FixedChannels { this };

private:
    /** Empties every item list, the device defaults and the wireless users. */
    void _ClearAllItems();
    /** The address 0.0.0.0 of the given kind. */
    static KIP _ZeroAddress(int kind);
    juce::OwnedArray<DataList<KRole>> m_RoleLists;
    std::map<int, DataList<KRole>*> m_RoleMap;
    juce::OwnedArray<DataList<KIOSettingsFront>> m_FrontLists;
    std::map<int, DataList<KIOSettingsFront>*> m_FrontMap;
    juce::OwnedArray<DataList<KIOSettingsBack>> m_BackLists;
    std::map<int, DataList<KIOSettingsBack>*> m_BackMap;

public:
    DataList<KInterconnectPatch> m_InterconnectPatches { this };
    KKWLANConfig m_KWLANConfig { this };
    juce::ReferenceCountedArray<KDeviceDefaults> m_DeviceDefaults;
    DataList<KDeviceInstance> m_DeviceInstances { this };

    /** Set and cleared by the multi-instance manager: another tool instance holds control. */
    bool m_ControlledElsewhere = false;

private:
    //==============================================================================
    /** Guards the record counters that the native models of every document share: held while records are
        made or dropped (reading, resetting and building a model), not while a model is decoded. */
    static juce::CriticalSection& _GetNativeModelLock();
    /** The working mode of the monitor, or 0 (hard production) without one. */
    static int _GetWorkingMode();

    void _addRoleDataList(int deviceType);
    /** Every role, front and back I/O setting, list by list in that order. */
    void _ForEachDeviceSetting(const std::function<void(KDataListBaseItem*)>& function) const;
    void _addFrontIOSettingsDataList(int deviceType);
    void _addBackIOSettingsDataList(int deviceType);
    void _EnsureDefaultIOSettingsBackIsSet(int deviceType);
    void _EnsureDefaultIOSettingsFrontIsSet(int deviceType);
    void _EnsureDefaultRoleIsSet(int deviceType);
    void _ApplyDefaultRule();

    void _ResetNativeModel();
    bool _ReadFileText(const juce::File& file, juce::MemoryBlock& bytes);
    /** Repairs asset names with characters outside the allowed set in the records, before they become items. */
    void _RepairNativeAssetNames();
    void _DecodeChannels();
    void _DecodeProgramSources();
    /** True when a key of a decoded role switches to another role. */
    bool _DecodeRoles();
    void _DecodeIOSettings();
    void _DecodeInterconnects();
    void _DecodeDeviceDefaults();

    /** Which items the build gives a derived multicast address, and whether the build stamps the model. */
    struct _AssetAddressPlan
    {
        bool apply = false; ///< the build writes the addresses below
        bool stamp = false;
        std::map<const KDataListBaseItem*, juce::String> addresses;
    };
    _AssetAddressPlan _PlanAssetAddresses() const;
    /** The stream name and SDP of a public address holding that multicast address text. */
    PublicAddressStream _MakePublicAddressStream(const KPublicAddress& address,
                                                 const juce::String& multicastAddress) const;
    bool _DeriveAssetAddresses();
    void _BuildChannels();
    void _BuildProgramSources();
    void _BuildInterconnects();
    juce::uint32 _ComputeDocumentHash();
    bool _WriteDocumentFile(juce::File file, bool force, bool keepBackup, bool takeNameFromFile);
    void _SetSaveFailure(const juce::File& file, const juce::String& what, const juce::String& cause);

    void _DeleteItemWithDefault(DataListHandle* list, KDataListItemWithDefault* item, bool force);

    //==============================================================================
    EDM_ExtendedRLNSystem m_NativeModel;
    std::unique_ptr<DocumentJSONMemory> m_JSONMemory; // reused by every load and save of this document
    juce::String m_SanityCheckReport;
    juce::String m_LastSaveError;
    SaveFailure m_LastSaveFailure;
    juce::String m_LastLoadError;
    bool m_NativeModelUpToDate = false;
    bool m_NetworkSettingsModified = false;
    bool m_Modified = false;
    juce::File m_CurrentFile;
    bool m_Decoding = false;

    std::unique_ptr<ThrottledLambaCaller> m_LoadOrNewNotifier;
    std::unique_ptr<ThrottledLambaCaller> m_ChangeNotifier;

    JUCE_DECLARE_NON_COPYABLE(SystemFile)
};
