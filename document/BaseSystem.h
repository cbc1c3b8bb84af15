#pragma once

#include <juce_core/juce_core.h>

/** What configuration items call back on the open configuration document (implemented by SystemFile).
    Message thread only. */
class BaseSystem
{
public:
    virtual ~BaseSystem() = default;

    /** Every item of every data list replaces its references to the item of that type whose name changed. */
    virtual void ChangeInternalName(int itemType, const juce::String& oldName, const juce::String& newName) = 0;

    /** Marks the document modified (unless it is read-only); true also announces the change. */
    virtual void SetModifiedFlag(bool notify) = 0;
};
