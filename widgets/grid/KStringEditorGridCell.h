#pragma once

#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/grid/KGridCell.h"
#include "widgets/look/KLabel.h"

/** A form row with a caption and a one-line free-text field. Return and focus loss report to the callback
    with the cell as source (also without a change: the owner compares); Escape restores the stored value.
    In password mode the field echoes '*', shows a placeholder for a stored password, starts empty when
    focused and reports every keystroke; the stored password itself is never put into the field, and the
    placeholder is never reported as a typed password. An empty
    field is framed in the error colour unless allowEmpty. Message thread. */
class KStringEditorGridCell : public KGridCell, public EditionCallbackSource
{
public:
    KStringEditorGridCell(EditionCallback* callback, const juce::String& caption, int helpId);
    ~KStringEditorGridCell() override;

    /** Stores the value and shows it (or the placeholder), without a report. */
    void SetValue(const juce::String& newValue);

    /** Shows the stored value again (in password mode the placeholder, or nothing), without a report. */
    void Rollback();

    /** Switches password mode on or off. */
    void SetPassword(bool isPassword);

    /** In password mode: the field still holds the placeholder that stands for the stored password, i.e. the
        user has typed nothing in it. */
    bool IsPlaceholderShown() const noexcept { return m_PlaceholderShown; }
    /** What a stored password shows. */
    static const juce::String& GetPasswordPlaceholder();

    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    int GetExpectedHeight(int width) override;
    void SetSelected(bool selected) override;

    class Editor : public juce::TextEditor
    {
    public:
        explicit Editor(KStringEditorGridCell& cell);

        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;
        void returnPressed() override;
        void escapePressed() override;

    private:
        KStringEditorGridCell& m_Cell;
    };

    EditionCallbackCaller editionCaller;
    bool throttled = false;
    HelpHandler helpHandler;
    KLabel captionLabel;
    Editor editor;
    juce::String value;
    bool invalid = false;
    bool allowEmpty = false;
    bool password = false;

private:
    /** What Return and focus loss do. */
    void _Commit();
    void _Notify();

    /** The password placeholder stands in the field as Rollback put it there: it is not a typed password. */
    bool m_PlaceholderShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KStringEditorGridCell)
};
