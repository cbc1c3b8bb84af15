/*
 * Paints its items itself in two columns, filled left to right and then downward, and keeps the
 * ticks as item indexes instead of in the items. The scroll bar counts in items: resized sets its
 * range and visibility, paint turns its start into the first index drawn and stores it, and
 * mouseDown uses that stored index to find the clicked cell. Because the indexes refer to one
 * particular array, Update discards them along with the old items. Clicks notify the callback,
 * while Update and SetInternalNames change the selection without doing so.
 */
#include "widgets/lists/MultiColumnFlatList.h"

#include "foundation/ItemIdentity.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"

namespace
{
constexpr int kMultiColumnRowHeight = 35;
constexpr int kTextIndent = 42;
// 7 + 21 + 7 gives the row height of 35, which centres the box vertically in its cell.
const juce::Rectangle<float> kCheckBoxArea(7.0f, 7.0f, 21.0f, 21.0f);
const juce::Colour kMultiColumnTickedBoxColour(0xFFE6E6E6);
const juce::Colour kSelectedBackground(0xFF475C66);
const juce::Colour kSelectedText(0xFFE6E6E6);
} // namespace

MultiColumnFlatList::MultiColumnFlatList(EditionCallback* callback, EditionCallbackSource* source, int helpId)
    : m_BackgroundColourId(CPID_Transparent)
{
    m_Caller.m_Callback = callback;
    m_Caller.m_Source = source != nullptr ? source : this;
    m_Caller.m_Throttled = false;

    m_ScrollBar.addListener(this);
    m_ScrollBar.setRangeLimits(0.0, 0.0);
    // Added hidden; resized shows it once the items no longer fit.
    addChildComponent(m_ScrollBar);

    if (auto* lookAndFeel = KLookAndFeel::GetDefault())
    {
        ImageResources& store = lookAndFeel->GetImageResources();
        m_EmptyBox.drawable = store.GetDrawable(ImageResources::IMG_CheckOff);
        m_TickedBox.drawable = store.GetDrawable(ImageResources::IMG_CheckOn);
        m_EmptyBox.drawable->replaceColour(findColour(CPID_WidgetOptionContent_Fg));
        m_TickedBox.drawable->replaceColour(kMultiColumnTickedBoxColour);
    }
    // JUCE does not paint what lies behind an opaque component, so the flag is set only when the
    // background fill has full alpha.
    setOpaque(m_BackgroundColourId >= 0 && findColour(m_BackgroundColourId).getAlpha() == 0xFF);
    m_HelpHandler = std::make_unique<HelpHandler>(this, helpId);
}

MultiColumnFlatList::~MultiColumnFlatList()
{
    m_HelpHandler.reset();
    m_ScrollBar.removeListener(this);
    m_Caller.m_Callback = nullptr;
}

void MultiColumnFlatList::Update(KDropdownListItemCollection::Ptr items)
{
    m_Items = items;
    m_SelectedIndexes.clear();
    // The limits come before the new start because the bar clamps its range to them.
    m_ScrollBar.setRangeLimits(0.0, (double) GetNumItems());
    m_ScrollBar.setCurrentRangeStart(0.0);
    // The size has not changed but the number of items may have, so the bar's visibility and thumb
    // size are worked out again.
    resized();
}

void MultiColumnFlatList::SetInternalNames(const juce::StringArray& names)
{
    if (m_Items == nullptr)
        return;
    // The indexes end up in the order of the names, not of the items: items a, b with the names b,
    // a give 1, 0. Names without a match are dropped, and where two items share a name the first
    // one is ticked.
    m_SelectedIndexes.clear();
    for (const juce::String& name : names)
    {
        for (int i = 0; i < m_Items->size(); ++i)
        {
            const KDropdownListItem* item = m_Items->getUnchecked(i).get();
            if (item != nullptr && item->configItem != nullptr && item->configItem->GetInternalName() == name)
            {
                // Each index is kept once, even when a name is given twice.
                m_SelectedIndexes.addIfNotAlreadyThere(i);
                break;
            }
        }
    }
    repaint();
}

int MultiColumnFlatList::_CellAreaWidth() const
{
    return getWidth() - (m_ScrollBar.isVisible() ? m_ScrollBar.getWidth() : 0);
}

