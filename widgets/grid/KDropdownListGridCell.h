#pragma once

#include "widgets/editors/KDropdownList.h"
#include "widgets/grid/KGridCell.h"

/** A form row holding one drop-down list that reports choices with the cell as source. The cell forwards
    the common operations; owners reach dropdownList for the others and for the chosen item. Message thread. */
class KDropdownListGridCell : public KGridCell, public EditionCallbackSource
{
public:
    /** The last two arguments are not used. */
    KDropdownListGridCell(EditionCallback* callback, bool allowNone, bool showIcon, const juce::String& caption,
                          int helpId, int unused1 = 0, int unused2 = 0);
    ~KDropdownListGridCell() override;

    void Update(KDropdownListItemCollection::Ptr collection) { dropdownList.Update(collection); }
    void SetTextWhenNoneSelected(const juce::String& text) { dropdownList.SetTextWhenNoneSelected(text); }
    void SetDisplayText(const juce::String& text) { dropdownList.SetDisplayText(text); }

    /** With a tree, selects the item of that type and internal name (nothing when there is none). Without a
        tree nothing happens. */
    void SetIdentity(const ItemIdentity& identity);

    void resized() override;
    int GetExpectedHeight(int width) override;
    void SetSelected(bool selected) override;

    KDropdownList dropdownList;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KDropdownListGridCell)
};
