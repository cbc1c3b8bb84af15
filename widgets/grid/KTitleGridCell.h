#pragma once

#include "widgets/grid/KGridCell.h"
#include "widgets/look/KLabel.h"

/** A form row that titles the rows below it: one label in the selected-title colour, 35 pixels high.
    Message thread. */
class KTitleGridCell : public KGridCell
{
public:
    explicit KTitleGridCell(const juce::String& title);
    ~KTitleGridCell() override;

    void resized() override;
    int GetExpectedHeight(int width) override;
    void SetSelected(bool selected) override;

    KLabel& GetLabel() noexcept { return m_Label; }

private:
    KLabel m_Label;

    JUCE_DECLARE_NON_COPYABLE(KTitleGridCell)
};
