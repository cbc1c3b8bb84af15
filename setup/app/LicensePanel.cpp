#include "setup/app/LicensePanel.h"

#include "setup/app/MainComponent.h"

#include "CalvetResources.h"

namespace
{
constexpr int kHeaderHeight = 84;
constexpr int kMargin = 20;
constexpr int kButtonWidth = 200;
constexpr int kButtonHeight = 40;
constexpr int kButtonBottomGap = 60;
constexpr int kTextSize = 14;
} // namespace

LicensePanel::LicensePanel(MainComponent* owner) : m_pOwner(owner)
{
    m_Header.setImage(
        juce::ImageCache::getFromMemory(CalvetResources::licenseheader_jpg, CalvetResources::licenseheader_jpgSize),
        juce::RectanglePlacement::stretchToFit);
    addAndMakeVisible(m_Header);

    HTMLEditor_Style style(kTextSize, juce::Colours::darkgrey);
    style.SetupFonts(juce::Font().getTypefacePtr(), kTextSize);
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

void LicensePanel::resized()
{
    m_Header.setBounds(0, 0, getWidth(), kHeaderHeight);
    const int buttonY = getHeight() - kButtonBottomGap - kButtonHeight;
    m_AcceptButton.setBounds((getWidth() - kButtonWidth) / 2, buttonY, kButtonWidth, kButtonHeight);
    m_Viewer.setBounds(kMargin, kHeaderHeight, getWidth() - 2 * kMargin, buttonY - kMargin - kHeaderHeight);
}

void LicensePanel::buttonClicked(juce::Button* button)
{
    if (button == &m_AcceptButton && m_pOwner != nullptr)
        m_pOwner->StartInstallation();
}

void LicensePanel::OnHTMLEditorScrolledToEnd()
{
    m_AcceptButton.setEnabled(true);
}
