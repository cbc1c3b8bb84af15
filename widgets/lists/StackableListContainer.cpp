/*
 * Stacks lists from top to bottom in a scrolling viewport. Adding or removing lists only changes
 * the array and the child components; positions are computed in OnResized, which asks each list
 * for its height. A layout therefore has to follow any change to the set of lists.
 */
#include "widgets/lists/StackableListContainer.h"

namespace
{
constexpr int kGap = 7;
constexpr int kBottomMargin = 10;
const juce::Colour kBackground(0xff1d2325);
} // namespace

StackableListContainer::StackableListContainer(const juce::String& title, int helpId) : Widget(title, helpId)
{
    setName("StackableListContainer");
    // False keeps the viewport from deleting the content, which is a member here.
    m_Viewport.setViewedComponent(&m_Content, false);
    addAndMakeVisible(m_Viewport);
}

StackableListContainer::~StackableListContainer()
{
    // The lists belong to their owner: they only leave the content.
    for (auto* list : m_Lists)
        if (list != nullptr)
            m_Content.removeChildComponent(list);
    m_Lists.clear();
    m_Viewport.setViewedComponent(nullptr, false);
}

void StackableListContainer::AddList(StackableList* list)
{
    m_Lists.add(list);
    if (list != nullptr)
        m_Content.addAndMakeVisible(list);
}

void StackableListContainer::RemoveAllLists()
{
    for (auto* list : m_Lists)
        if (list != nullptr)
            m_Content.removeChildComponent(list);
    m_Lists.clear();
}

void StackableListContainer::OnResized(juce::Rectangle<int> area)
{
    const int top = juce::jmin(kGap, area.getHeight());
    m_Viewport.setBounds(area.getX(), area.getY() + top, area.getWidth(), area.getHeight() - top);

    int parity = 0;
    int y = 0;
    for (auto* list : m_Lists)
    {
        // Skipped lists take no space and do not advance the colour alternation.
        if (list == nullptr || ! list->isVisible())
            continue;
        KTitleBar& bar = list->m_TitleBar;
        bar.m_BackgroundColourIndex = (juce::uint8) parity;
        // Opaque only when the chosen colour has full alpha, since an opaque component must cover
        // everything behind it.
        bar.setOpaque(bar.findColour(bar.m_BackgroundColourIds[parity]).getAlpha() == 255);
        const int height = list->GetExpectedHeight();
        list->setBounds(0, y, m_Viewport.getMaximumVisibleWidth(), height);
        // setBounds calls resized only when the size changes; this call lays out the list even at
        // an unchanged size.
        list->resized();
        parity ^= 1;
        y += height + kGap;
    }
    // Keeps the content's position, and with it the scroll offset. Lists of 100 and 60 pixels sit
    // at y 0 and 107, and the content becomes 174 + 10 = 184 high.
    m_Content.setBounds(m_Content.getX(), m_Content.getY(), m_Viewport.getMaximumVisibleWidth(), y + kBottomMargin);
    repaint();
}

void StackableListContainer::paint(juce::Graphics& g)
{
    g.fillAll(kBackground);
}
