#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What StretchableRow and StretchableColumn share: a split layout with a draggable 10-pixel bar between
    neighbours, whose split positions, and those of the layouts of the other direction nested in it, are
    saved to and restored from XML. The components stay owned by the caller. Message thread only. */
class StretchableLayout : public juce::Component
{
public:
    ~StretchableLayout() override;

    /** An element named after this layout's direction, with one entry per layout item (bars included)
        holding its "pos". */
    std::unique_ptr<juce::XmlElement> GetGridSettings() const;

    /** Moves the splits to the positions of an element written by GetGridSettings; null does nothing.
        The positions take effect at the next layout. */
    void RestoreGridSettings(const juce::XmlElement* element);

    void resized() override;

protected:
    /** vertical: the items go from top to bottom (a column), else from left to right (a row). */
    explicit StretchableLayout(bool vertical);

    void _AddItem(juce::Component* component, double minimum, double maximum, double preferred);

private:
    /** A layout of the other direction held as an item: only those nest. */
    StretchableLayout* _NestedAt(int item) const;
    void _SetItemPosition(int item, int position);
    void _LayOut(juce::Rectangle<int> area);

    const bool m_Vertical;
    juce::StretchableLayoutManager m_Layout;
    juce::OwnedArray<juce::StretchableLayoutResizerBar> m_ResizerBars;
    juce::Array<juce::Component*> m_LayoutItems; // component, bar, component, …; the index is the layout item
    /** Positions restored before the first layout with a size: the layout manager cannot place them yet. */
    juce::Array<std::pair<int, int>> m_PendingPositions;
    bool m_HasBeenLaidOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StretchableLayout)
};
