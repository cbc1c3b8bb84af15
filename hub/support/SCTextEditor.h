#pragma once

#include "widgets/base/EditionCallback.h"
#include "widgets/grid/KGridCell.h"
#include "widgets/look/KLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One captioned text field of the support form's grids: the caption at the left, the field beside it, one or
    more lines high. Typing and Return report to the page; Escape puts back the text of the last reset. Message
    thread. */
class SCTextEditor : public KGridCell, public EditionCallbackSource, public juce::TextEditor::Listener
{
public:
    static constexpr int LineHeight = 25;

    SCTextEditor(EditionCallback* callback, const juce::String& caption, int backgroundColourId);
    ~SCTextEditor() override;

    /** The text of a reset: shown now and put back by Escape. */
    void SetSavedText(const juce::String& text);
    const juce::String& GetSavedText() const noexcept { return m_SavedText; }
    juce::String GetText() const { return m_Editor.getText(); }

    /** More than one line makes the field multi-line with word wrap, Return starting a new line. */
    void SetLineCount(int lines);
    int GetLineCount() const noexcept { return m_LineCount; }

    juce::TextEditor& GetEditor() noexcept { return m_Editor; }
    KLabel& GetCaption() noexcept { return m_Caption; }

    /** Where the field starts in a cell of that width: a third of the way, or after a longer caption. */
    static int GetEditorX(int cellWidth, int captionRight);

    void paint(juce::Graphics& g) override;
    void resized() override;
    int GetExpectedHeight(int width) override;
    void SetSelected(bool) override {}

    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override {}

private:
    EditionCallback* m_pCallback;
    juce::String m_SavedText;
    KLabel m_Caption;
    juce::TextEditor m_Editor;
    int m_BackgroundColourId;
    int m_LineCount = 1;

    JUCE_DECLARE_NON_COPYABLE(SCTextEditor)
};
