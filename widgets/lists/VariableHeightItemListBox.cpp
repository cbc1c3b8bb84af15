/*
 * Keeps one component per row, refreshed through the model or added by hand, and stacks the
 * visible ones inside the viewport's content. UpdateContent refreshes the rows in index order,
 * trims the surplus from the end and finishes with RecalcViewportSize, which measures the rows and
 * then places them.
 */
#include "widgets/lists/VariableHeightItemListBox.h"

VariableHeightItemListBox::VariableHeightItemListBox(const juce::String& name) : juce::Viewport(name)
{
    setViewedComponent(&m_Content, false);
}

VariableHeightItemListBox::~VariableHeightItemListBox()
{
    m_Rows.clear();
    setViewedComponent(nullptr, false);
}

void VariableHeightItemListBox::UpdateContent()
{
    const int rows = m_Model != nullptr ? m_Model->GetNumRows() : 0;
    for (int r = 0; r < rows; ++r)
        _UpdateRowComponent(r, r == m_SelectedRow);
    while (m_Rows.size() > rows)
        m_Rows.removeLast();
    RecalcViewportSize();
}

void VariableHeightItemListBox::_UpdateRowComponent(int row, bool selected)
{
    if (m_Model == nullptr)
        return;
    // An index past the end yields null, which reaches the model as "no existing component".
    VariableHeightItemBase* existing = m_Rows[row];
    VariableHeightItemBase* result = m_Model->RefreshComponentForRow(row, selected, existing);
    if (result == existing || result == nullptr)
        return;
    // The model deleted the old row itself when it made a new one.
    if (row >= m_Rows.size())
        m_Rows.add(result);
    else
        m_Rows.set(row, result, false);
    if (result->getParentComponent() != &m_Content)
        m_Content.addAndMakeVisible(result);
    result->m_Owner = this;
}

void VariableHeightItemListBox::Add(VariableHeightItemBase* row)
{
    if (row == nullptr)
        return;
    m_Rows.add(row);
    m_Content.addAndMakeVisible(row);
    row->m_Owner = this;
}

void VariableHeightItemListBox::Clear()
{
    m_Rows.clear();
}

int VariableHeightItemListBox::_TotalHeight(int width, juce::Array<int>* heights)
{
    int total = 0;
    for (auto* row : m_Rows)
    {
        if (row == nullptr || ! row->isVisible())
            continue;
        const int h = row->GetExpectedHeight(width);
        if (heights != nullptr)
            heights->add(h);
        total += h + m_RowSpacing;
    }
    // The loop adds the spacing after each visible row, so the last one is taken off: heights 20
    // and 30 with a spacing of 5 sum to 60 and give 55.
    return total != 0 ? total - m_RowSpacing : 0;
}

void VariableHeightItemListBox::RecalcViewportSize()
{
    juce::Viewport::resized(); // updates the visible area
    const int w = getMaximumVisibleWidth();
    juce::Array<int> heights;
    const int total = _TotalHeight(w, &heights);
    // The new size makes the viewport decide on its scroll bars, so the usable width can differ
    // when it is read again below.
    m_Content.setSize(w, total);

    // A vertical scroll bar may have appeared or gone.
    const int w2 = getMaximumVisibleWidth();
    int y = 0, index = 0, total2 = 0;
    for (auto* row : m_Rows)
    {
        if (row == nullptr || ! row->isVisible())
            continue;
        // Heights measured for w hold only while the width is the same; index counts visible rows,
        // matching the entries _TotalHeight added.
        const int h = w2 == w ? heights[index] : row->GetExpectedHeight(w2);
        ++index;
        row->setBounds(0, y, w2, h);
        row->resized();
        row->repaint();
        y += h + m_RowSpacing;
        total2 += h + m_RowSpacing;
    }
    m_Content.setSize(w2, total2 != 0 ? total2 - m_RowSpacing : 0);
}

void VariableHeightItemListBox::resized()
{
    RecalcViewportSize();
}

void VariableHeightItemListBox::enablementChanged() {}
