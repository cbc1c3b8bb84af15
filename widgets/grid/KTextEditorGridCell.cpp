/*
 * Stacks a caption and a text editor in one row of fixed height; the editor gets the callback
 * directly, and Get() tidies the text it has stored.
 */
#include "widgets/grid/KTextEditorGridCell.h"

#include "widgets/look/ColourPalette.h"

KTextEditorGridCell::KTextEditorGridCell(EditionCallback* callback, const juce::String& caption,
                                         KTextEditorDisplayTypes displayType, int, int)
    : textEditor(callback, displayType), captionLabel(caption)
{
    captionLabel.colourID = CPID_WidgetOptionContent_Fg;
    // Added before the editor, so that the editor is in front where the two overlap.
    addAndMakeVisible(captionLabel);
    addAndMakeVisible(textEditor);
}

KTextEditorGridCell::~KTextEditorGridCell() = default;

juce::String KTextEditorGridCell::Get() const
{
    // White space goes first, so that bars followed by blanks are reached: "ab|| " gives "ab".
    return textEditor.value.trim().trimCharactersAtEnd("|");
}

void KTextEditorGridCell::resized()
{
    // The editor lies over the caption; its fitted field leaves the caption visible on the left.
    captionLabel.setBounds(kCellMargin, 0, getWidth() / 2, getHeight());
    textEditor.setBounds(kCellMargin, 0, getWidth() - 2 * kCellMargin, getHeight());
}

int KTextEditorGridCell::GetExpectedHeight(int)
{
    return kOneLineCellHeight;
}

void KTextEditorGridCell::SetSelected(bool) {}
