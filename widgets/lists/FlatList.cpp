/*
 * Turns a tree of dropdown items into the flat row array that a juce::ListBox displays, and edits
 * the tick states held in those items. Update keeps the tree and flattens it; painting and
 * clicking then look rows up by index in that array. A click changes the clicked subtree,
 * recomputes the group states from the bottom up and only then notifies the callback. The static
 * helpers work on the array they are given and touch neither the rows nor the screen, so a caller
 * that uses them on the shown tree has to refresh the group states and repaint itself.
 */
#include "widgets/lists/FlatList.h"

#include "foundation/ItemIdentity.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"

namespace
{
// The check box area set in resized, 25 high at an offset of 5, is centred in this height (5 + 25
// + 5), so the two have to change together.
constexpr int kRowHeight = 35;
constexpr float kLevelIndent = 25.0f;
const juce::Colour kTickedBoxColour(0xFFE6E6E6);
const juce::Colour kSelectedRowBackground(0xFF475C66);
const juce::Colour kSelectedRowText(0xFFE6E6E6);

using ItemArray = juce::ReferenceCountedArray<KDropdownListItem>;

// Overwrites the state of the item and of its descendants, whatever they held before. The
// ancestors are not touched, so they may disagree with their children until
// _UpdateGroupHeaderSelection runs.
void SetSubtree(KDropdownListItem& item, KDropdownListItem::SelectedStatus state)
{
    item.selectedStatus = state;
    for (auto* child : item.children)
        if (child != nullptr)
            SetSubtree(*child, state);
}
} // namespace

FlatList::FlatList(EditionCallback* callback, EditionCallbackSource* source, int helpId)
    : m_BackgroundColourId(CPID_Transparent), m_ListBox(juce::String(), this)
{
    m_Caller.m_Callback = callback;
    m_Caller.m_Source = source != nullptr ? source : this;
    m_Caller.m_Throttled = false;

    addAndMakeVisible(m_ListBox);

    // Without a default look and feel the three box pictures stay null; the methods that use them
    // later test for that.
    if (auto* lookAndFeel = KLookAndFeel::GetDefault())
    {
        ImageResources& store = lookAndFeel->GetImageResources();
        m_EmptyBox.drawable = store.GetDrawable(ImageResources::IMG_CheckOff);
        m_TickedBox.drawable = store.GetDrawable(ImageResources::IMG_CheckOn);
        m_PartialBox.drawable = store.GetDrawable(ImageResources::IMG_CheckPartial);
        m_EmptyBox.drawable->replaceColour(findColour(CPID_WidgetOptionContent_Fg));
        m_TickedBox.drawable->replaceColour(kTickedBoxColour);
        m_PartialBox.drawable->replaceColour(kTickedBoxColour);
    }
    m_HelpHandler = std::make_unique<HelpHandler>(this, helpId);
}

FlatList::~FlatList()
{
    // The handler was built with a pointer to this component, so it goes while the component is
    // still whole.
    m_HelpHandler.reset();
    // This object is also the list box's model; detaching it keeps the box from calling back into
    // an object that is being destroyed.
    m_ListBox.setModel(nullptr);
    // No report may arrive once destruction has begun.
    m_Caller.m_Callback = nullptr;
}

void FlatList::SetEmptyBoxColour(juce::Colour colour)
{
    if (m_EmptyBox.drawable != nullptr)
        m_EmptyBox.drawable->replaceColour(colour);
}

void FlatList::Update(KDropdownListItemCollection::Ptr items)
{
    // The rows are a snapshot: children added to the tree later show up only after another Update.
    // Group states are displayed as the items carry them, since they are recomputed on a click and
    // not here.
    m_Items = items;
    m_Rows.clear();
    if (m_Items != nullptr)
        _BuildFlatList(m_Items.get(), nullptr);
    // Makes the list box ask getNumRows again, so it has to follow the rebuild of m_Rows.
    m_ListBox.updateContent();
}

//==============================================================================
void FlatList::_BuildFlatList(ItemArray* items, KDropdownListItem* parent)
{
    if (items == nullptr)
        return;
    // Depth first, each parent ahead of its children: a tree A(B, C), D gives the rows A, B, C, D
    // with depths 0, 1, 1, 0. Rows are appended, so the caller empties m_Rows first, as Update
    // does.
    for (auto* item : *items)
    {
        if (item == nullptr)
            continue;
        // The link and depth are set before the recursion because the children derive their depth
        // from this item's.
        item->parent = parent;
        item->depth = parent != nullptr ? parent->depth + 1 : 0;
        m_Rows.add(item);
        if (! item->children.isEmpty())
            _BuildFlatList(&item->children, item);
    }
}

void FlatList::_ClearSelection(ItemArray* items)
{
    _ChangeSelection(items, KDropdownListItem::NotSelected);
}

void FlatList::_ChangeSelection(ItemArray* items, KDropdownListItem::SelectedStatus state)
{
    if (items == nullptr)
        return;
    for (auto* item : *items)
        if (item != nullptr)
            SetSubtree(*item, state);
}

