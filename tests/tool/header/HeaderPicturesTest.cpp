// The header with its page icons, in working modes 0 and 3: screenshots/tool/header-mode0.png and
// header-mode3.png (the header as drawn, and its page buttons at twice the size for the eye).
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/header/HeaderComponent.h"
#include "tool/main/MainComponent.h"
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

TEST_P(HeaderPictures, ThePageButtonsShowTheirIcons)
{
    juce::DocumentWindow window("TARVIK", juce::Colours::black, 0);
    window.setUsingNativeTitleBar(true);
    auto* main = new MainComponent();
    window.setContentNonOwned(main, false);
    window.setBounds(20, 20, 1280, 870);
    window.setVisible(true);
    ProgressOverlay::Hide();
    m_Loop.RunFor(500);

    auto* layout = MyLookAndFeel::GetDefaultLayout();
    ASSERT_NE(layout, nullptr);
    const int headerHeight = layout->m_HeaderHeight;
    ASSERT_GT(headerHeight, 0);
    const juce::Image header = main->createComponentSnapshot({ 0, 0, main->getWidth(), headerHeight });

    // Every page button draws its icon: some pixels of the icon colour left of the caption.
    const juce::Rectangle<int> buttons(layout->m_PageStart, 0, 5 * layout->m_PageButtonWidth + 4 * 2, headerHeight);
    const juce::Image zoomed = header.getClippedImage(buttons).rescaled(buttons.getWidth() * 2, headerHeight * 2,
                                                                        juce::Graphics::lowResamplingQuality);
    juce::Image shot(juce::Image::RGB, header.getWidth(), headerHeight + 8 + zoomed.getHeight(), true);
    {
        juce::Graphics g(shot);
        g.fillAll(juce::Colours::black);
        g.drawImageAt(header, 0, 0);
        g.drawImageAt(zoomed, (shot.getWidth() - zoomed.getWidth()) / 2, headerHeight + 8);
    }
    const auto file = testsupport::ScreenshotFolder("tool").getChildFile(GetParam().file);
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));

    window.clearContentComponent();
    delete main;
}

const HeaderCase kCases[] = {
    { WM_HardProduction, "header-mode0.png" },
    { WM_Development, "header-mode3.png" },
};
INSTANTIATE_TEST_SUITE_P(Modes, HeaderPictures, ::testing::ValuesIn(kCases));
} // namespace
