/*
 * Takes ownership of widgets at once but makes them children of the content later, in
 * handleAsyncUpdate, so several AddWidget calls in a row share one rebuild and layout. The order
 * of adding is the order on screen.
 */
#include "widgets/lists/WidgetList.h"

namespace
{
constexpr int kLineHeight = 35;
constexpr int kWidgetListTitleHeight = 24;
constexpr int kWidgetListGap = 7;
} // namespace

WidgetList::WidgetList()
{
    m_Viewport.setViewedComponent(&m_Content, false);
    addAndMakeVisible(m_Viewport);
}

WidgetList::~WidgetList()
{
    // A queued update must not outlive the list.
    cancelPendingUpdate();
    m_Widgets.clear();
    m_Viewport.setViewedComponent(nullptr, false);
}

void WidgetList::AddWidget(Widget* widget)
{
    if (widget == nullptr)
        return;
    m_Widgets.add(widget);
    widget->m_List = this;
    triggerAsyncUpdate();
}

void WidgetList::RemoveAllWidgets()
{
    m_Content.removeAllChildren();
    m_Widgets.clear();
}

void WidgetList::handleAsyncUpdate()
{
    for (int i = m_Content.getNumChildComponents(); --i >= 0;)
        m_Content.removeChildComponent(i);
    for (auto* widget : m_Widgets)
        m_Content.addAndMakeVisible(widget);
    resized();
}

void WidgetList::resized()
{
    m_Viewport.setBounds(getLocalBounds());
    const int w = m_Viewport.getMaximumVisibleWidth();
    int y = 0;
    for (auto* widget : m_Widgets)
    {
        if (! widget->isVisible())
            continue;
        const int h = kLineHeight * widget->GetWidgetListItemLineCount();
        widget->setBounds(0, y, w, h + kWidgetListTitleHeight);
        // setBounds skips resized when the size is unchanged, yet the content may need a new
        // layout.
        widget->resized();
        // A one-line widget takes 35 + 24 = 59 pixels, so the next one starts at 66.
        y += h + kWidgetListTitleHeight + kWidgetListGap;
    }
    m_Content.setSize(w, y);
}
