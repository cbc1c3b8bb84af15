#pragma once

#include "widgets/lists/FlatList.h"
#include "widgets/grid/KGridCell.h"

/** A FlatList with its caption, as a form-grid cell; edits reach the page with the cell as source.
    Message thread. */
class FlatListGridCell : public KGridCell, public EditionCallbackSource
{
public:
    /** The last two integers are not used. */
    FlatListGridCell(EditionCallback* callback, const juce::String& caption, int helpId, int, int);

    /** Ticks exactly the items of these internal names (nothing while the list has no rows). */
    void SetInternalNames(const juce::StringArray& names);
    juce::StringArray GetSelectedInternalNames();

    int GetExpectedHeight(int width) override;
    void SetSelected(bool selected) override;
    void resized() override;

    FlatList m_List;

private:
    JUCE_DECLARE_NON_COPYABLE(FlatListGridCell)
};
