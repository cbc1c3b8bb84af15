/*
 * Hosts a KDropdownList in a grid row with a fixed height and side margins. Selecting by identity
 * looks the item up in the combo's collection, so it has an effect only once a collection has been
 * supplied.
 */
#include "widgets/grid/KDropdownListGridCell.h"

#include "widgets/look/ColourPalette.h"

namespace
{
constexpr int kSideMargin = 20;
constexpr int kExpectedHeight = 35;
} // namespace

KDropdownListGridCell::KDropdownListGridCell(EditionCallback* callback, bool allowNone, bool showIcon,
                                             const juce::String& caption, int helpId, int, int)
    : dropdownList(callback, this, allowNone, showIcon, caption, CPID_WidgetOptionContent_Fg, helpId)
{
    addAndMakeVisible(dropdownList);
}

KDropdownListGridCell::~KDropdownListGridCell() = default;

void KDropdownListGridCell::SetIdentity(const ItemIdentity& identity)
{
    auto& combo = dropdownList.combo;
    // The lookup below dereferences the collection, so a call made before one is set must end
    // here.
    if (combo.collection == nullptr)
        return;
    combo._SetSelectedListItem(__FindIdentity(*combo.collection, identity));
}

void KDropdownListGridCell::resized()
{
    // The margin is taken off both sides: a cell 300 pixels wide gives the list 260.
    dropdownList.setBounds(kSideMargin, 0, getWidth() - 2 * kSideMargin, getHeight());
}

int KDropdownListGridCell::GetExpectedHeight(int)
{
    return kExpectedHeight;
}

void KDropdownListGridCell::SetSelected(bool) {}
