#pragma once

#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KDrawable.h"
#include "foundation/KDropdownListItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A compact two-column check list of flat items (children are ignored): each cell a two-state box and the
    item's display name, any number ticked, a click toggles one item and is reported at once. The list
    keeps the indexes of the ticked items, each once, in the order they were ticked. Message thread. */
class MultiColumnFlatList : public juce::Component, public EditionCallbackSource, public juce::ScrollBar::Listener
{
public:
    MultiColumnFlatList(EditionCallback* callback, EditionCallbackSource* source, int helpId);
    ~MultiColumnFlatList() override;

    /** Shows new items and clears the selection. */
    void Update(KDropdownListItemCollection::Ptr items);

    /** Ticks exactly the items of these internal names (nothing without items). */
    void SetInternalNames(const juce::StringArray& names);

    int GetNumItems() const { return m_Items != nullptr ? m_Items->size() : 0; }
    int GetFirstVisibleIndex() const { return m_FirstVisibleIndex; }
    juce::ScrollBar& GetScrollBar() { return m_ScrollBar; }
    bool HasItems() const { return m_Items != nullptr; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;

    juce::Array<int> m_SelectedIndexes;
    int m_BackgroundColourId;

private:
    struct BoxPicture
    {
        std::unique_ptr<KDrawable> drawable;
        juce::AffineTransform fit;
    };

    void _PaintItem(int index, juce::Graphics& g, int x, int y, int cellWidth, int alternation);
    int _CellAreaWidth() const;

    EditionCallbackCaller m_Caller;
    KDropdownListItemCollection::Ptr m_Items;
    int m_FirstVisibleIndex = -1;
    juce::ScrollBar m_ScrollBar { true };
    BoxPicture m_EmptyBox, m_TickedBox;
    std::unique_ptr<HelpHandler> m_HelpHandler;

    JUCE_DECLARE_NON_COPYABLE(MultiColumnFlatList)
};
