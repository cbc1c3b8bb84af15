#pragma once

#include "model/config/KDataListBaseItem.h"
#include "model/config/KDataTypes.h"

/**
    Stands for a role in the destination drop-down lists of keys: a key with this destination switches
    the device to the role of that name. Made while a list is built; it lives as long as an entry holds it.
*/
class KFastRoleSwitch : public KDataListBaseItem
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KFastRoleSwitch>;

    KFastRoleSwitch(KConfigDocument* document, const juce::String& roleName)
        : KDataListBaseItem(document, DT_FastRoleSwitch, roleName)
    {
    }

    void FindUsage(int, const juce::String&, juce::StringArray&) override {}
    void AssetDeleted(int, const juce::String&) override {}

    /** Follows any item whose old name is this entry's name, taking over that item's data type. */
    void ChangeInternalName(int dataType, const juce::String& oldName, const juce::String& newName) override;

    juce::uint32 GetHash() override;
    bool CompareDLBICustomContent(KDataListBaseItem* other) override;
};
