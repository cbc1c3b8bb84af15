#pragma once

#include <juce_core/juce_core.h>

class DataListBaseItem;
class DataListHandle;

/** What configuration items and their lists call back on the open configuration document (implemented by
    SystemFile). A document is reference-counted: pages, popups, pending bus messages and caches hold it.
    Message thread only (or the one thread that loads a document).

    The operations beyond the two that every item needs have neutral defaults, so that a small document
    made for a test of the items implements only what it records. */
class BaseSystem : public juce::ReferenceCountedObject
{
public:
    ~BaseSystem() override = default;

    /** Marks the network settings modified and announces the change. */
    virtual void SetNetworkSettingsModifiedFlag() {}

    /** Marks the document modified (unless it is being torn down); true also announces the change. */
    virtual void SetModifiedFlag(bool notify) = 0;

    /** Asks whether the asset may be deleted; true when it may. Without a document to ask, nothing goes. */
    virtual bool CheckIfAssetReadyToBeDeleted(int itemType, const juce::String& internalName, DataListBaseItem* item,
                                              const juce::String& displayName)
    {
        juce::ignoreUnused(itemType, internalName, item, displayName);
        return false;
    }

    /** An asset left its list: every item drops its references to it. */
    virtual void AssetDeleted(int itemType, const juce::String& internalName)
    {
        juce::ignoreUnused(itemType, internalName);
    }

    /** Every item of every data list replaces its references to the item of that type whose name changed. */
    virtual void ChangeInternalName(int itemType, const juce::String& oldName, const juce::String& newName) = 0;

    /** A control output changed its type: the keys that use it follow. */
    virtual void ChangeControlOutputType(const juce::String& controlOutputName)
    {
        juce::ignoreUnused(controlOutputName);
    }

    /** The list hooks: a list was cleared, received an item, or lost one. */
    virtual void OnDataListClear(DataListHandle* list) { juce::ignoreUnused(list); }
    virtual void OnDataListAdd(DataListHandle* list) { juce::ignoreUnused(list); }
    virtual void OnDataListDelete(DataListHandle* list) { juce::ignoreUnused(list); }
};
