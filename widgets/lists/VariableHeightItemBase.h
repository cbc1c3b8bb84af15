#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VariableHeightItemListBox;

/** A row of a VariableHeightItemListBox: it says how tall it wants to be for a width. */
class VariableHeightItemBase : public juce::Component
{
public:
    virtual int GetExpectedHeight(int width) = 0;

    /** The list box that adopted the row (null before). */
    VariableHeightItemListBox* m_Owner = nullptr;
};
