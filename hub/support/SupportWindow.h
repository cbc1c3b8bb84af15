#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The support form's window "KORVANE SUPPORT", created hidden by the tray and opened by its bus message.
    Only the window is here: the form's pages come with the support form's own work. Message thread only. */
class SupportWindow : public juce::DocumentWindow
{
public:
    static constexpr int DefaultWidth = 600;
    static constexpr int DefaultHeight = 700;

    SupportWindow();
    ~SupportWindow() override;

    /** Starts the form over: the customer page from the saved data, the other pages empty, the first page
        shown. */
    void ResetPages();
    /** How often the form was started over. */
    int GetResetCount() const noexcept { return m_ResetCount; }

    void closeButtonPressed() override;

private:
    int m_ResetCount = 0;

    JUCE_DECLARE_NON_COPYABLE(SupportWindow)
};