void MultiColumnFlatList::resized()
{
    // Only whole rows count: a height of 100 holds 2 rows, hence 4 items, and the bar appears from
    // the fifth item on.
    const int visible = (getHeight() / kMultiColumnRowHeight) * 2;
    m_ScrollBar.setVisible(visible < GetNumItems());
    const int t = getLookAndFeel().getDefaultScrollbarWidth();
    m_ScrollBar.setBounds(getWidth() - t, 0, t, getHeight());
    m_ScrollBar.setCurrentRange(m_ScrollBar.getCurrentRangeStart(), (double) visible);

    for (BoxPicture* box : { &m_EmptyBox, &m_TickedBox })
        if (box->drawable != nullptr && box->drawable->GetDrawable() != nullptr)
            box->fit = juce::RectanglePlacement(juce::RectanglePlacement::centred)
                           .getTransformToFit(box->drawable->GetDrawable()->getDrawableBounds(), kCheckBoxArea);
}

void MultiColumnFlatList::paint(juce::Graphics& g)
{
    if (m_BackgroundColourId >= 0)
        g.fillAll(findColour(m_BackgroundColourId));

    int first = (int) m_ScrollBar.getCurrentRangeStart();
    first -= first % 2; // both columns always scroll together
    m_FirstVisibleIndex = first;

    const int w = _CellAreaWidth();
    const int cellWidth = w / 2;
    int y = 0;
    int alternation = 0;
    // The loop runs until y reaches the bottom edge, so a row that is cut off there is still
    // drawn.
    for (int index = first; index < GetNumItems() && y < getHeight(); ++index)
    {
        const bool even = index % 2 == 0;
        _PaintItem(index, g, even ? 0 : w / 2, y, cellWidth, alternation);
        // Flipping after the left cell gives a chequered pattern: the shades run 0, 1 in the first
        // row drawn and 1, 0 in the next.
        if (even)
            alternation ^= 1;
        else
            y += kMultiColumnRowHeight;
    }
}

void MultiColumnFlatList::_PaintItem(int index, juce::Graphics& g, int x, int y, int cellWidth, int alternation)
{
    if (m_Items == nullptr || index < 0 || index >= m_Items->size())
        return;
    // A null item keeps its place in the grid, so the indexes of the others still match their
    // cells.
    const KDropdownListItem* item = m_Items->getUnchecked(index).get();
    if (item == nullptr)
        return;

    const juce::Rectangle<int> cell(x, y, cellWidth - 1, kMultiColumnRowHeight);
    const bool ticked = m_SelectedIndexes.contains(index);
    g.setColour(ticked ? kSelectedBackground
                       : findColour(alternation == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1));
    g.fillRect(cell);

    const BoxPicture& box = ticked ? m_TickedBox : m_EmptyBox;
    if (box.drawable != nullptr && box.drawable->GetDrawable() != nullptr)
        box.drawable->GetDrawable()->draw(g, 1.0f, box.fit.translated((float) x, (float) y));

    const juce::String name = item->configItem != nullptr
                                  ? ItemIdentity::GetDisplayName(item->configItem->GetInternalName())
                                  : juce::String();
    g.setColour(ticked ? kSelectedText : findColour(CPID_WidgetOptionContent_Fg));
    g.setFont(KLayoutManager::GetDefault() != nullptr ? KLayoutManager::GetDefault()->m_FontBold
                                                      : juce::Font(17.5f, juce::Font::bold));
    g.drawText(name, x + kTextIndent, y, cellWidth - kTextIndent, kMultiColumnRowHeight,
               juce::Justification::centredLeft, true);
}

void MultiColumnFlatList::mouseDown(const juce::MouseEvent& e)
{
    const juce::Point<int> p = e.getPosition();
    // The stored index is -1 until the first paint.
    const int first = juce::jmax(0, m_FirstVisibleIndex);
    // The division comes first and drops the offset inside the row: y = 80 with a first index of 4
    // gives 2 x 2 + 4 = 8, or 9 in the right column.
    const int index = p.y / kMultiColumnRowHeight * 2 + first + (p.x >= _CellAreaWidth() / 2 ? 1 : 0);
    // A click below the last item is no edit.
    if (index < 0 || index >= GetNumItems())
        return;

    if (m_SelectedIndexes.contains(index))
        m_SelectedIndexes.removeFirstMatchingValue(index);
    else
        m_SelectedIndexes.add(index);
    repaint();
    m_Caller.Notify();
}

void MultiColumnFlatList::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // With the bar hidden, the base class passes the wheel on to the parent, so a surrounding view
    // can scroll.
    if (wheel.deltaY != 0.0f && m_ScrollBar.isVisible())
        m_ScrollBar.mouseWheelMove(e, wheel);
    else
        juce::Component::mouseWheelMove(e, wheel);
}

void MultiColumnFlatList::scrollBarMoved(juce::ScrollBar*, double)
{
    // The new position is not stored here; paint reads it from the bar.
    repaint();
}
