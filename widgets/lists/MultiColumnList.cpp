/*
 * Lays out a model's items in a grid inside a viewport, either row by row with optional group
 * titles or column by column with optional separators between groups. UpdateSize does the layout:
 * it asks the model for each item's component and records each cell in a place holder, and
 * painting, hit testing and scrolling read those place holders. A new selection, whether from the
 * mouse or from a call, is first offered to the model and takes effect only if the model returns
 * true; the layout then runs again.
 */
#include "widgets/lists/MultiColumnList.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

namespace
{
constexpr int kHeaderHeight = 25;
const juce::Colour kColumnSeparator(0xFF1F2426);
} // namespace

//==============================================================================
MultiColumnList::ContentComponent::ContentComponent(MultiColumnListBoxModel* model) : m_Model(model) {}

MultiColumnList::ContentComponent::~ContentComponent()
{
    m_PlaceHolders.clear();
}

void MultiColumnList::ContentComponent::UpdateSize(int width, int height)
{
    // A width of 500 with an item width of 150 gives 3 columns of 166, and the 2 pixels left over
    // stay unused. A width below one item still gives one column.
    m_ColumnCount = m_ItemWidth == 0 ? 1 : juce::jmax(1, width / m_ItemWidth);
    m_ColumnWidth = width / m_ColumnCount;
    int rows = m_RowHeight == 0 ? 1 : juce::jmax(1, height / m_RowHeight);
    const int count = m_Model != nullptr ? m_Model->getListBoxItemCount() : 0;
    // Rows are added until the grid has at least count cells: 8 rows of 3 hold 24, so 30 items
    // need 10 rows and the content grows taller than the view.
    if (m_ColumnCount == 1)
        rows = count;
    else
        while (rows * m_ColumnCount < count)
            ++rows;
    m_RowCount = rows;

    // In row order the positions are y coordinates of title bars, in column order they are column
    // numbers. paintOverChildren reads them by the same m_RowOrder, so a change of that flag needs
    // a new layout first.
    m_HeaderPositions.clearQuick();
    m_HeaderGroups.clearQuick();
    int c = 0, r = 0, y = 0;
    int previousGroup = -1;
    int lowestBottom = 0;
    const bool withHeaders = m_GroupNames.size() > 0;

    for (int i = 0; i < count; ++i)
    {
        // Holder i serves item i on each pass, so its component can be offered to the model for
        // reuse.
        PlaceHolder* holder = m_PlaceHolders[i];
        if (holder == nullptr)
        {
            holder = m_PlaceHolders.add(new PlaceHolder());
            holder->index = i;
        }

        juce::Component* component =
            m_Model->refreshListBoxItemComponent(i, i == m_SelectedIndex, holder->component, holder->groupId);

        // Only neighbouring items are compared, so a group whose items are not adjacent gets a new
        // title each time it starts again. In column order the first item needs no separator in
        // front of it.
        if (holder->groupId != previousGroup && withHeaders && ! (i == 0 && ! m_RowOrder))
        {
            if (m_RowOrder)
            {
                // A row already begun is closed first. With 3 columns, rows of 50 and 4 items in
                // the first group, its title sits at 0 and its cells at 25 and 75; the next title
                // follows at 125 and its cells at 150.
                if (c > 0)
                {
                    ++r;
                    c = 0;
                    y += m_RowHeight;
                }
                m_HeaderPositions.add(y);
                m_HeaderGroups.add(holder->groupId);
                y += kHeaderHeight;
            }
            else
            {
                // With r > 0 the group leaves the current column unfinished and starts in the
                // next; with r == 0 the previous column has just been filled and c already names
                // the new one.
                m_HeaderPositions.add(r > 0 ? c + 1 : c);
                m_HeaderGroups.add(holder->groupId);
                if (r > 0)
                {
                    ++c;
                    r = 0;
                    y = 0;
                }
            }
        }

        const juce::Rectangle<int> cell(m_ColumnWidth * c, y, m_ColumnWidth, m_RowHeight);
        if (component != nullptr)
        {
            // A different component replaces the old one, which is deleted here. The model thus
            // hands over what it returns and must not delete, or go on using, the one it has
            // replaced.
            if (component != holder->component)
            {
                delete holder->component;
                holder->component = component;
            }
            if (component->getParentComponent() != this)
                addAndMakeVisible(component);
            component->setBounds(cell);
            // setBounds triggers resized only when the size changes, so this call lets the
            // component lay out its contents on each pass.
            component->resized();
            component->removeMouseListener(this); // registered once
            // The listener covers nested children as well, so clicks on them reach the mouse
            // methods below.
            component->addMouseListener(this, true);
        }
        holder->bounds = cell;
        holder->column = c;
        holder->row = r;
        lowestBottom = juce::jmax(lowestBottom, cell.getBottom());

        // A single column in row order, or a single row in column order, still moves on to the next cell.
        if (m_RowOrder)
        {
            if (c >= m_ColumnCount - 1)
            {
                ++r;
                c = 0;
                y = cell.getBottom();
            }
            else
            {
                ++c;
            }
        }
        else
        {
            if (r >= m_RowCount - 1)
            {
                ++c;
                r = 0;
                y = 0;
            }
            else
            {
                ++r;
                y = cell.getBottom();
            }
        }
        previousGroup = holder->groupId;
    }

    // Holders go by item index, so the surplus after a shrink is at the end.
    while (m_PlaceHolders.size() > count)
        m_PlaceHolders.removeLast();

    // Without items the content is still one row high.
    setBounds(getX(), getY(), width, juce::jmax(lowestBottom, m_RowHeight));
    repaint();
}

