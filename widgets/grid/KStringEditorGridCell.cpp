#include "widgets/grid/KStringEditorGridCell.h"

#include "widgets/look/ColourPalette.h"

namespace
{
constexpr int kEditorRowHeight = 25;

void DrawCellErrorFrame(juce::Graphics& g, juce::Rectangle<int> frame, juce::Colour colour)
{
    g.setColour(colour);
    g.drawRect(frame, 1);
    g.drawRect(frame.getX() + 1, frame.getY() + 1, juce::jmax(0, frame.getWidth() - 2),
               juce::jmax(0, frame.getHeight() - 2), 1);
}
} // namespace

const juce::String& KStringEditorGridCell::GetPasswordPlaceholder()
{
    static const juce::String placeholder = "****";
    return placeholder;
}

KStringEditorGridCell::KStringEditorGridCell(EditionCallback* callback, const juce::String& caption, int helpId)
    : helpHandler(this, helpId), captionLabel(caption), editor(*this)
{
    editionCaller.m_Callback = callback;
    editionCaller.m_Source = this;

    captionLabel.AdjustWidth(kEditorRowHeight);
    addAndMakeVisible(captionLabel);
    addAndMakeVisible(editor);
}

KStringEditorGridCell::~KStringEditorGridCell() = default;

void KStringEditorGridCell::SetValue(const juce::String& newValue)
{
    value = newValue;
    Rollback();
}

void KStringEditorGridCell::Rollback()
{
    m_PlaceholderShown = password && value.isNotEmpty();
    if (password)
        editor.setText(m_PlaceholderShown ? GetPasswordPlaceholder() : juce::String(), false);
    else
        editor.setText(value, false);

    // Typing into a focused field replaces the placeholder instead of extending it.
    if (m_PlaceholderShown && editor.hasKeyboardFocus(false))
        editor.selectAll();
    repaint();
}

void KStringEditorGridCell::SetPassword(bool isPassword)
{
    password = isPassword;
    editor.setPasswordCharacter(isPassword ? (juce::juce_wchar) '*' : 0);
    if (isPassword)
        editor.onTextChange = [this] {
            // A change message that arrives after Escape put the placeholder back has nothing left to report.
            if (m_PlaceholderShown && editor.getText() == GetPasswordPlaceholder())
                return;
            m_PlaceholderShown = false;
            _Notify();
        };
    else
        editor.onTextChange = nullptr;
    // A value written before the switch must not stay in the field as clear text.
    Rollback();
}

void KStringEditorGridCell::_Notify()
{
    editionCaller.Notify(throttled);
}

void KStringEditorGridCell::_Commit()
{
    // Nothing typed (an empty field, or the placeholder that Escape or an empty Return put back) keeps the
    // stored password: reporting the placeholder would make it the new password.
    if (password && (editor.isEmpty() || (m_PlaceholderShown && editor.getText() == GetPasswordPlaceholder())))
    {
        Rollback();
        return;
    }
    editor.setCaretPosition(editor.getCaretPosition());
    editor.moveCaretToEnd();
    repaint();
    _Notify();
}

void KStringEditorGridCell::paintOverChildren(juce::Graphics& g)
{
    if (invalid || (! allowEmpty && editor.isEmpty()))
        DrawCellErrorFrame(g, editor.getBounds(), findColour(CPID_Error));
}

void KStringEditorGridCell::resized()
{
    const int y = (getHeight() - kEditorRowHeight) / 2;
    captionLabel.setTopLeftPosition(kCellMargin, y);
    captionLabel.AdjustWidth(kEditorRowHeight);
    const int x = juce::jmax(getWidth() / 3, captionLabel.getRight());
    editor.setBounds(x, y, getWidth() - x - kCellMargin, kEditorRowHeight);
}

int KStringEditorGridCell::GetExpectedHeight(int)
{
    return kOneLineCellHeight;
}

void KStringEditorGridCell::SetSelected(bool) {}

//==============================================================================
KStringEditorGridCell::Editor::Editor(KStringEditorGridCell& cell) : m_Cell(cell)
{
    setSelectAllWhenFocused(true);
}

void KStringEditorGridCell::Editor::focusGained(FocusChangeType cause)
{
    // A new password is typed from scratch.
    if (m_Cell.password)
    {
        setText({}, false);
        m_Cell.m_PlaceholderShown = false;
    }
    juce::TextEditor::focusGained(cause);
    moveCaretToEnd(true);
    m_Cell.repaint();
}

void KStringEditorGridCell::Editor::focusLost(FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    m_Cell._Commit();
}

void KStringEditorGridCell::Editor::returnPressed()
{
    m_Cell._Commit();
}

void KStringEditorGridCell::Editor::escapePressed()
{
    m_Cell.Rollback();
}
