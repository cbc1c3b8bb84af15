#pragma once

#include "widgets/base/EditionCallbackCaller.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** How much text a KTextEditor holds; DT_ReadOnly may be or-ed onto one of the others. Any other value gives
    a single line without fitting. */
enum KTextEditorDisplayTypes : int
{
    DT_TwoLines = 1,
    DT_OneLine = 2,
    DT_OneLineWithDot = 3,
    DT_ReadOnly = 0x80,
};

/** The framed field in which names and labels are edited. Text is measured in the pixel typeface, where a '.'
    counts 4 units, and re-flowed or refused while typing so that it never needs more than the display type's
    lines and width. The stored value keeps line breaks as '|'. A commit (focus loss, or Return on one line)
    that changes the value is reported to the callback with the editor itself as source; values written by
    the owner (value, then Reset) are never reported. Message thread. */
class KTextEditor : public juce::Component, public EditionCallbackSource
{
public:
    /** The extra integer has no effect. */
    KTextEditor(EditionCallback* callback, KTextEditorDisplayTypes displayType, int unused = 0);
    ~KTextEditor() override;

    /** Shows value in the field ('|' as line breaks), without a report; invalid = value is empty. */
    void Reset();

    /** Applies the colours of the selected/alternate state to the field and repaints. */
    void _UpdateColours();

    /** Fits into width x height a box with the text area's proportions (24 high per line for 100 across),
        then adds 4 to the width and 2 to the height. */
    void CalcSize(float& width, float& height) const;

    /** Once the editor is showing, gives it the keyboard focus from the message loop, unless it has it. */
    void AsyncGrabKeyboardFocus();

    /** The characters a user may enter. */
    static const juce::String& GetAllowedCharacters();

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    /** The inner editor: fits the text while typing and commits into its owner. */
    class MyTextEditor : public juce::TextEditor, public juce::TextEditor::Listener
    {
    public:
        explicit MyTextEditor(KTextEditor& owner);
        ~MyTextEditor() override;

        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;
        void enablementChanged() override;
        void returnPressed() override;
        void escapePressed() override;
        void textEditorTextChanged(juce::TextEditor&) override;

        /** True when the first characters of text fit into maxWidth units in the current font. */
        bool _Fits(const juce::String& text) const;

        KTextEditor* owner;
        int maxLines = 0;
        int maxWidth = 0;
        int widthScale = 4;
        juce::Font baseFont;
        float dotWidth = 0.0f;
        juce::String lastText;
        int lastCaret = 0;

    private:
        JUCE_DECLARE_NON_COPYABLE(MyTextEditor)
    };

    EditionCallbackCaller editionCaller;
    bool throttled = false;
    const int displayType;
    const int displayKind;
    juce::String value;
    MyTextEditor textField;
    bool selected = false;
    bool alternate = false;
    bool invalid = false;
    bool error = false;
    bool dot = false;
    int extraWidth = 16;
    juce::Rectangle<float> frameRect;
    juce::Rectangle<float> padRect;

private:
    friend class MyTextEditor;

    /** Stores the field's text when it differs from value, and reports it. */
    void _Commit();
    void _Notify();
    /** Background, text, highlight and highlighted-text ids of the current state. */
    void _StateColourIds(int& background, int& text, int& highlight, int& highlightedText) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KTextEditor)
};
