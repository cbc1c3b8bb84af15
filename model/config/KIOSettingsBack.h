#pragma once

#include <memory>

#include "model/config/KAnalogInput.h"
#include "model/config/KAnalogOutput.h"
#include "model/config/KDataListItemWithDefault.h"
#include "model/config/KDataTypes.h"
#include "model/config/KGPI.h"
#include "model/config/KGPO.h"
#include "model/config/KInterface.h"

class DM_IOSetting;

/**
    A back I/O setting: how the rear-panel connectors of one device kind are used (analog inputs and
    outputs, general-purpose inputs and outputs, audio interfaces). It owns its parts, which refer to
    other assets by internal name. Lives in the document's back I/O settings list of its device type.
    Message thread only.
*/
class KIOSettingsBack : public KDataListItemWithDefault
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KIOSettingsBack>;

    KIOSettingsBack(KConfigDocument* document, int deviceType, const juce::String& internalName);

    /** Back I/O data type of a device type: speaker station 14, desktop / wall-mount 13, else 24. */
    static int GetDataTypeForDeviceType(int deviceType) noexcept;

    /** Replaces every part by a fresh one of the device type's set. */
    void _PrepareData(KConfigDocument* document);

    void FindUsage(int dataType, const juce::String& internalName, juce::StringArray& usages) override;
    void AssetDeleted(int dataType, const juce::String& internalName) override;
    void ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName) override;
    juce::uint32 GetHash() override;
    bool CompareDLBICustomContent(KDataListBaseItem* other) override;

    /** In a GPI's target list, disables what a GPI of this setting with that function already uses: the
        control outputs and partylines by name, the keys (entries without item) by id. Entry is the drop-down entry class (fields id, configItem, enabled, children). */
    template <class Entry>
    void DisableItemsUsedForFunction_GPI(int function, const juce::ReferenceCountedArray<Entry>* items) const
    {
        if (items == nullptr)
            return;
        for (auto* entry : *items)
        {
            if (entry == nullptr)
                continue;
            if (const auto* item = entry->configItem.get())
                entry->enabled = ! _IsUsedByGPI(function, item->GetItemType(), item->GetInternalName(), entry->id);
            else if (KGPI::UsesButtonIndex(function) && entry->id > 0)
                // A key is an entry of its own, found by its id (button index + 1).
                entry->enabled = ! _IsUsedByGPI(function, DT_None, {}, entry->id);
            DisableItemsUsedForFunction_GPI(function, &entry->children);
        }
    }

    /** In a GPO's control-output list, disables the control outputs that a GPO already drives from. */
    template <class Entry>
    void DisableControlsUsedFor_GPO(const juce::ReferenceCountedArray<Entry>* items) const
    {
        if (items == nullptr)
            return;
        for (auto* entry : *items)
        {
            if (entry == nullptr)
                continue;
            if (const auto* item = entry->configItem.get())
                entry->enabled = ! _IsControlUsedByGPO(item->GetItemType(), item->GetInternalName());
            DisableControlsUsedFor_GPO(&entry->children);
        }
    }

    /** The native back I/O record, or null for a device type without one. The functions are enabled by
        the document's speaker-station options. Assets the native model lacks are reported or dropped. */
    std::unique_ptr<DM_IOSetting> Create_DM_IOSetting(KConfigDocument* document);

    /** The whole setting as XML, for duplicating it. */
    std::unique_ptr<juce::XmlElement> SaveToXml(const juce::String& tagName) const;

    int GetDeviceType() const noexcept { return m_DeviceType; }

    /** Label of an analog output in the usage lines. */
    static const char* const analogOutputLabel;

    const int m_DeviceType;
    juce::ReferenceCountedArray<KAnalogInput> m_AnalogInputs;
    juce::ReferenceCountedArray<KAnalogOutput> m_AnalogOutputs;
    juce::ReferenceCountedArray<KGPI> m_GPIs;
    juce::ReferenceCountedArray<KGPO> m_GPOs;
    juce::ReferenceCountedArray<KInterface> m_Interfaces;

private:
    bool _IsUsedByGPI(int function, int itemType, const juce::String& itemName, int entryId) const;
    bool _IsControlUsedByGPO(int itemType, const juce::String& itemName) const;
};
