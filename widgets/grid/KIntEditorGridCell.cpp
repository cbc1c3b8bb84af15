/*
 * Places a KIntEditor in a grid row and fills it from a KV_Int. The editor gets the cell as its
 * edit source, so the cell handles no edits itself.
 */
#include "widgets/grid/KIntEditorGridCell.h"

#include "foundation/KV_Int.h"

KIntEditorGridCell::KIntEditorGridCell(EditionCallback* callback, const juce::String& caption, int helpId)
    : intEditor(callback, this, caption, helpId)
{
    addAndMakeVisible(intEditor);
}

KIntEditorGridCell::~KIntEditorGridCell() = default;

void KIntEditorGridCell::SetValue(KV_Base* intValue)
{
    // The cast gives null for a null pointer as well as for another value type, so both leave the
    // editor unchanged.
    if (auto* number = dynamic_cast<KV_Int*>(intValue))
        intEditor.SetValue(number->m_iValue, number->m_iMin, number->m_iMax);
}

void KIntEditorGridCell::resized()
{
    // The editor keeps its one-line height and is centred: in a cell 75 pixels high it starts at y
    // = 20.
    intEditor.setBounds(kCellMargin, (getHeight() - kOneLineCellHeight) / 2, getWidth() - 2 * kCellMargin,
                        kOneLineCellHeight);
}

int KIntEditorGridCell::GetExpectedHeight(int)
{
    return kOneLineCellHeight;
}

void KIntEditorGridCell::SetSelected(bool) {}
