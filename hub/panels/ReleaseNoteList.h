#pragma once

#include "hub/panels/ReleaseNote.h"
#include "widgets/lists/VariableHeightItemListBox.h"

/** The cards of one content panel, one under the other in a vertical viewport; it owns them. Message thread. */
class ReleaseNoteList : public VariableHeightItemListBox
{
public:
    ReleaseNoteList();
    ~ReleaseNoteList() override;

    int GetNumCards() const { return GetNumRowComponents(); }
    ReleaseNote* GetCard(int index) const { return dynamic_cast<ReleaseNote*>(GetRowComponent(index)); }

private:
    JUCE_DECLARE_NON_COPYABLE(ReleaseNoteList)
};
