/*
 * Draws the welcome page and hands a click on its button to MainComponent::ShowLicense. The
 * constructor fills the tagline and footer, SetTitle supplies the title once the installer's
 * product name and version are known, and resized prepares the footer layout and position that
 * paint then only draws. The footer is half drawn text, half child component: the notice is
 * painted and the link placed right behind it.
 */
#include "setup/app/MainPanel.h"

#include "setup/app/MainComponent.h"

#include "CalvetResources.h"

const char* const MainPanel::Tagline = "System configuration management tool";
const char* const MainPanel::LegalNotice = "Copyright 2026 ";
const char* const MainPanel::MakerName = "Korvane";
const char* const MainPanel::MakerAddress = "https://www.korvane.example";

namespace
{
constexpr float kTextSize = 14.0f;
constexpr int kFooterY = 350;
constexpr int kButtonY = 260;
} // namespace

MainPanel::MainPanel(MainComponent* owner) : m_pOwner(owner)
{
    m_Tagline.append(Tagline, juce::Font(kTextSize), juce::Colours::grey);
    m_Tagline.setJustification(juce::Justification::centred);
    m_Footer.append(LegalNotice, juce::Font(kTextSize), juce::Colours::grey);
    // Left-justified, so the line starts at the layout's own left edge; resized does the centring,
    // because the notice and the link must be centred as one.
    m_Footer.setJustification(juce::Justification::topLeft);

    m_Link.setButtonText(MakerName);
    m_Link.setURL(juce::URL(MakerAddress));
    // False keeps the font at this size instead of fitting it to the button's height, so the width
    // measured in resized stays right.
    m_Link.setFont(juce::Font(kTextSize), false);
    addAndMakeVisible(m_Link);

    m_InstallButton.addListener(this);
    addAndMakeVisible(m_InstallButton);
}

MainPanel::~MainPanel()
{
    m_InstallButton.removeListener(this);
}

void MainPanel::SetTitle(const juce::String& productName, const juce::String& productVersion)
{
    // Appending adds to the existing text, so without this reset a second call would show both
    // titles.
    m_Title = {};
    m_Title.append("Welcome to " + productName + " installer", juce::Font(30.0f), juce::Colours::grey);
    m_Title.append("\n\nV" + productVersion, juce::Font(kTextSize), juce::Colours::grey);
    m_Title.setJustification(juce::Justification::centred);
    repaint();
}

void MainPanel::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::white);
    // The cache keeps the decoded picture, so repeated paints need not decode it each time.
    const auto logo = juce::ImageCache::getFromMemory(CalvetResources::logo_png, CalvetResources::logo_pngSize);
    g.drawImageAt(logo, (getWidth() - logo.getWidth()) / 2, 0);
    m_Title.draw(g, juce::Rectangle<float>(0.0f, 140.0f, (float) getWidth(), 40.0f));
    m_Tagline.draw(g, juce::Rectangle<float>(0.0f, 200.0f, (float) getWidth(), 20.0f));
    m_FooterLayout.draw(g, juce::Rectangle<float>(m_FooterPosition.x, m_FooterPosition.y, m_FooterLayout.getWidth(),
                                                  m_FooterLayout.getHeight()));
}

void MainPanel::resized()
{
    m_FooterLayout.createLayout(m_Footer, (float) getWidth());
    // The layout spans the page; its line is as wide as the notice itself.
    const float textWidth =
        m_FooterLayout.getNumLines() > 0 ? m_FooterLayout.getLine(0).getLineBoundsX().getLength() : 0.0f;
    const int linkWidth = juce::Font(kTextSize).getStringWidth(MakerName) + 6;
    // Centres notice and link together: on a 480 wide page, a notice of 100 and a link of 50 give
    // left = 165, the link at 265 and 165 free on the right.
    const float left = ((float) getWidth() - textWidth - (float) linkWidth) / 2.0f;
    m_FooterPosition = { left, (float) kFooterY };
    m_Link.setBounds(juce::roundToInt(left + textWidth), kFooterY, linkWidth, 14);
    m_InstallButton.setBounds((getWidth() - MainComponent::ButtonWidth) / 2, kButtonY, MainComponent::ButtonWidth,
                              MainComponent::ButtonHeight);
}

void MainPanel::buttonClicked(juce::Button* button)
{
    if (button == &m_InstallButton && m_pOwner != nullptr)
        m_pOwner->ShowLicense();
}
