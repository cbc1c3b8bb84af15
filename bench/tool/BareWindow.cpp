// The anchor of the start-memory bench: the least JUCE window program, linked with the same JUCE library as the
// programs, showing one empty window.
#include <juce_gui_basics/juce_gui_basics.h>

class BareWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "BareWindow"; }
    const juce::String getApplicationVersion() override { return "1.0"; }

    void initialise(const juce::String&) override
    {
        m_Window =
            std::make_unique<juce::DocumentWindow>("BareWindow", juce::Colours::grey, juce::DocumentWindow::allButtons);
        m_Window->setUsingNativeTitleBar(true);
        m_Window->centreWithSize(800, 600);
        m_Window->setVisible(true);
    }

    void shutdown() override { m_Window = nullptr; }

private:
    std::unique_ptr<juce::DocumentWindow> m_Window;
};

START_JUCE_APPLICATION(BareWindowApplication)
