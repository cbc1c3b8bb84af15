#pragma once

#include "model/config/KDataListBaseItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The contract of every editor that a page's editor frame hosts below its item list: the frame hands it the
    selected item, sizes itself after it and asks it before the user leaves it. Message thread. */
class PanelEditorBase : public juce::Component
{
public:
    ~PanelEditorBase() override = default;

    /** Loads the item (an item of another kind counts as none); with none the editor drops its item. */
    virtual void Set(KDataListBaseItem::Ptr item) = 0;

    /** The height the editor needs at that width; the frame adds its title bar. */
    virtual int GetExpectedHeight(int width) = 0;

    /** False while the editor holds a value that must be fixed first; `reason` then says what, each line
        starting with "- ". */
    virtual bool CanBeDeactivated(juce::String& reason) = 0;
};
