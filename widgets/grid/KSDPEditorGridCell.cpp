/*
 * Shows a caption beside a multi-line text editor and reports to the page when the editor loses
 * focus, not on each keystroke. The text last given through SetValue is kept apart from what is
 * being typed, so Escape can bring it back. Focus changes and resets repaint the cell, because the
 * error frame is drawn by the cell over its editor.
 */
#include "widgets/grid/KSDPEditorGridCell.h"

#include "widgets/look/ColourPalette.h"

namespace
{
constexpr int kSDPCellHeight = 175;
constexpr int kTop = 7;
constexpr int kLabelHeight = 25;
} // namespace

KSDPEditorGridCell::KSDPEditorGridCell(EditionCallback* callback, const juce::String& caption, int helpId)
    : helpHandler(this, helpId), captionLabel(caption), editor(*this)
{
    editionCaller.m_Callback = callback;
    editionCaller.m_Source = this;

    captionLabel.AdjustWidth(kLabelHeight);
    addAndMakeVisible(captionLabel);
    addAndMakeVisible(editor);
}

KSDPEditorGridCell::~KSDPEditorGridCell() = default;

void KSDPEditorGridCell::SetValue(const juce::String& newValue)
{
    value = newValue;
    // False suppresses the editor's change message, so filling the cell from code is not taken for
    // typing.
    editor.setText(value, false);
    repaint();
}

void KSDPEditorGridCell::_Notify()
{
    editionCaller.Notify(throttled);
}

void KSDPEditorGridCell::paintOverChildren(juce::Graphics& g)
{
    // The frame appears when the cell is marked invalid and also whenever the editor is empty.
    if (! invalid && ! editor.isEmpty())
        return;

    const juce::Rectangle<int> frame = editor.getBounds();
    g.setColour(findColour(CPID_Error));
    g.drawRect(frame, 1);
    // A second outline one pixel further in makes the frame two pixels thick; the limits keep a
    // tiny editor from giving a negative size.
    g.drawRect(frame.getX() + 1, frame.getY() + 1, juce::jmax(0, frame.getWidth() - 2),
               juce::jmax(0, frame.getHeight() - 2), 1);
}

void KSDPEditorGridCell::resized()
{
    captionLabel.setTopLeftPosition(kCellMargin, kTop);
    captionLabel.AdjustWidth(kLabelHeight);
    // The editor starts at a third of the width, or after the caption if that reaches further: at
    // 600 pixels, x is 200 unless the caption ends beyond it.
    const int x = juce::jmax(getWidth() / 3, captionLabel.getRight());
    editor.setBounds(x, kTop, getWidth() - x - kCellMargin, getHeight() - 2 * kTop);
}

int KSDPEditorGridCell::GetExpectedHeight(int)
{
    return kSDPCellHeight;
}

void KSDPEditorGridCell::SetSelected(bool) {}

//==============================================================================
KSDPEditorGridCell::Editor::Editor(KSDPEditorGridCell& cell) : m_Cell(cell)
{
    setMultiLine(true, true);
    setReturnKeyStartsNewLine(true);
    setSelectAllWhenFocused(true);
}

void KSDPEditorGridCell::Editor::focusGained(FocusChangeType cause)
{
    juce::TextEditor::focusGained(cause);
    moveCaretToEnd(true);
    m_Cell.repaint();
}

void KSDPEditorGridCell::Editor::focusLost(FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    // Moving the caret without selecting drops the highlight, so none stays in an editor without
    // focus.
    setCaretPosition(getCaretPosition());
    moveCaretToEnd();
    m_Cell.repaint();
    m_Cell._Notify();
}

void KSDPEditorGridCell::Editor::escapePressed()
{
    // Typed text is not written to the stored value here, so this returns to the last SetValue
    // without a report.
    setText(m_Cell.value, false);
    m_Cell.repaint();
}
