/*
 * Passes a question to the installed instance and counts it as open until the box returns. Message
 * and OkCancel each read the instance pointer once and, without one, do nothing or answer
 * defaultResult. AsWritten and WithoutMarks work on text alone and touch no shared state.
 */
#include "foundation/QuestionAsker.h"

std::atomic<QuestionAsker*> QuestionAsker::s_pInstance { nullptr };
std::atomic<int> QuestionAsker::s_OpenQuestions { 0 };

namespace
{
/** Counts a box as open while it waits for its answer. */
struct OpenQuestion
{
    explicit OpenQuestion(std::atomic<int>& count) : m_Count(count) { ++m_Count; }
    ~OpenQuestion() { --m_Count; }
    std::atomic<int>& m_Count;
};
} // namespace

void QuestionAsker::Message(int iconType, const juce::String& title, const juce::String& text,
                            const juce::String& buttonText)
{
    if (auto* asker = GetInstance())
    {
        // Lives until the box returns, so the count drops even when the call leaves by an
        // exception; a box opened from within this one makes it 2.
        const OpenQuestion open(s_OpenQuestions);
        asker->ShowMessageBox(iconType, title, text, buttonText);
    }
}

int QuestionAsker::OkCancel(int iconType, const juce::String& title, const juce::String& text,
                            const juce::String& firstButtonText, const juce::String& secondButtonText,
                            int defaultResult)
{
    if (auto* asker = GetInstance())
    {
        const OpenQuestion open(s_OpenQuestions);
        return asker->ShowOkCancelBox(iconType, title, text, firstButtonText, secondButtonText, defaultResult);
    }
    return defaultResult;
}

juce::String QuestionAsker::AsWritten(const juce::String& text)
{
    // A mark inside the text would end the span early: the text's own marks go.
    return juce::String::charToString(AsWrittenOpen) + WithoutMarks(text) + juce::String::charToString(AsWrittenClose);
}

juce::String QuestionAsker::WithoutMarks(const juce::String& text)
{
    // The argument is a set of characters, so a mark goes wherever it stands, even without its
    // partner.
    return text.removeCharacters(juce::String::charToString(AsWrittenOpen)
                                 + juce::String::charToString(AsWrittenClose));
}
