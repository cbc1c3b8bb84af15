#include "tests/support/gallery/GalleryPages.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLabel.h"

#include <memory>

namespace gallery
{
namespace
{
class ChromePage : public juce::Component
{
public:
    ChromePage()
    {
        m_Text.text = "The window above draws the toolkit's title bar and buttons.";
        addAndMakeVisible(m_Text);
        setSize(700, 400);
    }

    void paint(juce::Graphics& g) override { g.fillAll(findColour(CPID_Popup_Content_Bkg)); }
    void resized() override { m_Text.setBounds(20, 20, getWidth() - 40, 30); }

    void ShowTooltip()
    {
        m_Tooltip = std::make_unique<juce::TooltipWindow>(nullptr, 700);
        m_Tooltip->displayTip(localPointToGlobal(juce::Point<int>(120, 120)),
                              "Restores the factory settings\n@Applies to every selected device");
    }

private:
    KLabel m_Text;
    std::unique_ptr<juce::TooltipWindow> m_Tooltip;
};
} // namespace

std::unique_ptr<juce::Component> CreateChromePage()
{
    return std::make_unique<ChromePage>();
}

void ShowChromeTooltip(juce::Component& page)
{
    if (auto* chrome = dynamic_cast<ChromePage*>(&page))
        chrome->ShowTooltip();
}
} // namespace gallery
