/*
 * Shows a caption and a text field side by side and forwards the user's edits to a callback. A
 * reset stores its text and shows it silently; typing, Return and Escape each end in OnChange with
 * this cell as the source. The line count drives both the field's height and the height the cell
 * asks for.
 */
#include "hub/support/SCTextEditor.h"

#include "widgets/look/ColourPalette.h"

namespace
{
constexpr int kMargin = 20;
constexpr int kTop = 7;
// Extra height beyond the text lines: kTop uses 7 above the field, which leaves 7 below.
constexpr int kPadding = 14;
constexpr float kFontHeight = 15.0f;
} // namespace

int SCTextEditor::GetEditorX(int cellWidth, int captionRight)
{
    // In a cell 600 wide the field starts at 200; a caption ending at 260 pushes it to 260.
    return juce::jmax(captionRight, cellWidth / 3);
}

SCTextEditor::SCTextEditor(EditionCallback* callback, const juce::String& caption, int backgroundColourId)
    : m_pCallback(callback), m_Caption(caption), m_BackgroundColourId(backgroundColourId)
{
    m_Caption.colourID = CPID_WidgetOptionContent_Fg;
    addAndMakeVisible(m_Caption);
    m_Editor.setFont(juce::Font(kFontHeight));
    m_Editor.addListener(this);
    addAndMakeVisible(m_Editor);
}

SCTextEditor::~SCTextEditor()
{
    // The editor is a member and still exists here; it is destroyed after this body.
    m_Editor.removeListener(this);
}

void SCTextEditor::SetSavedText(const juce::String& text)
{
    m_SavedText = text;
    // Silent, so that loading a value does not count as an edit by the user.
    m_Editor.setText(text, juce::dontSendNotification);
}

void SCTextEditor::SetLineCount(int lines)
{
    m_LineCount = juce::jmax(1, lines);
    const bool multiLine = m_LineCount > 1;
    m_Editor.setMultiLine(multiLine, true);
    m_Editor.setReturnKeyStartsNewLine(multiLine);
    // The cell's own bounds have not changed, so the new field height has to be applied by hand.
    resized();
}

void SCTextEditor::paint(juce::Graphics& g)
{
    g.fillAll(findColour(m_BackgroundColourId));
}

void SCTextEditor::resized()
{
    m_Caption.setTopLeftPosition(kMargin, kTop);
    // Must come before the field's x is worked out, which depends on the caption's right edge.
    m_Caption.AdjustWidth(LineHeight);
    const int x = GetEditorX(getWidth(), m_Caption.getRight());
    m_Editor.setBounds(x, m_Caption.getY(), juce::jmax(0, getWidth() - x - kMargin), m_LineCount * LineHeight);
}

int SCTextEditor::GetExpectedHeight(int)
{
    // Three lines ask for 3 * 25 + 14 = 89 pixels.
    return m_LineCount * LineHeight + kPadding;
}

void SCTextEditor::textEditorTextChanged(juce::TextEditor&)
{
    if (m_pCallback != nullptr)
        m_pCallback->OnChange(this);
}

void SCTextEditor::textEditorReturnKeyPressed(juce::TextEditor&)
{
    if (m_pCallback != nullptr)
        m_pCallback->OnChange(this);
}

void SCTextEditor::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    // Back to the value of the last reset, not to the text before the current edit.
    m_Editor.setText(m_SavedText, juce::dontSendNotification);
    // The silent setText above does not report, so the page is told here and can check the
    // restored value.
    if (m_pCallback != nullptr)
        m_pCallback->OnChange(this);
}
