#include "foundation/QuestionAsker.h"

std::atomic<QuestionAsker*> QuestionAsker::s_pInstance { nullptr };

void QuestionAsker::Message(int iconType, const juce::String& title, const juce::String& text,
                            const juce::String& buttonText)
{
    if (auto* asker = GetInstance())
        asker->ShowMessageBox(iconType, title, text, buttonText);
}

int QuestionAsker::OkCancel(int iconType, const juce::String& title, const juce::String& text,
                            const juce::String& firstButtonText, const juce::String& secondButtonText,
                            int defaultResult)
{
    if (auto* asker = GetInstance())
        return asker->ShowOkCancelBox(iconType, title, text, firstButtonText, secondButtonText, defaultResult);
    return defaultResult;
}
