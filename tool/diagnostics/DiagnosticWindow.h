#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "tool/diagnostics/DiagnosticComponent.h"

/** The configuration tool's developer window of monitoring tabs. Built hidden by the main component; while it
    is visible every tab monitors, whichever is selected, and closing it stops them all. Its position and the
    tabs' splitter positions are restored when it is built and saved when it is destroyed. Message thread only. */
class DiagnosticWindow : public juce::DocumentWindow
{
public:
    static const char* const Title;
    static constexpr int DefaultWidth = 900;
    static constexpr int DefaultHeight = 700;

    /** Builds the window hidden; the factory stands in for the real panels in tests. */
    explicit DiagnosticWindow(const DiagnosticComponent::PanelFactory& factory = {});
    ~DiagnosticWindow() override;

    /** Starts every panel and shows the window on the first tab, unless it is visible already; either way it
        comes to the front with the keyboard focus. The argument is not used. */
    void Show(int unused = 0);

    /** Stops every panel and hides the window. */
    void closeButtonPressed() override;

    DiagnosticComponent& GetComponent() noexcept { return m_Component; }

private:
    DiagnosticComponent m_Component;
    bool m_HasBeenShown = false; // a window never shown this run has no position of its own to keep

    JUCE_DECLARE_NON_COPYABLE(DiagnosticWindow)
};
