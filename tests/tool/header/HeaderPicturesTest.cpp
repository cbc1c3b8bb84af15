// The header with its icons in working modes 0 and 3: screenshots/tool/header-mode0.png and header-mode3.png
// (the header as drawn, with the save and take-over buttons shown, and its left part and page buttons at twice
// the size below it, for the eye).
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/header/HeaderComponent.h"
#include "tool/pages/PageIDs.h"
#include "tool/pages/look/MyLayoutManager.h"

namespace
{
// Before main, so the first window finds the window-manager atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();

struct HeaderCase
{
    WorkingMode mode;
    const char* file;
};

class HeaderPictures : public shelltest::ShellTest, public ::testing::WithParamInterface<HeaderCase>
{
protected:
    HeaderPictures() : ShellTest(GetParam().mode) {}
};

/** How many pixels of the area differ clearly from the header's background. */
int CountDrawnPixels(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const juce::Colour p = image.getPixelAt(x, y);
            if (std::abs(p.getBrightness() - background.getBrightness()) > 0.15f)
                ++count;
        }
    return count;
}

TEST_P(HeaderPictures, TheButtonsShowTheirIcons)
{
    auto* layout = MyLookAndFeel::GetDefaultLayout();
    ASSERT_NE(layout, nullptr);
    const int width = 1280;
    layout->m_LayoutWidth = width;
    layout->m_LayoutHeight = 870;
    layout->_CalcLayout();
    layout->_UpdateFonts();
    const int height = layout->m_HeaderHeight;

    juce::DocumentWindow window("TARVIK", juce::Colours::black, 0);
    window.setUsingNativeTitleBar(true);
    HeaderComponent header;
    window.setContentNonOwned(&header, false);
    window.setBounds(20, 20, width, height);
    header.setBounds(0, 0, width, height);
    header.GetSaveButton().setVisible(true);
    header.GetTakeOverButton().setVisible(true);
    header.SetCurrentPage(PageID_SystemAssets);
    header.resized();
    window.setVisible(true);
    m_Loop.RunFor(300);

    const juce::Image shot = header.createComponentSnapshot(header.getLocalBounds());
    const juce::Colour background = header.findColour(CPID_Header_Bkg);

    // Each page button draws its icon in the square left of its caption.
    for (int page = PageID_SelectDevices; page <= PageID_OnlineSystems; ++page)
    {
        auto* button = header.GetPageButton(page);
        ASSERT_NE(button, nullptr) << page;
        const auto b = button->getBounds();
        EXPECT_GT(CountDrawnPixels(shot, b.withWidth(b.getHeight()).reduced(4), background), 20) << page;
    }

    // The header, then its left part and page buttons at twice the size.
    const int left = layout->m_PageStart - 160;
    const juce::Rectangle<int> detail(juce::jmax(left, 0), 0, 160 + 5 * layout->m_PageButtonWidth + 4 * 2, height);
    const juce::Image zoomed =
        shot.getClippedImage(detail).rescaled(detail.getWidth() * 2, height * 2, juce::Graphics::lowResamplingQuality);
    juce::Image sheet(juce::Image::RGB, width, height + 8 + zoomed.getHeight(), true);
    {
        juce::Graphics g(sheet);
        g.fillAll(juce::Colours::black);
        g.drawImageAt(shot, 0, 0);
        g.drawImageAt(zoomed, (width - zoomed.getWidth()) / 2, height + 8);
    }
    const auto file = testsupport::ScreenshotFolder("tool").getChildFile(GetParam().file);
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(sheet, out));

    window.clearContentComponent();
}

const HeaderCase kCases[] = {
    { WM_HardProduction, "header-mode0.png" },
    { WM_Development, "header-mode3.png" },
};
INSTANTIATE_TEST_SUITE_P(Modes, HeaderPictures, ::testing::ValuesIn(kCases));
} // namespace
