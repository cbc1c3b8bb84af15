#pragma once

#include <juce_events/juce_events.h>

/** The hub's program in its second mode, started with administrator rights by the program-folder clean-up:
    it deletes the names it was given (ProgramFolderDeleter) and ends, with no window, lock or service. */
class ProgramFolderDeleterApp : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "Dovrel"; }
    const juce::String getApplicationVersion() override { return {}; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override {}
    void anotherInstanceStarted(const juce::String&) override {}
    void systemRequestedQuit() override { quit(); }
    void suspended() override {}
    void resumed() override {}
    void unhandledException(const std::exception*, const juce::String&, int) override {}
};
