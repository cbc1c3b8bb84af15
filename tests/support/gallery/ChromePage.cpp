#include "tests/support/gallery/GalleryPages.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLabel.h"

#include <memory>

namespace gallery
{
namespace
{
/** A tooltip that stays once shown: the standard one hides itself when no widget with a tip is under the
    mouse, which on the test's X server is any moment. */
class StayingTooltip : public juce::TooltipWindow
{
public:
    StayingTooltip() : juce::TooltipWindow(nullptr, 700) {}

private:
    void timerCallback() override {}
};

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
        m_Tooltip = std::make_unique<StayingTooltip>();
        m_Tooltip->displayTip(localPointToGlobal(juce::Point<int>(120, 120)),
                              "Restores the factory settings\n@Applies to every selected device");
    }

    bool IsTooltipShown() const { return m_Tooltip != nullptr && m_Tooltip->isShowing(); }

private:
    KLabel m_Text;
    std::unique_ptr<StayingTooltip> m_Tooltip;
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

bool IsChromeTooltipShown(juce::Component& page)
{
    auto* chrome = dynamic_cast<ChromePage*>(&page);
    return chrome == nullptr || chrome->IsTooltipShown();
}
} // namespace gallery
