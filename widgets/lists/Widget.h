#pragma once

#include "widgets/buttons/KTitleBar.h"
#include "widgets/base/ShadowedComponent.h"

class WidgetList;

/** A titled, selectable panel: a title bar 24 pixels high above a content area that the subclass lays out
    in OnResized. Inside a WidgetList exactly one widget is selected after a click. Message thread. */
class Widget : public ShadowedComponent
{
public:
    Widget(const juce::String& title, int helpId);
    ~Widget() override;

    virtual void TrigRecalcLayout();
    virtual void OnResized(juce::Rectangle<int> contentArea) = 0;
    virtual void OnSelectionChanged();
    /** The content height in units of 35 pixels inside a WidgetList. */
    virtual int GetWidgetListItemLineCount();

    /** Selects this widget in its list (nothing when it already is). */
    void Select();

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    bool IsSelected() const { return m_Selected; }
    KTitleBar& GetTitleBar() { return m_TitleBar; }
    juce::Rectangle<int> GetContentArea() const { return m_ContentArea; }

private:
    friend class WidgetList;

    void _SelectInList(bool skipWhenSelected);
    void _SetSelected(bool selected);
    void _UpdateTitleBarColours();

    WidgetList* m_List = nullptr;
    KTitleBar m_TitleBar;
    bool m_Selected = false;
    juce::Rectangle<int> m_ContentArea;

    JUCE_DECLARE_NON_COPYABLE(Widget)
};
