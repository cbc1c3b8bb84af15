#pragma once

#include "foundation/KV_Base.h"
#include "widgets/grid/KGridCell.h"
#include "widgets/editors/KIntEditor.h"

/** A form row holding one KIntEditor that reports with the cell as source, filled from an integer value of
    a value collection. Message thread. */
class KIntEditorGridCell : public KGridCell, public EditionCallbackSource
{
public:
    KIntEditorGridCell(EditionCallback* callback, const juce::String& caption, int helpId);
    ~KIntEditorGridCell() override;

    /** Copies value, minimum and maximum of a KV_Int into the editor, without a report; other values are
        ignored. */
    void SetValue(KV_Base* intValue);

    void resized() override;
    int GetExpectedHeight(int width) override;
    void SetSelected(bool selected) override;

    KIntEditor intEditor;

private:
    JUCE_DECLARE_NON_COPYABLE(KIntEditorGridCell)
};