// Title bars and unfilled cells belong to no holder and give -1.
int MultiColumnList::ContentComponent::_PlaceHolderAt(juce::Point<int> position) const
{
    for (auto* holder : m_PlaceHolders)
        if (holder->bounds.contains(position))
            return holder->index;
    return -1;
}

void MultiColumnList::ContentComponent::_Select(int index)
{
    // The index is set before UpdateSize, which passes the model a selected flag for each item so
    // that it can refresh or replace the component.
    m_SelectedIndex = index;
    UpdateSize(getWidth(), getHeight());
    repaint();
}

void MultiColumnList::ContentComponent::mouseDown(const juce::MouseEvent& e)
{
    // The event may come from an item's component, in that component's coordinates, while the
    // holders' bounds are relative to this one.
    const int index = _PlaceHolderAt(e.getEventRelativeTo(this).getPosition());
    if (index < 0 || index == m_SelectedIndex)
        return;
    if (m_Model->notifyListBoxSelectionChanged(index, false))
        _Select(index);
}

void MultiColumnList::ContentComponent::mouseDoubleClick(const juce::MouseEvent& e)
{
    const int index = _PlaceHolderAt(e.getEventRelativeTo(this).getPosition());
    if (index < 0)
        return;
    // Unlike mouseDown, this also reports an item that is already selected, the usual case because
    // the first press has selected it.
    if (m_Model->notifyListBoxSelectionChanged(index, true))
        _Select(index);
}

void MultiColumnList::ContentComponent::paint(juce::Graphics& g)
{
    for (auto* holder : m_PlaceHolders)
    {
        // With clip and origin moved to the cell, the model draws from 0, 0 and cannot paint over
        // the neighbours; the saved state undoes both before the next holder.
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(holder->bounds);
        g.setOrigin(holder->bounds.getPosition());
        m_Model->paintListBoxItem(holder->index, g, holder->bounds.getWidth(), holder->bounds.getHeight(),
                                  holder->column, holder->row, holder->index == m_SelectedIndex);
    }
}

