#pragma once

#include "hub/support/SupportComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class DovrelSettings;

/** The support form's window "KORVANE SUPPORT", built hidden with the tray and opened by its bus message; each
    opening starts a new request. Closing only hides it. Message thread only. */
class SupportWindow : public juce::DocumentWindow
{
public:
    static constexpr int DefaultWidth = 600;
    static constexpr int DefaultHeight = 600;
    static const char* const Title;

    explicit SupportWindow(DovrelSettings& settings);
    ~SupportWindow() override;

    /** Starts a new request from the pairs on the first page and shows the window centred. */
    void Show(const juce::StringPairArray& pairs);

    SupportComponent& GetSupportComponent() noexcept { return m_Component; }

    void closeButtonPressed() override;
    void visibilityChanged() override;

    /** Called each time the window has been hidden: closed, or sent. */
    std::function<void()> onHidden;

private:
    SupportComponent m_Component;

    JUCE_DECLARE_NON_COPYABLE(SupportWindow)
};
