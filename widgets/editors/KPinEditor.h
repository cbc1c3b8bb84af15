#pragma once

#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Edits a four-digit code: a caption and four one-digit fields that form a closed focus ring. A typed digit
    moves on to the next field; dragging above or below a field steps its digit, wrapping between 9 and 0.
    Leaving the four fields, or ending a drag, reports to the callback with the source given at construction.
    Message thread. */
class KPinEditor : public juce::Component, public EditionCallbackSource
{
public:
    /** With a null source the editor reports itself. */
    KPinEditor(EditionCallback* callback, EditionCallbackSource* source, const juce::String& caption, int helpId);
    ~KPinEditor() override;

    /** Shows a code of 0 to 9999 with leading zeros, without a report. */
    void SetCode(int code);

    /** The code the four fields show; a field without a digit counts 0. */
    int GetCode() const;

    void resized() override;

    /** A one-digit field: a key or paste that its filter reduces to nothing leaves it as it is, rather than
        deleting the selected digit and moving on. */
    class DigitField : public juce::TextEditor
    {
    public:
        void insertTextAtCaret(const juce::String& text) override;
    };

    class DigitEditor : public juce::Component, public juce::TextEditor::Listener
    {
    public:
        explicit DigitEditor(KPinEditor& owner);
        ~DigitEditor() override;

        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseUp(const juce::MouseEvent& e) override;
        void enablementChanged() override;
        void resized() override;
        void textEditorTextChanged(juce::TextEditor&) override;
        void textEditorFocusLost(juce::TextEditor&) override;

        KPinEditor& owner;
        DigitField field;
        bool dragging = false;
        int dragStart = 0;
    };

    /** The row of four digits; its focus traverser keeps Tab and Shift+Tab inside the row. */
    class PinEditor : public juce::Component
    {
    public:
        explicit PinEditor(KPinEditor& owner);

        std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;
        void resized() override;

        class MyFocusTraverser : public juce::KeyboardFocusTraverser
        {
        public:
            explicit MyFocusTraverser(PinEditor& row) : m_Row(row) {}
            juce::Component* getNextComponent(juce::Component* current) override;
            juce::Component* getPreviousComponent(juce::Component* current) override;

        private:
            /** The index of the digit that holds the component (not counting the component itself), or -1. */
            int _DigitOf(juce::Component* component) const;
            PinEditor& m_Row;
        };

        KPinEditor& owner;
        juce::OwnedArray<DigitEditor> digits;
    };

    EditionCallbackCaller editionCaller;
    bool throttled = false;
    KLabel captionLabel;
    PinEditor pinRow;
    int backgroundColourID;
    HelpHandler helpHandler;

private:
    void _Notify();
    /** Reports unless the keyboard focus is still on one of the fields. */
    void _NotifyWhenFocusLeft();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KPinEditor)
};
