#include "tests/widgets/ToolkitFixture.h"
#include "widgets/popups/BlurOverlayComponent.h"
#include "widgets/look/ColourPalette.h"

using widgetstest::ToolkitTest;

namespace
{
/** A covered component in one colour that counts how often it was painted. */
struct Covered : juce::Component
{
    void paint(juce::Graphics& g) override
    {
        ++paints;
        g.fillAll(juce::Colours::blue);
    }
    int paints = 0;
};

/** An overlay that draws a red frame over its background, so a snapshot that caught it would show red. */
struct RedOverlay : BlurOverlayComponent
{
    using BlurOverlayComponent::BlurOverlayComponent;
    void paint(juce::Graphics& g) override
    {
        BlurOverlayComponent::paint(g);
        g.setColour(juce::Colours::red);
        g.drawRect(getLocalBounds(), 20);
    }
    void SetMode(int mode) { m_backgroundMode = mode; }
};
} // namespace

TEST_F(ToolkitTest, BlurOverlayCoversItsComponentAndFollowsItsSize)
{
    Covered covered;
    covered.setSize(400, 300);
    RedOverlay overlay(&covered);
    EXPECT_EQ(overlay.getParentComponent(), &covered);
    EXPECT_FALSE(overlay.isVisible());

    m_Loop.RunUntil([&] { return overlay.getWidth() == 400; });
    EXPECT_EQ(overlay.getBounds(), juce::Rectangle<int>(0, 0, 400, 300));

    covered.setSize(1000, 700);
    m_Loop.RunUntil([&] { return overlay.getWidth() == 1000; });
    EXPECT_EQ(overlay.getBounds(), juce::Rectangle<int>(0, 0, 1000, 700));
}

TEST_F(ToolkitTest, BlurOverlaySnapshotIsShrunkBlurredAndNeverShowsTheOverlay)
{
    Covered covered;
    covered.setSize(1000, 700);
    RedOverlay overlay(&covered);
    overlay.resized();
    EXPECT_FALSE(overlay.GetBackgroundImage().isValid()); // hidden: no snapshot

    const int paintsBefore = covered.paints;
    overlay.setVisible(true);
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(covered.paints, paintsBefore + 1); // one snapshot, the hide and show inside it take none

    const auto& image = overlay.GetBackgroundImage();
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 571);
    EXPECT_EQ(image.getHeight(), 400);
    // Blue throughout: the red frame of the overlay is not in its own background.
    for (auto p : { juce::Point<int>(1, 1), juce::Point<int>(5, 200), juce::Point<int>(285, 200) })
    {
        const auto colour = image.getPixelAt(p.x, p.y);
        EXPECT_EQ(colour.getRed(), 0) << p.toString();
        EXPECT_GT(colour.getBlue(), 200) << p.toString();
    }

    overlay.setVisible(false);
    EXPECT_EQ(covered.paints, paintsBefore + 1);
    overlay.setVisible(true);
    EXPECT_EQ(covered.paints, paintsBefore + 2);

    // The stretched image fills the overlay.
    const auto rendered = widgetstest::Render(overlay);
    EXPECT_EQ(rendered.getPixelAt(500, 350).getBlue(), image.getPixelAt(285, 200).getBlue());
}

TEST_F(ToolkitTest, BlurOverlayPlainFillTakesNoSnapshotAndOtherModesDrawNothing)
{
    Covered covered;
    covered.setSize(300, 200);
    RedOverlay overlay(&covered);
    overlay.resized();
    overlay.SetMode(BlurOverlayComponent::BM_PlainFill);
    const int paintsBefore = covered.paints;
    overlay.setVisible(true);
    overlay.refreshBackgroundImage();
    EXPECT_EQ(covered.paints, paintsBefore);
    EXPECT_FALSE(overlay.GetBackgroundImage().isValid());

    const juce::Colour fill = overlay.findColour(CPID_Popup_SemiTransparentBackground);
    EXPECT_EQ(fill.getARGB(), 0xcc17191au);
    auto image = widgetstest::Render(overlay);
    EXPECT_EQ(image.getPixelAt(150, 100).getAlpha(), fill.getAlpha());
    EXPECT_NEAR(image.getPixelAt(150, 100).getRed(), fill.getRed(), 1);

    overlay.SetMode(2);
    image = widgetstest::Render(overlay);
    EXPECT_EQ(image.getPixelAt(150, 100).getAlpha(), 0);
}
