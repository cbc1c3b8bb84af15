#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A split layout that places its components from left to right with a draggable 10-pixel bar between
    neighbours. Nests with StretchableColumn; the split positions of the row and of the layouts nested in it
    are saved to and restored from XML. The components stay owned by the caller. Message thread only. */
class StretchableRow : public juce::Component
{
public:
    StretchableRow();
    ~StretchableRow() override;

    /** Appends a component (null keeps an empty slot). Sizes as in juce::StretchableLayoutManager: positive
        pixels, negative proportions. The maximum is always 90 % of the row; the last argument is not used. */
    void AddComponent(juce::Component* component, double minimum, double preferred, double unused);

    /** A "row" element with one "col" entry per layout item (bars included) holding its "pos". */
    std::unique_ptr<juce::XmlElement> GetGridSettings() const;

    /** Moves the splits to the positions of an element written by GetGridSettings; null does nothing.
        The positions take effect at the next layout. */
    void RestoreGridSettings(const juce::XmlElement* element);

    void resized() override;

private:
    void _SetItemPosition(int item, int position);
    void _LayOut(juce::Rectangle<int> area);

    juce::StretchableLayoutManager m_Layout;
    juce::OwnedArray<juce::StretchableLayoutResizerBar> m_ResizerBars;
    juce::Array<juce::Component*> m_LayoutItems; // component, bar, component, …; the index is the layout item
    /** Positions restored before the first layout with a size: the layout manager cannot place them yet. */
    juce::Array<std::pair<int, int>> m_PendingPositions;
    bool m_HasBeenLaidOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StretchableRow)
};