// Ticks the first item with this id in depth-first order, together with everything below it, and
// stops there. Other ticks stay as they are, so a caller that wants a sole selection clears first.
// The groups above the match are not updated.
bool FlatList::_SelectID(ItemArray* items, int id)
{
    if (items == nullptr)
        return false;
    for (auto* item : *items)
    {
        if (item == nullptr)
            continue;
        // A group is tested before its children, so if both carry the id the whole group is
        // ticked.
        if (item->id == id)
        {
            SetSubtree(*item, KDropdownListItem::Selected);
            return true;
        }
        if (_SelectID(&item->children, id))
            return true;
    }
    return false;
}

// Unlike _SelectID, this ticks the matching item alone and leaves its children as they were. Items
// without a configItem cannot match, but their children are still searched.
bool FlatList::_SelectInternalName(ItemArray* items, const juce::String& name)
{
    if (items == nullptr)
        return false;
    for (auto* item : *items)
    {
        if (item == nullptr)
            continue;
        if (item->configItem != nullptr && item->configItem->GetInternalName() == name)
        {
            item->selectedStatus = KDropdownListItem::Selected;
            return true;
        }
        if (_SelectInternalName(&item->children, name))
            return true;
    }
    return false;
}

// Recomputes the groups from the leaves up and returns the combined state of this level, which the
// recursion stores in the parent item. The states of leaves are input and stay unchanged.
KDropdownListItem::SelectedStatus FlatList::_UpdateGroupHeaderSelection(ItemArray* items)
{
    if (items == nullptr || items->isEmpty())
        return KDropdownListItem::NotSelected;
    bool all = true, anySelected = false, anyPartly = false;
    for (auto* item : *items)
    {
        if (item == nullptr)
            continue;
        // The recursion comes first so that the tests below see the group's fresh state.
        if (! item->children.isEmpty())
            item->selectedStatus = _UpdateGroupHeaderSelection(&item->children);
        all = all && item->selectedStatus == KDropdownListItem::Selected;
        anySelected = anySelected || item->selectedStatus == KDropdownListItem::Selected;
        anyPartly = anyPartly || item->selectedStatus == KDropdownListItem::PartlySelected;
    }
    if (all)
        return KDropdownListItem::Selected;
    // One ticked child out of three gives PartlySelected, and so does a partly ticked subgroup
    // even when no direct child is fully ticked.
    return anySelected || anyPartly ? KDropdownListItem::PartlySelected : KDropdownListItem::NotSelected;
}

void FlatList::_FindSelectedIDs(ItemArray* items, juce::Array<int>& ids)
{
    if (items == nullptr)
        return;
    for (auto* item : *items)
    {
        if (item == nullptr)
            continue;
        // Partly ticked items are left out. A header is skipped but its children are still
        // searched: a ticked header over the ticked ids 5 and 6 adds 5 and 6, not its own id.
        if (item->selectedStatus == KDropdownListItem::Selected && ! item->isHeader)
            ids.add(item->id);
        _FindSelectedIDs(&item->children, ids);
    }
}

void FlatList::_FindSelectedInternalNames(ItemArray* items, juce::StringArray& names)
{
    if (items == nullptr)
        return;
    for (auto* item : *items)
    {
        if (item == nullptr)
            continue;
        // The filter here is the configItem rather than isHeader, so a ticked group that has a
        // configItem is listed along with its ticked children.
        if (item->selectedStatus == KDropdownListItem::Selected && item->configItem != nullptr)
            names.add(item->configItem->GetInternalName());
        _FindSelectedInternalNames(&item->children, names);
    }
}

//==============================================================================
int FlatList::getNumRows()
{
    return m_Rows.size();
}

void FlatList::_DrawBox(juce::Graphics& g, const BoxPicture& box, float dx) const
{
    if (box.drawable != nullptr && box.drawable->GetDrawable() != nullptr)
        box.drawable->GetDrawable()->draw(g, 1.0f, box.fit.translated(dx, 0.0f));
}

