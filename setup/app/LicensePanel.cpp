/*
 * Shows the licence and holds back the installation until its text has been read to the end. The
 * constructor loads the embedded picture and text and disables the button; the viewer's
 * scrolled-to-end callback enables it, and a click passes control to
 * MainComponent::StartInstallation.
 */
#include "setup/app/LicensePanel.h"

#include "setup/app/MainComponent.h"

#include "CalvetResources.h"

namespace
{
constexpr int kHeaderHeight = 84;
constexpr int kMargin = 20;
constexpr int kLicenseTextSize = 14;
} // namespace

LicensePanel::LicensePanel(MainComponent* owner) : m_pOwner(owner)
{
    m_Header.setImage(
        juce::ImageCache::getFromMemory(CalvetResources::licenseheader_jpg, CalvetResources::licenseheader_jpgSize),
        juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible(m_Header);

    HTMLEditor_Style style(kLicenseTextSize, juce::Colours::darkgrey);
    style.SetupFonts(juce::Font().getTypefacePtr(), kLicenseTextSize);
    m_Viewer.style = style;
    m_Viewer.SetDocument(
        juce::String::fromUTF8(CalvetResources::license_html, CalvetResources::license_htmlSize).trim());
    addAndMakeVisible(m_Viewer);

    m_AcceptButton.setEnabled(false);
    m_AcceptButton.addListener(this);
    addAndMakeVisible(m_AcceptButton);
}

LicensePanel::~LicensePanel()
{
    m_AcceptButton.removeListener(this);
}

void LicensePanel::paint(juce::Graphics& g)
{
    // The viewer draws no background of its own: the dark grey text needs the page's white behind it.
    g.fillAll(juce::Colours::white);
}

void LicensePanel::resized()
{
    m_Header.setBounds(0, 0, getWidth(), kHeaderHeight);
    // The viewer takes what the header and button leave: at 800 by 700 the button starts at 700 -
    // 60 - 40 = 600, so the viewer is 600 - 20 - 84 = 496 high and 760 wide.
    const int buttonY = getHeight() - MainComponent::ButtonBottomGap - MainComponent::ButtonHeight;
    m_AcceptButton.setBounds((getWidth() - MainComponent::ButtonWidth) / 2, buttonY, MainComponent::ButtonWidth,
                             MainComponent::ButtonHeight);
    m_Viewer.setBounds(kMargin, kHeaderHeight, getWidth() - 2 * kMargin, buttonY - kMargin - kHeaderHeight);
}

void LicensePanel::buttonClicked(juce::Button* button)
{
    if (button == &m_AcceptButton && m_pOwner != nullptr)
        m_pOwner->StartInstallation();
}

void LicensePanel::OnHTMLEditorScrolledToEnd()
{
    // Nothing here disables the button again, so scrolling back up leaves it enabled.
    m_AcceptButton.setEnabled(true);
}
