/*
 * Draws a selectable panel whose title bar colours and content background follow m_Selected. A
 * click or Select goes through _SelectInList, which updates the flag of each widget in the list
 * and then has the list lay itself out again. resized computes the content area, hands it to the
 * subclass and keeps it for paint.
 */
#include "widgets/lists/Widget.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/lists/WidgetList.h"

namespace
{
constexpr int kTitleHeight = 24;
} // namespace

Widget::Widget(const juce::String& title, int helpId) : ShadowedComponent(true, juce::String()), m_TitleBar(helpId)
{
    m_TitleBar.m_Title = title;
    setOpaque(true);
    addAndMakeVisible(m_TitleBar);
    OnSelectionChanged();
    _UpdateTitleBarColours();
}

Widget::~Widget() = default;

void Widget::TrigRecalcLayout()
{
    resized();
}

void Widget::OnSelectionChanged() {}

int Widget::GetWidgetListItemLineCount()
{
    return 1;
}

void Widget::_UpdateTitleBarColours()
{
    if (m_Selected)
    {
        m_TitleBar.m_TextColourIds[0] = m_TitleBar.m_TextColourIds[1] = CPID_SelectedWidgetTitle_Fg;
        m_TitleBar.m_BackgroundColourIds[0] = m_TitleBar.m_BackgroundColourIds[1] = CPID_SelectedWidgetTitle_Bkg;
    }
    else
    {
        m_TitleBar.m_TextColourIds[0] = m_TitleBar.m_TextColourIds[1] = CPID_WidgetTitle_Fg;
        m_TitleBar.m_BackgroundColourIds[0] = CPID_WidgetTitle_Bkg;
        m_TitleBar.m_BackgroundColourIds[1] = CPID_WidgetTitle_AltBkg;
    }
    const int background = m_TitleBar.m_BackgroundColourIds[m_TitleBar.m_BackgroundColourIndex & 1];
    // A translucent title background must not claim to be opaque, or what lies behind it would go
    // unpainted.
    m_TitleBar.setOpaque(m_TitleBar.findColour(background).getAlpha() == 255);
    m_TitleBar.repaint();
}

void Widget::_SetSelected(bool selected)
{
    if (m_Selected == selected)
        return;
    m_Selected = selected;
    OnSelectionChanged();
    _UpdateTitleBarColours();
    repaint();
}

void Widget::_SelectInList(bool skipWhenSelected)
{
    if (m_List == nullptr || (skipWhenSelected && m_Selected))
        return;
    for (auto* widget : m_List->GetWidgets())
        widget->_SetSelected(widget == this);
    // Line counts come from a virtual method that may depend on the selection, so the positions
    // are computed afresh.
    m_List->resized();
}

void Widget::Select()
{
    _SelectInList(true);
}

void Widget::mouseDown(const juce::MouseEvent&)
{
    _SelectInList(false);
}

void Widget::paint(juce::Graphics& g)
{
    g.setColour(findColour(m_Selected ? CPID_SelectedWidgetContent_Bkg : CPID_WidgetContent_Bkg));
    g.fillRect(m_ContentArea);
}

void Widget::resized()
{
    int top = 0;
    if (m_TitleBar.isVisible())
    {
        m_TitleBar.setBounds(0, 0, getWidth(), kTitleHeight);
        top = kTitleHeight;
    }
    m_ContentArea = { 0, top, getWidth(), getHeight() - top };
    OnResized(m_ContentArea);
    // Children the subclass adds in OnResized could otherwise lie over the title bar; false leaves
    // the keyboard focus alone.
    m_TitleBar.toFront(false);
}