void FlatList::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool)
{
    // The array returns null for an index out of range, so a row number that no longer exists
    // paints nothing.
    KDropdownListItem* item = m_Rows[row].get();
    if (item == nullptr)
        return;

    juce::Colour text;
    // The highlight follows the item's tick state, not the list box's own row selection, whose
    // flag is ignored. Partly ticked rows are highlighted too; m_PlainRows turns off the highlight
    // but not the box picture.
    if (item->selectedStatus == KDropdownListItem::NotSelected || m_PlainRows)
    {
        g.fillAll(findColour(row % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1));
        text = findColour(CPID_WidgetOptionContent_Fg);
    }
    else
    {
        g.fillAll(kSelectedRowBackground);
        text = kSelectedRowText;
    }

    const BoxPicture& box = item->selectedStatus == KDropdownListItem::NotSelected ? m_EmptyBox
                            : item->selectedStatus == KDropdownListItem::Selected  ? m_TickedBox
                                                                                   : m_PartialBox;
    _DrawBox(g, box, 10.0f + kLevelIndent * (float) juce::jmax(item->depth, item->minIndent));

    // minTextIndent moves only the text, not the box. At height 35 and level 1 the text starts at
    // 35 + 45 + 7 = 87.
    const int level = juce::jmax(item->depth, item->minIndent, item->minTextIndent);
    const int x = height + (int) (kLevelIndent * (float) level + 20.0f) + 7;
    const juce::String label = item->configItem != nullptr
                                   ? ItemIdentity::GetDisplayName(item->configItem->GetInternalName())
                                   : item->displayText + " " + item->secondText;
    g.setColour(text);
    g.setFont(KLayoutManager::GetDefault() != nullptr ? KLayoutManager::GetDefault()->m_FontBold
                                                      : juce::Font(17.5f, juce::Font::bold));
    g.drawText(label, x, 0, width - x, height, juce::Justification::centredLeft, true);

    // A partly ticked item shows the unselected picture; an id of 0 means no picture.
    const int pictureId =
        item->selectedStatus == KDropdownListItem::Selected ? item->selectedImageID : item->unselectedImageID;
    if (pictureId != 0)
    {
        if (auto* lookAndFeel = KLookAndFeel::GetDefault())
        {
            std::unique_ptr<KDrawable> picture = lookAndFeel->GetImageResources().GetDrawable(pictureId);
            if (picture != nullptr && picture->GetDrawable() != nullptr)
            {
                g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
                // In a row of 300 x 35 the picture area starts at x = 262 and measures 27 x 23;
                // the clamps keep the size from going negative in very low rows.
                picture->GetDrawable()->drawWithin(
                    g,
                    juce::Rectangle<float>((float) (width - height - 3), 6.0f, (float) juce::jmax(height - 8, 0),
                                           (float) juce::jmax(height - 12, 0)),
                    juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
            }
        }
    }
}

void FlatList::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    if (m_Rows.isEmpty())
        return;
    KDropdownListItem* item = m_Rows[row].get();
    if (item == nullptr)
    {
        repaint();
        return;
    }

    switch (item->selectedStatus)
    {
        case KDropdownListItem::NotSelected:
        // A partly ticked group becomes fully ticked on the first click; it takes a further click
        // to clear it.
        case KDropdownListItem::PartlySelected: SetSubtree(*item, KDropdownListItem::Selected); break;
        case KDropdownListItem::Selected:
        {
            bool untick = ! m_KeepOneSelected;
            if (! untick)
            {
                // The count runs over the leaves of the whole list, not just the clicked subtree.
                // With a single ticked leaf it is 1, so the click leaves the tick in place, though
                // the callback is still notified below.
                int tickedLeaves = 0;
                for (auto* r : m_Rows)
                    if (r != nullptr && r->children.isEmpty() && r->selectedStatus != KDropdownListItem::NotSelected)
                        ++tickedLeaves;
                untick = tickedLeaves >= 2;
            }
            if (untick)
                SetSubtree(*item, KDropdownListItem::NotSelected);
            break;
        }
        default: break;
    }

    // The group states have to be settled before Notify, since the callback may read the tree.
    _UpdateGroupHeaderSelection(m_Items.get());
    m_Caller.Notify();
    repaint();
    m_ListBox.repaint();
}

void FlatList::getIdealSize(int& height, int&)
{
    m_ListBox.setRowHeight(kRowHeight);
    m_ListBox.updateContent();
    // No rows give 140 and six rows 210; the second argument is left as it was.
    height = kRowHeight * juce::jmax(m_Rows.size(), 4);
}

void FlatList::paint(juce::Graphics& g)
{
    if (m_BackgroundColourId >= 0)
        g.fillAll(findColour(m_BackgroundColourId));
}

void FlatList::resized()
{
    m_ListBox.setRowHeight(kRowHeight);
    m_ListBox.getViewport()->setSingleStepSizes(20, kRowHeight);
    m_ListBox.updateContent();

    const int w = getWidth();
    const int h = getHeight();
    // The caption takes part only once it has been made a child of this list. The width is then
    // split, 301 into 150 for the caption and 151 for the list, so rounding loses no pixel.
    if (m_Caption.getParentComponent() == this)
    {
        m_Caption.setBounds(0, 0, w / 2, kRowHeight);
        m_ListBox.setBounds(w / 2, 2, w - w / 2, h - 4);
    }
    else
    {
        m_ListBox.setBounds(0, 0, w, h);
    }

    m_CheckBoxArea = { 5.0f, 5.0f, 25.0f, 25.0f };
    // Each fit maps a picture's own bounds onto the unindented box area, and _DrawBox adds the
    // indent. A picture exchanged later needs another pass through here.
    for (BoxPicture* box : { &m_EmptyBox, &m_TickedBox, &m_PartialBox })
        if (box->drawable != nullptr && box->drawable->GetDrawable() != nullptr)
            box->fit = juce::RectanglePlacement(juce::RectanglePlacement::centred)
                           .getTransformToFit(box->drawable->GetDrawable()->getDrawableBounds(), m_CheckBoxArea);
}
