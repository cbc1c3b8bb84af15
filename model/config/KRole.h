#pragma once

#include <memory>

#include "model/config/KDataListItemWithDefault.h"
#include "model/config/KKeySet.h"
#include "model/native/DM_KWLANConfig.h"

class DM_Role;

/**
    A role: what a device of one device type becomes when it takes the role. It holds the key sets of
    its device type, the front-panel, menu and display settings, a program source and, for the wireless
    client, the users that may log in with it. Lives in the document's role list of its device type.
    Message thread only.
*/
class KRole : public KDataListItemWithDefault
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KRole>;

    KRole(KConfigDocument* document, int deviceType, const juce::String& internalName);

    /** The role data type of a device type (24 for a device type without roles). */
    static int GetDataTypeForDeviceType(int deviceType) noexcept;

    /** Replaces the key sets by fresh ones of the device type and forgets the wireless users. */
    void _PrepareData(KConfigDocument* document);

    void FindUsage(int dataType, const juce::String& internalName, juce::StringArray& usages) override;
    void AssetDeleted(int dataType, const juce::String& internalName) override;
    void ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName) override;
    void ChangeControlOutputType(const juce::String& controlOutputName) override;
    juce::uint32 GetHash() override;
    bool CompareDLBICustomContent(KDataListBaseItem* other) override;

    /** Clears all the bits when any of them is set, else sets them all. */
    void ToggleMenuAccess(int bits);

    void SetProgramSource(const juce::String& internalName);
    void SetKWLANUsers(const juce::StringArray& users);
    void AddKWLANUser(const juce::String& userName);

    /** The first key set of that kind, or null. */
    KKeySet::Ptr GetKeyset(int kind) const;

    /** The same, borrowed from the role without a reference: for converting the keys on the spot, as every
        load and save does for every role. */
    KKeySet* FindKeySet(int kind) const noexcept;

    /** Disables the destinations that a key of this role already uses; a fast role switch to the role
        itself is never offered, one to another role always is. Descends into the children.
        Entry is the drop-down entry class (fields configItem, enabled, children). */
    template <class Entry>
    void DisableUsedDLDestinationChannels(const juce::ReferenceCountedArray<Entry>* items) const
    {
        if (items == nullptr)
            return;
        for (auto* entry : *items)
        {
            if (entry == nullptr)
                continue;
            if (const auto* item = entry->configItem.get())
            {
                entry->enabled = ! _IsDestinationUsed(item->GetItemType(), item->GetInternalName());
                if (item->GetItemType() == DT_FastRoleSwitch)
                    entry->enabled = item->GetInternalName() != m_InternalName;
            }
            DisableUsedDLDestinationChannels(&entry->children);
        }
    }

    /** The native role record, or null for a device type without one. Every key first takes the role's
        priority. A program source that the native model lacks is reported in an error box. */
    std::unique_ptr<DM_Role> Create_DM_Role(KConfigDocument* document, const DM_KWLANUserList& users,
                                            bool messageRecording);

    int GetDeviceType() const noexcept { return m_DeviceType; }

    int m_DeviceType;
    int m_LockFrontPanelMode = 0; ///< 0 none, 1 "dl", 2 "hft", 3 "ct"
    int m_LockFrontPanelPin = -1;
    int m_MenuAccess = 1933;     ///< DM_MenuAccessBits mask
    int m_DisplayBrightness = 2; ///< 0 dark, 1 medium, 2 bright
    bool m_DarkScreenSaver = false;
    juce::String m_ProgramSource; ///< internal name, empty for none
    int m_IFBDim = -12;
    int m_RolePriority = 1;         ///< 0 low, 1 normal, 2 high
    bool m_DisableMicKill = false;  ///< speaker stations
    juce::StringArray m_KWLANUsers; ///< wireless users allowed to take the role
    juce::ReferenceCountedArray<KKeySet> m_KeySets;

private:
    bool _IsDestinationUsed(int dataType, const juce::String& internalName) const;
};
