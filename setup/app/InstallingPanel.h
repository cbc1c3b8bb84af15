#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class MainComponent;

/** The installing page: the logo, "Installing Tarvik ...", a progress bar and, after a failure, the error text
    and the "Quit" button. SetProgress and triggerAsyncUpdate may be called from any thread; the rest runs on
    the message thread. */
class InstallingPanel : public juce::Component, public juce::Button::Listener, public juce::AsyncUpdater
{
public:
    static const char* const InstallingText;
    static const char* const ErrorText;

    explicit InstallingPanel(MainComponent* owner);
    ~InstallingPanel() override;

    /** Any thread: the progress bar shows it soon after. */
    void SetProgress(double progress);
    double GetProgress() const noexcept { return m_Progress.load(); }
    bool IsShowingError() const noexcept { return m_bShowingError; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    /** Shows the error view. */
    void handleAsyncUpdate() override;

    juce::TextButton& GetQuitButton() noexcept { return m_QuitButton; }
    juce::ProgressBar& GetProgressBar() noexcept { return m_ProgressBar; }
    const juce::AttributedString& GetMessage() const noexcept { return m_Message; }

private:
    void _SetMessage(const juce::String& text);

    /** Copies the progress for the bar on the message thread; triggered from any thread. */
    class ProgressUpdater : public juce::AsyncUpdater
    {
    public:
        explicit ProgressUpdater(InstallingPanel& page) : m_Page(page) {}
        ~ProgressUpdater() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { m_Page.m_BarValue = m_Page.m_Progress.load(); }

    private:
        InstallingPanel& m_Page;
    };

    MainComponent* const m_pOwner;
    juce::AttributedString m_Message;
    // Written by the installer's thread; the bar reads its own copy, refreshed on the message thread.
    std::atomic<double> m_Progress { 0.0 };
    double m_BarValue = 0.0;
    juce::ProgressBar m_ProgressBar { m_BarValue };
    ProgressUpdater m_ProgressUpdater { *this };
    juce::TextButton m_QuitButton { "Quit" };
    bool m_bShowingError = false;

    JUCE_DECLARE_NON_COPYABLE(InstallingPanel)
};
