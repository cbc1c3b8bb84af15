#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a MultiColumnList shows: the item count, and for each item either its painting or a component,
    with its group id; it also consents to selection changes. Message thread. */
class MultiColumnListBoxModel
{
public:
    virtual ~MultiColumnListBoxModel() = default;

    virtual int getListBoxItemCount() = 0;

    /** Paints the item into (0, 0, width, height); column and row are its place in the grid. */
    virtual void paintListBoxItem(int index, juce::Graphics& g, int width, int height, int column, int row,
                                  bool selected) = 0;

    /** The component showing the item (existing is the one returned last time), or null for a painted item;
        writes the item's group id. */
    virtual juce::Component* refreshListBoxItemComponent(int index, bool selected, juce::Component* existing,
                                                         int& groupId)
    {
        juce::ignoreUnused(index, selected, existing, groupId);
        return nullptr;
    }

    /** Asked before the selection changes (index -1: nothing selected); false refuses the change. */
    virtual bool notifyListBoxSelectionChanged(int index, bool doubleClick)
    {
        juce::ignoreUnused(index, doubleClick);
        return true;
    }
};
