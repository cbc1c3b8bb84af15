#pragma once

#include "widgets/grid/KGridCell.h"
#include "widgets/editors/KPinEditor.h"

/** A form row holding one KPinEditor that reports with the cell as source. Message thread. */
class KPinEditorGridCell : public KGridCell, public EditionCallbackSource
{
public:
    KPinEditorGridCell(EditionCallback* callback, const juce::String& caption, int helpId);
    ~KPinEditorGridCell() override;

    void resized() override;
    int GetExpectedHeight(int width) override;
    void SetSelected(bool selected) override;

    KPinEditor pinEditor;

private:
    JUCE_DECLARE_NON_COPYABLE(KPinEditorGridCell)
};
