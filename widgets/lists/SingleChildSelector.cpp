/*
 * Keeps one item selected and moves the selection along with the keyboard focus. Items report
 * focus changes to Select on their nearest enclosing selector, which asks for consent and then
 * updates either the items' own flags or the multi-column lists around them. The selected item is
 * held by weak reference, so deleting it leaves nothing selected.
 */
#include "widgets/lists/SingleChildSelector.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/lists/MultiColumnList.h"

SingleChildSelector::~SingleChildSelector() = default;

SingleChildSelectorItem* SingleChildSelector::GetSelected() const
{
    return dynamic_cast<SingleChildSelectorItem*>(m_Selected.get());
}

void SingleChildSelector::Select(SingleChildSelectorItem* item)
{
    SingleChildSelectorItem* current = GetSelected();
    if (current == item)
        return;
    // Asked before anything is altered, so a refusal leaves the flags, the lists and the stored
    // item untouched.
    if (! CanSwitchToAnotherContext())
        return;

    MultiColumnList* oldList = current != nullptr ? current->findParentComponentOfClass<MultiColumnList>() : nullptr;
    MultiColumnList* newList = item != nullptr ? item->findParentComponentOfClass<MultiColumnList>() : nullptr;

    if (newList != nullptr)
    {
        // Within one list the new selection replaces the old, so only a different list has to be
        // cleared.
        if (oldList != nullptr && oldList != newList)
            oldList->SelectItemOwningComponent(nullptr);
        // The previous item stood outside any list, so its own flag showed the selection and must
        // be cleared here.
        if (oldList == nullptr && current != nullptr)
        {
            current->m_Selected = false;
            current->OnSelectionChanged();
        }
        // The list's model shows the selection; the item's own flag stays.
        newList->SelectItemOwningComponent(item);
    }
    else
    {
        if (oldList != nullptr)
        {
            oldList->SelectItemOwningComponent(nullptr);
        }
        else if (current != nullptr)
        {
            current->m_Selected = false;
            current->OnSelectionChanged();
        }
        if (item != nullptr)
        {
            item->m_Selected = true;
            item->OnSelectionChanged();
        }
    }
    // Stored last: during the callbacks above, GetSelected still returns the previous item.
    m_Selected = item;
}

bool SingleChildSelector::keyPressed(const juce::KeyPress&)
{
    return false;
}

//==============================================================================
SingleChildSelectorItem::SingleChildSelectorItem()
{
    setWantsKeyboardFocus(true);
}

void SingleChildSelectorItem::focusGained(FocusChangeType cause)
{
    if (cause != focusChangedDirectly)
        if (auto* selector = findParentComponentOfClass<SingleChildSelector>())
            selector->Select(this);
    repaint();
}

void SingleChildSelectorItem::focusLost(FocusChangeType)
{
    repaint();
}

void SingleChildSelectorItem::focusOfChildComponentChanged(FocusChangeType)
{
    // Also runs when the focus leaves this item. The focused component is then elsewhere or null,
    // and the selection stays.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        if (focused == this || isParentOf(focused))
            if (auto* selector = findParentComponentOfClass<SingleChildSelector>())
                selector->Select(this);
}

void SingleChildSelectorItem::paintOverChildren(juce::Graphics& g)
{
    // False leaves out focus held by a child: the frame marks the item itself.
    if (! hasKeyboardFocus(false))
        return;
    g.setColour(findColour(CPID_SelectedWidgetOptionContent_Bkg).brighter(0.8f));
    g.drawRect(2, 2, juce::jmax(0, getWidth() - 4), juce::jmax(0, getHeight() - 4), 1);
}
