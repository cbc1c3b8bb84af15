#pragma once

#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/grid/KGridCell.h"
#include "widgets/look/KLabel.h"

/** A tall form row with a caption and a word-wrapping multi-line field for a stream description. Return
    starts a new line; every focus loss reports to the callback with the cell as source (the owner
    compares); Escape restores the stored text. An empty field is framed in the error colour. Message thread. */
class KSDPEditorGridCell : public KGridCell, public EditionCallbackSource, public juce::SettableTooltipClient
{
public:
    KSDPEditorGridCell(EditionCallback* callback, const juce::String& caption, int helpId);
    ~KSDPEditorGridCell() override;

    /** Stores the text and shows it, without a report. */
    void SetValue(const juce::String& newValue);

    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    int GetExpectedHeight(int width) override;
    void SetSelected(bool selected) override;

    class Editor : public juce::TextEditor
    {
    public:
        explicit Editor(KSDPEditorGridCell& cell);

        void focusGained(FocusChangeType cause) override;
        void focusLost(FocusChangeType cause) override;
        void escapePressed() override;

    private:
        KSDPEditorGridCell& m_Cell;
    };

    EditionCallbackCaller editionCaller;
    bool throttled = false;
    HelpHandler helpHandler;
    KLabel captionLabel;
    Editor editor;
    juce::String value;
    bool invalid = false;

private:
    void _Notify();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KSDPEditorGridCell)
};
