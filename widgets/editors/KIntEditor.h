#pragma once

#include "foundation/KNumberParser.h"
#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Edits one integer: a caption and a small centred number field. The user types digits and '-', or drags
    the mouse above or below the field to step from the stored value. Focus loss and the end of a drag report
    to the callback (focus loss also without a change: the owner compares). A number outside
    [minimum, maximum) is framed in the error colour. Message thread. */
class KIntEditor : public juce::Component, public EditionCallbackSource
{
public:
    /** With a null source the editor reports itself. */
    KIntEditor(EditionCallback* callback, EditionCallbackSource* source, const juce::String& caption, int helpId);
    ~KIntEditor() override;

    /** The leading decimal integer of a text: blanks skipped, an optional sign, the digits up to the first
        other character; 0 without digits. More digits than an int holds give its limit, never a wrapped value. */
    static int ParseLeadingInteger(const juce::String& text) { return KNumberParser::ParseLeadingInteger(text); }

    /** The number the field shows, as owners read it. */
    int GetNumber() const { return ParseLeadingInteger(editor.getText()); }

    /** Stores and shows a number and its valid range, without a report. */
    void SetValue(int newValue, int newMinimum, int newMaximum);

    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    class Editor : public juce::TextEditor
    {
    public:
        explicit Editor(KIntEditor& owner);

        void mouseUp(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        bool keyPressed(const juce::KeyPress& key) override;
        void focusLost(FocusChangeType cause) override;

        bool dragging = false;

    private:
        KIntEditor& m_Owner;
    };

    EditionCallbackCaller editionCaller;
    bool throttled = false;
    KLabel captionLabel;
    Editor editor;
    int value = 0;
    HelpHandler helpHandler;
    int minimum = 0;
    int maximum = 0;
    bool invalid = false;

private:
    void _Notify();
    void _Show(int number);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KIntEditor)
};
