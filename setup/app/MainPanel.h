#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

/** The welcome page: the logo, "Welcome to ... installer" with the version, the tagline, the "Install" button
    and the maker's footer with a link to its web site. Message thread only. */
class MainPanel : public juce::Component, public juce::Button::Listener
{
public:
    static const char* const Tagline;
    static const char* const LegalNotice;
    static const char* const MakerName;
    static const char* const MakerAddress;

    explicit MainPanel(MainComponent* owner);
    ~MainPanel() override;

    /** The title string: "Welcome to <product> installer" and, below it, "V<version>". */
    void SetTitle(const juce::String& productName, const juce::String& productVersion);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    juce::TextButton& GetInstallButton() noexcept { return m_InstallButton; }
    juce::HyperlinkButton& GetLink() noexcept { return m_Link; }
    const juce::AttributedString& GetTitle() const noexcept { return m_Title; }

private:
    MainComponent* const m_pOwner;
    juce::TextButton m_InstallButton { "Install" };
    juce::AttributedString m_Title;
    juce::AttributedString m_Tagline;
    juce::AttributedString m_Footer;
    juce::TextLayout m_FooterLayout;
    juce::Point<float> m_FooterPosition;
    juce::HyperlinkButton m_Link;

    JUCE_DECLARE_NON_COPYABLE(MainPanel)
};
