#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

/**
    How the models ask the user something: the message boxes of the popup layer (PopupQuestionAsker in
    widgets), reached through one process-wide instance that the popup layer installs (and tests replace).
    With no instance installed nothing is shown and the default answer is given, as the popups
    themselves do when they are called off the message thread.
*/
class QuestionAsker
{
public:
    /** The icon of a box. */
    enum IconType
    {
        IconQuestion = 1,
        IconError = 2,
        IconInformation = 3,
        IconWarning = 4
    };

    virtual ~QuestionAsker() = default;

    /** A modal box with one button; returns when the user closed it. */
    virtual void ShowMessageBox(int iconType, const juce::String& title, const juce::String& text,
                                const juce::String& buttonText) = 0;

    /** A modal box with two buttons; 0 for the first, 1 for the second, defaultResult when closed. */
    virtual int ShowOkCancelBox(int iconType, const juce::String& title, const juce::String& text,
                                const juce::String& firstButtonText, const juce::String& secondButtonText,
                                int defaultResult) = 0;

    /** Installs the process-wide instance (null removes it); the caller keeps ownership. */
    static void SetInstance(QuestionAsker* asker) noexcept { s_pInstance.store(asker); }
    static QuestionAsker* GetInstance() noexcept { return s_pInstance.load(); }

    /** Shows a message box through the installed instance, or nothing. */
    static void Message(int iconType, const juce::String& title, const juce::String& text,
                        const juce::String& buttonText = {});

    /** Asks through the installed instance; defaultResult without one. */
    static int OkCancel(int iconType, const juce::String& title, const juce::String& text,
                        const juce::String& firstButtonText, const juce::String& secondButtonText, int defaultResult);

    /** Text a box shows exactly as written, not in the boxes' upper case: a file path, which would name another
        file or none in other letters. The marks around it are the box's to read; put it into a title or text. */
    static juce::String AsWritten(const juce::String& text);

    /** The text without the marks of AsWritten: what a log line or a test reads. */
    static juce::String WithoutMarks(const juce::String& text);

    /** The characters that open and close a span of AsWritten (private-use code points, never typed). */
    static constexpr juce::juce_wchar AsWrittenOpen = 0xE000;
    static constexpr juce::juce_wchar AsWrittenClose = 0xE001;

    /** The boxes shown through Message and OkCancel that wait for their answer now (nested boxes count each). */
    static int OpenQuestionCount() noexcept { return s_OpenQuestions.load(); }

private:
    static std::atomic<QuestionAsker*> s_pInstance;
    static std::atomic<int> s_OpenQuestions;
};
