#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The setup program's window: native title bar, sized by its content, not resizable, above other windows; it
    re-centres itself whenever its size changes (every page change). Message thread only. */
class MainWindow : public juce::DocumentWindow
{
public:
    /** Takes ownership of the content. */
    MainWindow(const juce::String& title, juce::Component* content);

    void closeButtonPressed() override;
    void resized() override;

private:
    int m_LastWidth = 0;
    int m_LastHeight = 0;

    JUCE_DECLARE_NON_COPYABLE(MainWindow)
};
