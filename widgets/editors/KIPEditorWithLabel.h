#pragma once

#include "widgets/help/HelpHandler.h"
#include "widgets/editors/KIPEditor.h"
#include "widgets/look/KLabel.h"

/** An address editor with a caption at its left and a help registration; the editor reports with this
    component as source. Owners reach the editor itself for the value. Message thread. */
class KIPEditorWithLabel : public juce::Component, public EditionCallbackSource
{
public:
    /** The last argument is not used: the editor always reports this component. */
    KIPEditorWithLabel(EditionCallback* callback, const juce::String& caption, int helpId,
                       EditionCallbackSource* unusedSource = nullptr);
    ~KIPEditorWithLabel() override;

    /** The caption uses this font instead of its default one. */
    void SetLabelFont(const juce::Font& font);

    /** Width of the editor: room for four "000 " octets and three dots in the field font, plus 2. */
    static int GetEditorWidth();

    void resized() override;

    KLabel captionLabel;
    KIPEditor editor;
    HelpHandler helpHandler;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KIPEditorWithLabel)
};
