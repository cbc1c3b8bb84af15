#pragma once

#include "foundation/KCommon.h"
#include "platform/InstanceLock.h"
#include "setup/app/MainWindow.h"
#include "widgets/base/VBlankFallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The setup program: the common services on its data folder and the one window with the three pages. One
    setup program runs per user; a second start ends at once. Message thread only. */
class CalvetApplication : public juce::JUCEApplication, private juce::Timer
{
public:
    static const char* const ApplicationName;
    static const char* const ApplicationVersion;

    CalvetApplication();
    ~CalvetApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void initialise(const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void shutdown() override;

    /** "<application data>/Korvane/Calvet". */
    static juce::File GetDataFolder();

private:
    void timerCallback() override;

    platform::InstanceLock m_InstanceLock;
    bool m_bSecondStart = false;
    std::unique_ptr<KCommon> m_pCommon;
    std::unique_ptr<VBlankFallback> m_pVBlankFallback;
    std::unique_ptr<MainWindow> m_pMainWindow;

    JUCE_DECLARE_NON_COPYABLE(CalvetApplication)
};