// Drawn after the children so that item components do not cover the titles and separators.
void MultiColumnList::ContentComponent::paintOverChildren(juce::Graphics& g)
{
    if (m_HeaderPositions.isEmpty())
        return;
    if (! m_RowOrder)
    {
        g.setColour(kColumnSeparator);
        // Column 2 at a width of 166 gives a bar from x = 331.5 to 333.5, across the column
        // boundary.
        for (int column : m_HeaderPositions)
            g.fillRect(
                juce::Rectangle<float>((float) (column * m_ColumnWidth) - 0.5f, 0.0f, 2.0f, (float) getHeight()));
        return;
    }

    const juce::Font font = KLayoutManager::GetDefault() != nullptr ? KLayoutManager::GetDefault()->m_FontBold
                                                                    : juce::Font(17.5f, juce::Font::bold);
    g.setFont(font);
    for (int k = 0; k < m_HeaderPositions.size(); ++k)
    {
        const int y = m_HeaderPositions[k];
        // The shades alternate by the order of the titles, not by group id.
        g.setColour(findColour(k % 2 == 0 ? CPID_WidgetTitle_Bkg : CPID_WidgetTitle_AltBkg));
        g.fillRect(0, y, getWidth(), kHeaderHeight);
        g.setColour(findColour(CPID_WidgetTitle_Fg));
        const int group = m_HeaderGroups[k];
        // A group without a name still gets its bar, just without text.
        const juce::String name = m_GroupNames.contains(group) ? m_GroupNames[group] : juce::String();
        g.drawText(name, 7, y, getWidth(), kHeaderHeight, juce::Justification::centredLeft, true);
    }
}

//==============================================================================
MultiColumnList::MultiColumnList(MultiColumnListBoxModel* model) : juce::Viewport(juce::String()), content(model)
{
    content.setBounds(0, 0, 200, 200);
    // Passing false keeps ownership here, as content is a member; the destructor detaches it
    // before it is destroyed.
    setViewedComponent(&content, false);
}

MultiColumnList::~MultiColumnList()
{
    setViewedComponent(nullptr, false);
}

void MultiColumnList::resized()
{
    juce::Viewport::resized(); // updates the visible area
    content.UpdateSize(getMaximumVisibleWidth(), getMaximumVisibleHeight());
}

void MultiColumnList::paintOverChildren(juce::Graphics& g)
{
    if (! content.m_PlaceHolders.isEmpty())
        return;
    g.setColour(juce::Colour(0xFFFFFFFF));
    g.setFont(juce::Font(33.0f));
    g.drawText(m_EmptyListText, getLocalBounds(), juce::Justification::centred, true);
}

void MultiColumnList::SetSelected(int index)
{
    // If the model refuses, the old selection stays and the view scrolls to that one. An index
    // that is already selected is only scrolled to.
    if (index != content.m_SelectedIndex && content.m_Model->notifyListBoxSelectionChanged(index, false))
        content._Select(index);
    if (content.m_SelectedIndex >= 0)
        _ScrollToSelected();
}

void MultiColumnList::SelectItemOwningComponent(juce::Component* component)
{
    for (auto* holder : content.m_PlaceHolders)
    {
        if (holder->component != nullptr && component != nullptr
            && (holder->component == component || holder->component->isParentOf(component)))
        {
            SetSelected(holder->index);
            return;
        }
    }
    // Null, or a component that no holder contains, ends up here and clears the selection if the
    // model agrees.
    if (content.m_SelectedIndex >= 0 && content.m_Model->notifyListBoxSelectionChanged(-1, false))
        content._Select(-1);
}

void MultiColumnList::_ScrollToSelected()
{
    const auto* holder = content.m_PlaceHolders[content.m_SelectedIndex];
    if (holder == nullptr)
        return;
    const int y = holder->bounds.getY();
    const int h = holder->bounds.getHeight();
    const int viewY = getViewPositionY();
    const int viewH = getViewHeight();
    // Scrolling up leaves one item height above as context: y = 100 and h = 50 move the view to
    // 50. Scrolling down puts the item's bottom on the view's lower edge: y = 400 and h = 50 in a
    // view 300 high give 150.
    if (y < viewY)
        setViewPosition(0, juce::jmax(0, y - h));
    else if (y + h < viewY + viewH)
        return;
    else
        setViewPosition(0, y + h - viewH);
}
