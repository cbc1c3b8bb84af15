#pragma once

#include "foundation/QuestionAsker.h"

/**
    The configuration model's questions shown as the popup layer's message boxes. The owner of the popup
    manager creates one beside it: it installs itself as the process-wide asker and removes itself when it
    goes. Message thread only, as the boxes are.
*/
class PopupQuestionAsker : public QuestionAsker
{
public:
    PopupQuestionAsker();
    ~PopupQuestionAsker() override;

    void ShowMessageBox(int iconType, const juce::String& title, const juce::String& text,
                        const juce::String& buttonText) override;
    int ShowOkCancelBox(int iconType, const juce::String& title, const juce::String& text,
                        const juce::String& firstButtonText, const juce::String& secondButtonText,
                        int defaultResult) override;
};
