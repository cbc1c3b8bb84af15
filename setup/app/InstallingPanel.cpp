/*
 * Draws the page shown during installation: logo, message and progress bar. SetProgress stores the
 * new value and asks m_ProgressUpdater for a later update, while the panel's own async update
 * switches the page to its error state with a Quit button.
 */
#include "setup/app/InstallingPanel.h"

#include "setup/app/MainComponent.h"

#include "CalvetResources.h"

const char* const InstallingPanel::InstallingText = "Installing Tarvik ...";
const char* const InstallingPanel::ErrorText = "Oooops, something went wrong...";

InstallingPanel::InstallingPanel(MainComponent* owner) : m_pOwner(owner)
{
    _SetMessage(InstallingText);
    addAndMakeVisible(m_ProgressBar);
    m_QuitButton.addListener(this);
    // Added without being made visible; handleAsyncUpdate shows it on an error.
    addChildComponent(m_QuitButton);
}

InstallingPanel::~InstallingPanel()
{
    // An update still pending must not reach a destroyed panel.
    cancelPendingUpdate();
    m_QuitButton.removeListener(this);
}

void InstallingPanel::SetProgress(double progress)
{
    m_Progress = progress;
    m_ProgressUpdater.triggerAsyncUpdate();
}

void InstallingPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
    const auto logo = juce::ImageCache::getFromMemory(CalvetResources::logo_png, CalvetResources::logo_pngSize);
    // Centres the logo: a panel 600 wide and a logo 200 wide give x = 200.
    g.drawImageAt(logo, (getWidth() - logo.getWidth()) / 2, 0);
    m_Message.draw(g, juce::Rectangle<float>(0.0f, 140.0f, (float) getWidth(), 40.0f));
}

void InstallingPanel::resized()
{
    m_ProgressBar.setBounds(40, 200, getWidth() - 80, 30);
    m_QuitButton.setBounds((getWidth() - MainComponent::ButtonWidth) / 2,
                           getHeight() - MainComponent::ButtonBottomGap - MainComponent::ButtonHeight,
                           MainComponent::ButtonWidth, MainComponent::ButtonHeight);
}

void InstallingPanel::buttonClicked(juce::Button* button)
{
    if (button == &m_QuitButton && m_pOwner != nullptr)
        m_pOwner->Quit();
}

void InstallingPanel::handleAsyncUpdate()
{
    m_bShowingError = true;
    _SetMessage(ErrorText);
    m_ProgressBar.setVisible(false);
    m_QuitButton.setVisible(true);
    repaint();
}

void InstallingPanel::_SetMessage(const juce::String& text)
{
    // append adds to the existing text, so without this reset the error would follow the
    // installing message.
    m_Message = {};
    m_Message.append(text, juce::Font(30.0f), juce::Colours::grey);
    m_Message.setJustification(juce::Justification::centred);
}
