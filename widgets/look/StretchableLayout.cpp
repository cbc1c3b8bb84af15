/*
 * Lays out components in one direction with a bar between neighbours, and turns the split
 * positions into an XML tree and back. _AddItem fills m_LayoutItems and m_Layout in step, so one
 * index serves both. Restored positions pass through _SetItemPosition, which holds them back until
 * resized() has laid out once with a usable size. Saving, restoring and laying out again reach
 * nested layouts by recursion through _NestedAt.
 */
#include "widgets/look/StretchableLayout.h"

namespace
{
constexpr double kBarSize = 10.0;
constexpr int kInset = 4;
const char* const kRowTag = "row";
const char* const kColumnTag = "col";
const char* const kPositionAttribute = "pos";
} // namespace

StretchableLayout::StretchableLayout(bool vertical) : m_Vertical(vertical) {}

StretchableLayout::~StretchableLayout() = default;

void StretchableLayout::_AddItem(juce::Component* component, double minimum, double maximum, double preferred)
{
    // A bar goes in before each item but the first, so components have even indices and bars odd
    // ones: three components give items 0 to 4, with bars at 1 and 3.
    if (! m_LayoutItems.isEmpty())
    {
        const int barIndex = m_LayoutItems.size();
        auto* bar = m_ResizerBars.add(new juce::StretchableLayoutResizerBar(&m_Layout, barIndex, ! m_Vertical));
        m_Layout.setItemLayout(barIndex, kBarSize, kBarSize, kBarSize);
        m_LayoutItems.add(bar);
        addAndMakeVisible(bar);
    }

    // A null component still gets its sizes and its index, so the items after it keep their
    // numbering.
    m_Layout.setItemLayout(m_LayoutItems.size(), minimum, maximum, preferred);
    m_LayoutItems.add(component);
    if (component != nullptr)
        addAndMakeVisible(component);
}

StretchableLayout* StretchableLayout::_NestedAt(int item) const
{
    // An index past the end reads as null, as an empty slot does, so an element with more entries
    // than this layout has items is harmless here.
    auto* nested = dynamic_cast<StretchableLayout*>(m_LayoutItems[item]);
    return nested != nullptr && nested->m_Vertical != m_Vertical ? nested : nullptr;
}

std::unique_ptr<juce::XmlElement> StretchableLayout::GetGridSettings() const
{
    auto element = std::make_unique<juce::XmlElement>(m_Vertical ? kColumnTag : kRowTag);
    for (int i = 0; i < m_LayoutItems.size(); ++i)
    {
        auto* entry = element->createNewChildElement(m_Vertical ? kRowTag : kColumnTag);
        entry->setAttribute(kPositionAttribute, m_Layout.getItemCurrentPosition(i));
        if (auto* nested = _NestedAt(i))
            entry->addChildElement(nested->GetGridSettings().release());
    }
    return element;
}

void StretchableLayout::RestoreGridSettings(const juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    // Every child counts for the item index, whatever its tag.
    int i = 0;
    for (auto* child : element->getChildIterator())
    {
        const int item = i++;
        if (! child->hasTagName(m_Vertical ? kRowTag : kColumnTag))
            continue;

        if (child->hasAttribute(kPositionAttribute))
        {
            // Text that is not a number reads as 0 and is applied as such; only negative positions
            // are skipped.
            const int position = child->getStringAttribute(kPositionAttribute).getIntValue();
            if (position >= 0)
                _SetItemPosition(item, position);
        }

        if (auto* nested = child->getFirstChildElement())
            if (auto* layout = _NestedAt(item))
                layout->RestoreGridSettings(nested);
    }
}

void StretchableLayout::_SetItemPosition(int item, int position)
{
    // Before the first layout the manager has no total size, and moving an item then would turn the
    // proportional preferred sizes into divisions by zero.
    if (! m_HasBeenLaidOut)
        m_PendingPositions.add({ item, position });
    else
        m_Layout.setItemPosition(item, position);
}

void StretchableLayout::resized()
{
    const auto area = getLocalBounds().reduced(kInset);
    // Without room nothing is laid out and the pending positions stay stored for a later call.
    if (m_LayoutItems.isEmpty() || (m_Vertical ? area.getHeight() : area.getWidth()) <= 0)
        return;

    juce::Array<juce::Rectangle<int>> boundsBefore;
    for (auto* item : m_LayoutItems)
        boundsBefore.add(item != nullptr ? item->getBounds() : juce::Rectangle<int>());

    // The first pass gives the manager its total size, the pending positions are then applied in
    // the order they were restored, and the second pass moves the components to them.
    _LayOut(area);
    if (! m_HasBeenLaidOut)
    {
        m_HasBeenLaidOut = true;
        for (const auto& [item, position] : m_PendingPositions)
            m_Layout.setItemPosition(item, position);
        m_PendingPositions.clear();
        _LayOut(area);
    }

    // setBounds does not tell a nested layout that keeps its size; it lays out again anyway, so that splits
    // restored into it show.
    for (int i = 0; i < m_LayoutItems.size(); ++i)
        if (auto* nested = _NestedAt(i))
            if (nested->getBounds() == boundsBefore.getUnchecked(i))
                nested->resized();
}

void StretchableLayout::_LayOut(juce::Rectangle<int> area)
{
    m_Layout.layOutComponents(m_LayoutItems.getRawDataPointer(), m_LayoutItems.size(), area.getX(), area.getY(),
                              area.getWidth(), area.getHeight(), m_Vertical, true);
}
