/*
 * Hosts a KPinEditor in a one-line grid row, giving it the callback and the cell as edit source,
 * and does no more than place it between the side margins.
 */
#include "widgets/grid/KPinEditorGridCell.h"

KPinEditorGridCell::KPinEditorGridCell(EditionCallback* callback, const juce::String& caption, int helpId)
    : pinEditor(callback, this, caption, helpId)
{
    addAndMakeVisible(pinEditor);
}

KPinEditorGridCell::~KPinEditorGridCell() = default;

void KPinEditorGridCell::resized()
{
    pinEditor.setBounds(kCellMargin, 0, getWidth() - 2 * kCellMargin, getHeight());
}

int KPinEditorGridCell::GetExpectedHeight(int)
{
    return kOneLineCellHeight;
}

void KPinEditorGridCell::SetSelected(bool) {}
