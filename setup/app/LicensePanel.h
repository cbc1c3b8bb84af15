#pragma once

#include "widgets/markup/HTMLEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MainComponent;

/** The licence page: the header picture, the licence text in the HTML viewer and the "Accept" button, which is
    enabled once the text was scrolled to its end. Message thread only. */
class LicensePanel : public juce::Component, public juce::Button::Listener, public HTMLEditor::Listener
{
public:
    explicit LicensePanel(MainComponent* owner);
    ~LicensePanel() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void OnHTMLEditorScrolledToEnd() override;

    juce::TextButton& GetAcceptButton() noexcept { return m_AcceptButton; }
    HTMLEditor& GetViewer() noexcept { return m_Viewer; }

private:
    MainComponent* const m_pOwner;
    juce::ImageComponent m_Header;
    HTMLEditor m_Viewer { nullptr, false, this };
    juce::TextButton m_AcceptButton { "Accept" };

    JUCE_DECLARE_NON_COPYABLE(LicensePanel)
};
