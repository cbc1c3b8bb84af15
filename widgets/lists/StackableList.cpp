/*
 * Arranges a title bar, an optional header and a list box as one collapsible block. The container
 * asks for GetExpectedHeight and sets the bounds, which resized then divides among the parts. The
 * chevron's toggle state is the record of open or closed, so a click flips it and asks the
 * container for a new layout.
 */
#include "widgets/lists/StackableList.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/lists/StackableListContainer.h"

namespace
{
constexpr int kMinimumHeight = 24;
constexpr int kEmptyLabelHeight = 40;
} // namespace

StackableList::StackableList(const juce::String& name) : juce::Component(name), m_TitleBar(0), m_ListBox(name + "-List")
{
    setOpaque(true);
    // Added hidden; UpdateContent decides when it shows.
    addChildComponent(m_EmptyListLabel);
    addAndMakeVisible(m_TitleBar);
    addAndMakeVisible(m_ListBox);
    m_TitleBar.m_OpenCloseButton.setVisible(true);
    m_TitleBar.m_OpenCloseButton.setToggleState(true);
    m_TitleBar.addListener(&m_LocalListener);
}

StackableList::~StackableList()
{
    m_TitleBar.removeListener(&m_LocalListener);
}

int StackableList::GetExpectedHeight()
{
    const int spacing = m_ListBox.m_RowSpacing;
    int height = m_TitleBar.GetPreferredHeight() + spacing;
    if (IsOpen())
    {
        if (m_Header != nullptr && m_Header->isVisible())
            height += m_Header->getHeight();
        // Brings the content height up to date before it is read on the next line.
        m_ListBox.RecalcViewportSize();
        height += m_ListBox.GetContent().getHeight();
        if (m_EmptyListLabel.isVisible())
            height += kEmptyLabelHeight;
    }
    return height + spacing;
}

void StackableList::_RelayoutContainer()
{
    // A list that is not inside a container has nothing to re-lay out.
    if (auto* container = findParentComponentOfClass<StackableListContainer>())
        container->TrigRecalcLayout();
}

void StackableList::UpdateContent()
{
    m_ListBox.UpdateContent();
    const bool showLabel =
        m_ListBox.m_Model != nullptr && m_ListBox.m_Model->GetNumRows() == 0 && m_EmptyListLabel.text.isNotEmpty();
    // The message adds 40 pixels to the expected height, so the container has to restack when it
    // appears or goes.
    if (showLabel != m_EmptyListLabel.isVisible())
    {
        m_EmptyListLabel.setVisible(showLabel);
        _RelayoutContainer();
    }
    repaint();
}

void StackableList::paint(juce::Graphics& g)
{
    g.fillAll(findColour(CPID_WidgetContent_Bkg));
}

void StackableList::paintOverChildren(juce::Graphics&) {}

void StackableList::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Too low for a useful layout; the children keep their previous bounds.
    if (h < kMinimumHeight)
        return;
    m_TitleBar.setBounds(0, 0, w, m_TitleBar.GetPreferredHeight());
    int y = m_TitleBar.getHeight() + m_ListBox.m_RowSpacing;
    if (m_Header != nullptr)
    {
        // The header keeps its own height and is positioned even while hidden, but it pushes the
        // list down only when visible.
        m_Header->setBounds(0, y, w, m_Header->getHeight());
        if (m_Header->isVisible())
        {
            m_Header->toFront(false);
            y += m_Header->getHeight();
        }
    }
    m_ListBox.setBounds(0, y, w, h - y);
    m_ListBox.RecalcViewportSize();
    m_EmptyListLabel.setBounds(7, y, w - 14, h - y);
    m_TitleBar.toFront(false);
    repaint();
}

void StackableList::LocalListener::OnTitleBar_ToggleOpenState()
{
    SVGButton& chevron = m_List.m_TitleBar.m_OpenCloseButton;
    // Must come before the relayout, because GetExpectedHeight reads this state.
    chevron.setToggleState(! chevron.getToggleState());
    m_List._RelayoutContainer();
}
