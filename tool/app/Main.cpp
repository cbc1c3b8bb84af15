// Tarvik, the configuration tool: the application object and its main window.
#include "platform/linux/TerminationSignal.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow(const juce::String& title)
        : juce::DocumentWindow(title, juce::Colours::black, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar(true);
        setResizable(true, false);
        centreWithSize(1280, 870);
        setVisible(true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

class TarvikApplication : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "Tarvik"; }
    const juce::String getApplicationVersion() override { return TARVIK_VERSION_TEXT; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        platform::InstallTerminationSignalFlag();
        m_pMainWindow = std::make_unique<MainWindow>("TARVIK " + getApplicationVersion());
        startTimer(100);
    }

    void shutdown() override { m_pMainWindow.reset(); }
    void systemRequestedQuit() override { quit(); }

private:
    void timerCallback() override
    {
        if (platform::TerminationRequested())
            systemRequestedQuit();
    }

    std::unique_ptr<MainWindow> m_pMainWindow;
};
} // namespace

START_JUCE_APPLICATION(TarvikApplication)
