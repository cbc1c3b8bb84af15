// The setup program: the application object and its window.
#include "platform/linux/TerminationSignal.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class SetupApplication : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "Calvet"; }
    const juce::String getApplicationVersion() override { return TARVIK_VERSION_TEXT; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise(const juce::String&) override
    {
        platform::InstallTerminationSignalFlag();
        m_pWindow =
            std::make_unique<juce::DocumentWindow>("Calvet", juce::Colours::black, juce::DocumentWindow::closeButton);
        m_pWindow->setUsingNativeTitleBar(true);
        m_pWindow->centreWithSize(640, 480);
        m_pWindow->setVisible(true);
        startTimer(100);
    }

    void shutdown() override { m_pWindow.reset(); }
    void systemRequestedQuit() override { quit(); }

private:
    void timerCallback() override
    {
        if (platform::TerminationRequested())
            quit();
    }

    std::unique_ptr<juce::DocumentWindow> m_pWindow;
};
} // namespace

START_JUCE_APPLICATION(SetupApplication)
