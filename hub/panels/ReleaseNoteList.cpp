/*
 * Sets up the card list to scroll vertically, without a horizontal bar.
 */
#include "hub/panels/ReleaseNoteList.h"

ReleaseNoteList::ReleaseNoteList() : VariableHeightItemListBox("ReleaseNoteList")
{
    setScrollBarsShown(true, false);
}

ReleaseNoteList::~ReleaseNoteList() = default;
