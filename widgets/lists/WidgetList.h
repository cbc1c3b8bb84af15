#pragma once

#include "widgets/lists/Widget.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Stacks widgets vertically in a scrolling viewport and keeps exactly one selected after a click. Widgets
    added are owned by the list and appear after an asynchronous update. Message thread. */
class WidgetList : public juce::Component, public juce::AsyncUpdater
{
public:
    WidgetList();
    ~WidgetList() override;

    virtual void AddWidget(Widget* widget);
    /** Deletes every widget at once. */
    void RemoveAllWidgets();
    void handleAsyncUpdate() override;
    void resized() override;

    const juce::OwnedArray<Widget>& GetWidgets() const { return m_Widgets; }
    juce::Component& GetContent() { return m_Content; }
    juce::Viewport& GetViewport() { return m_Viewport; }

private:
    juce::Component m_Content;
    juce::Viewport m_Viewport;
    juce::OwnedArray<Widget> m_Widgets;

    JUCE_DECLARE_NON_COPYABLE(WidgetList)
};
