// Dovrel, the hub: the application object and its window.
#include "platform/linux/TerminationSignal.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class HubWindow : public juce::DocumentWindow
{
public:
    HubWindow() : juce::DocumentWindow("Dovrel", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar(true);
        centreWithSize(800, 600);
        setVisible(true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

class DovrelApplication : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "Dovrel"; }
    const juce::String getApplicationVersion() override { return TARVIK_VERSION_TEXT; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise(const juce::String&) override
    {
        platform::InstallTerminationSignalFlag();
        m_pWindow = std::make_unique<HubWindow>();
        startTimer(100);
    }

    void shutdown() override { m_pWindow.reset(); }

private:
    void timerCallback() override
    {
        if (platform::TerminationRequested())
            quit();
    }

    std::unique_ptr<HubWindow> m_pWindow;
};
} // namespace

START_JUCE_APPLICATION(DovrelApplication)
