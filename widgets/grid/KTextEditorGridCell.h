#pragma once

#include "widgets/grid/KGridCell.h"
#include "widgets/look/KLabel.h"
#include "widgets/editors/KTextEditor.h"

/** A form row with a caption and a text editor over it; the editor reports its own commits (the owner
    compares the source with &textEditor). Message thread. */
class KTextEditorGridCell : public KGridCell, public EditionCallbackSource
{
public:
    /** The two integers have no effect. */
    KTextEditorGridCell(EditionCallback* callback, const juce::String& caption, KTextEditorDisplayTypes displayType,
                        int unused1 = 0, int unused2 = 0);
    ~KTextEditorGridCell() override;

    /** The stored text without surrounding white space and without trailing line breaks. */
    juce::String Get() const;

    void resized() override;
    int GetExpectedHeight(int width) override;
    void SetSelected(bool selected) override;

    KTextEditor textEditor;
    KLabel captionLabel;

private:
    JUCE_DECLARE_NON_COPYABLE(KTextEditorGridCell)
};
