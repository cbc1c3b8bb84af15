/*
 * Checks the look and feel's title bar and tooltips, the shadow flag of a component, and the
 * helper that changes a component's cursor inside a zone. Drawing goes into images in memory,
 * whose pixels are then compared with fixed colours, and expected tooltip sizes are derived from
 * the measured text layout. The cursor tests hand mouse events straight to the enhancer and mostly
 * call its timer callback by hand, so the tick count is exact. Only the last test runs the message
 * loop, to show that the real timer gets to the same end.
 */
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/base/ComponentEnhancer.h"
#include "widgets/look/KLookAndFeel_DocumentWindowButton.h"
#include "widgets/look/KLookAndFeel_DocumentWindowSVGButton.h"
#include "widgets/base/ShadowedComponent.h"

#include <memory>

using widgetstest::ToolkitTest;

TEST_F(ToolkitTest, DocumentWindowButtonsByType)
{
    KLookAndFeel& lf = LookAndFeel();
    // The factory returns a bare pointer and the caller owns the button, hence the immediate
    // wrapping.
    std::unique_ptr<juce::Button> minimise(lf.createDocumentWindowButton(juce::DocumentWindow::minimiseButton));
    std::unique_ptr<juce::Button> maximise(lf.createDocumentWindowButton(juce::DocumentWindow::maximiseButton));
    std::unique_ptr<juce::Button> close(lf.createDocumentWindowButton(juce::DocumentWindow::closeButton));
    // The button types are bit flags (minimise 1, maximise 2, close 4), so 3 is two of them
    // combined and matches no single type; the factory answers with null.
    std::unique_ptr<juce::Button> other(lf.createDocumentWindowButton(3));

    ASSERT_NE(dynamic_cast<KLookAndFeel_DocumentWindowButton*>(minimise.get()), nullptr);
    ASSERT_NE(dynamic_cast<KLookAndFeel_DocumentWindowButton*>(maximise.get()), nullptr);
    auto* svgClose = dynamic_cast<KLookAndFeel_DocumentWindowSVGButton*>(close.get());
    ASSERT_NE(svgClose, nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(minimise->getName(), "minimise");
    EXPECT_EQ(maximise->getName(), "maximise");
    EXPECT_EQ(close->getName(), "close");

    // The close button's cross is built at once, in the header text colour, inset by 7 pixels.
    ASSERT_NE(svgClose->GetFirstDrawable(), nullptr);
    EXPECT_EQ(svgClose->GetFirstColour().getARGB(), 0xFFB3B3B3u);
    close->setSize(40, 30);
    // 40 x 30 less 7 on each side leaves 26 x 16, starting at (7, 7).
    EXPECT_EQ(svgClose->GetFirstDrawable()->getBounds(), juce::Rectangle<int>(7, 7, 26, 16));

    // A disabled close button draws its cross darker.
    close->setEnabled(false);
    svgClose->_UpdateDrawablesColours();
    EXPECT_EQ(svgClose->GetFirstColour().getARGB(), juce::Colour(0xFFB3B3B3).darker(0.4f).getARGB());
}

TEST_F(ToolkitTest, TitleBarFillsWithTheHeaderColourUnlessEmpty)
{
    juce::DocumentWindow window("Title", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    juce::Image image(juce::Image::ARGB, 300, 30, true);
    {
        juce::Graphics g(image);
        // First a width of 0, then a height of 0: neither call may touch the image, which starts
        // fully transparent.
        LookAndFeel().drawDocumentWindowTitleBar(window, g, 0, 30, 0, 300, nullptr, true);
        LookAndFeel().drawDocumentWindowTitleBar(window, g, 300, 0, 0, 300, nullptr, true);
    }
    // The top byte of an ARGB pixel is its alpha; 0 means that nothing was drawn here.
    EXPECT_EQ(widgetstest::PixelAt(image, 150, 15) >> 24, 0u);
    {
        juce::Graphics g(image);
        LookAndFeel().drawDocumentWindowTitleBar(window, g, 300, 30, 10, 100, nullptr, true);
    }
    // x = 290 lies right of the title space (10 to 110), so this pixel shows the bar's fill and
    // not a glyph, and proves that the fill spans the full width.
    EXPECT_EQ(widgetstest::PixelAt(image, 290, 2), 0xFF475C66u);
    // The title text starts at the title space, left-aligned.
    const juce::Rectangle<int> text = widgetstest::BoundsOfColour(image, juce::Colour(0xFFB3B3B3), 40);
    ASSERT_FALSE(text.isEmpty());
    // A range and not an exact value, because a glyph's ink may begin slightly right of where its
    // text is placed.
    EXPECT_GE(text.getX(), 10);
    EXPECT_LE(text.getX(), 14);
}

TEST_F(ToolkitTest, TooltipLayoutMarksBoldLinesAndEndsEveryLine)
{
    const juce::TextLayout layout = KLookAndFeel::MyLayoutTooltipText("First line\n@Second line", juce::Colours::red);
    // Fatal when it fails: the two getLine calls below need both indexes to exist.
    ASSERT_GE(layout.getNumLines(), 2);
    const juce::TextLayout::Line& first = layout.getLine(0);
    const juce::TextLayout::Line& second = layout.getLine(1);
    ASSERT_FALSE(first.runs.isEmpty());
    ASSERT_FALSE(second.runs.isEmpty());
    EXPECT_FALSE(first.runs[0]->font.isBold());
    EXPECT_TRUE(second.runs[0]->font.isBold());
    EXPECT_FLOAT_EQ(second.runs[0]->font.getHeight(), 13.0f);
    EXPECT_EQ(second.runs[0]->colour, juce::Colours::red);
    // The mark is not shown: the bold line has the glyphs of the same line given without it.
    const juce::TextLayout plain = KLookAndFeel::MyLayoutTooltipText("Second line", juce::Colours::red);
    // A mark left in the text would add a glyph to the bold line.
    EXPECT_EQ(second.runs[0]->glyphs.size(), plain.getLine(0).runs[0]->glyphs.size());
    EXPECT_LE(layout.getWidth(), 400.0f);
}

TEST_F(ToolkitTest, TooltipStaysInsideTheParentAreaAwayFromThePointer)
{
    KLookAndFeel& lf = LookAndFeel();
    const juce::Rectangle<int> area(0, 0, 1000, 800);
    const juce::String tip("A tip\n@In bold");
    const juce::TextLayout layout = KLookAndFeel::MyLayoutTooltipText(tip, juce::Colours::black);
    // The box is the text plus 14 across and 6 down, cut to whole pixels. Taken from the measured
    // layout, the expected size holds whatever font the machine supplies.
    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 6.0f);

    struct Case
    {
        juce::Point<int> pointer;
        juce::Point<int> topLeft;
    };
    // The pointer's half of the 1000 x 800 area picks the side. On the left the box starts 24
    // right of the pointer (100 gives 124); on the right it ends 12 before it (900 gives 888). In
    // the upper half it starts 6 below (100 gives 106); in the lower half it ends 6 above (700
    // gives 694).
    const Case cases[] = {
        { { 100, 100 }, { 124, 106 } },            // upper left: right of and below the pointer
        { { 900, 100 }, { 900 - (w + 12), 106 } }, // right half: left of the pointer
        { { 100, 700 }, { 124, 700 - (h + 6) } },  // lower half: above the pointer
        { { 900, 700 }, { 900 - (w + 12), 700 - (h + 6) } },
    };
    for (const Case& c : cases)
    {
        const juce::Rectangle<int> bounds = lf.getTooltipBounds(tip, c.pointer, area);
        EXPECT_EQ(bounds, juce::Rectangle<int>(c.topLeft.x, c.topLeft.y, w, h)) << c.pointer.toString();
    }

    // Near an edge it is moved inside; in a tiny area it is clipped to it.
    EXPECT_TRUE(area.contains(lf.getTooltipBounds(tip, { 499, 799 }, area)));
    EXPECT_TRUE(area.contains(lf.getTooltipBounds(tip, { 1, 1 }, area)));
    const juce::Rectangle<int> tiny(0, 0, 20, 10);
    EXPECT_EQ(lf.getTooltipBounds(tip, { 5, 5 }, tiny), tiny);
}

TEST_F(ToolkitTest, TooltipIsDrawnInThePaletteColours)
{
    juce::Image image(juce::Image::ARGB, 120, 40, true);
    {
        juce::Graphics g(image);
        LookAndFeel().drawTooltip(g, "Tip", 120, 40);
    }
    EXPECT_EQ(widgetstest::PixelAt(image, 100, 30), 0xFF475C66u);
    // The shift binds tighter than the comparison, so this compares the alpha alone: a corner
    // pixel that is empty or only partly covered passes.
    EXPECT_EQ(widgetstest::PixelAt(image, 0, 0) >> 24 < 0xFF, true); // rounded corner
    EXPECT_FALSE(widgetstest::BoundsOfColour(image, juce::Colour(0xFFB3B3B3), 30).isEmpty());
}

TEST_F(ToolkitTest, ShadowedComponentCarriesTheStandardShadowOnRequest)
{
    ShadowedComponent plain(false, "plain");
    ShadowedComponent shadowed(true, "shadowed");
    EXPECT_EQ(plain.getName(), "plain");
    EXPECT_FALSE(plain.HasShadow());
    EXPECT_TRUE(shadowed.HasShadow());

    // The shadow itself is drawn by the shadower's own windows; the gallery's screenshots show it.
}

namespace
{
struct EnhancerFixture
{
    EnhancerFixture()
    {
        component.setSize(100, 100);
        component.addAndMakeVisible(child);
        child.setBounds(40, 40, 20, 20);
        // The zone runs from 10 up to but not including 60 on both axes, and the child at (40, 40)
        // lies wholly inside it.
        enhancer.m_ZoneX = 10;
        enhancer.m_ZoneY = 10;
        enhancer.m_ZoneWidth = 50;
        enhancer.m_ZoneHeight = 50;
        enhancer.m_CursorKind = ComponentEnhancer::CK_DraggingHand;
    }
    // Calls the handler directly, so the position of the real pointer plays no part.
    void Move(juce::Component& c, float x, float y) { enhancer.mouseMove(widgetstest::MouseAt(c, { x, y })); }

    juce::Component component;
    juce::Component child;
    // Declared after the component it is given: members are destroyed in reverse order, so the
    // enhancer goes while that component still exists.
    ComponentEnhancer enhancer { &component };
    // Made with the fixture: a cursor made before main opens the window system, which then outlives the
    // toolkit's shutdown.
    const juce::MouseCursor hand { juce::MouseCursor::DraggingHandCursor };
};

} // namespace

TEST_F(ToolkitTest, EnhancerShowsItsCursorOnlyInsideTheZone)
{
    EnhancerFixture f;
    struct Case
    {
        float x, y;
        bool inside;
    };
    // Both ends of the zone are tried: 10 and 59 are inside, 60 (10 + 50) and 9 are outside.
    const Case cases[] = { { 10, 10, true }, { 59, 59, true }, { 60, 30, false }, { 30, 60, false }, { 9, 30, false } };
    for (const Case& c : cases)
    {
        f.Move(f.component, c.x, c.y);
        EXPECT_EQ(f.component.getMouseCursor() == f.hand, c.inside) << c.x << "," << c.y;
        EXPECT_EQ(f.enhancer.IsArmed(), c.inside) << c.x << "," << c.y;
    }

    // Events from a child count in the watched component's coordinates: (5, 5) in the child is (45, 45).
    f.Move(f.child, 5, 5);
    // Taken unconverted, (5, 5) would be outside the zone, so the hand appears only if the
    // position was translated. The last case above left the cursor off.
    EXPECT_TRUE(f.component.getMouseCursor() == f.hand);

    f.enhancer.mouseExit(widgetstest::MouseAt(f.component, { 200, 200 }));
    EXPECT_FALSE(f.component.getMouseCursor() == f.hand);
    EXPECT_FALSE(f.enhancer.IsArmed());

    // The initial zone of 0 x 0 never matches.
    juce::Component other;
    other.setSize(50, 50);
    ComponentEnhancer empty(&other);
    // With a cursor kind set, the empty zone is the one thing left to keep the hand away.
    empty.m_CursorKind = ComponentEnhancer::CK_DraggingHand;
    // (0, 0) is the zone's own corner, which a test that included the far edge would wrongly
    // accept.
    empty.mouseMove(widgetstest::MouseAt(other, { 0, 0 }));
    EXPECT_FALSE(other.getMouseCursor() == f.hand);
}

TEST_F(ToolkitTest, EnhancerRevertsAtTheFifthTickAndStopsAtTheSixth)
{
    EnhancerFixture f;
    f.Move(f.component, 20, 20);
    EXPECT_EQ(f.enhancer.GetPeriod(), 100);
    // The loop does not run here, so no real tick can add to the ones counted by hand.
    for (int tick = 1; tick <= 4; ++tick)
    {
        f.enhancer.sharedTimerCallback();
        EXPECT_TRUE(f.component.getMouseCursor() == f.hand) << tick;
    }
    f.enhancer.sharedTimerCallback();
    EXPECT_FALSE(f.component.getMouseCursor() == f.hand);
    // The revert leaves the timer armed for one more tick; at a period of 100 ms that is 500 ms to
    // the revert and 600 ms to the stop.
    EXPECT_TRUE(f.enhancer.IsArmed());
    f.enhancer.sharedTimerCallback();
    EXPECT_FALSE(f.enhancer.IsArmed());

    // Without auto-revert the cursor stays and no timer runs.
    f.enhancer.m_AutoRevert = false;
    f.Move(f.component, 20, 20);
    EXPECT_FALSE(f.enhancer.IsArmed());
    EXPECT_TRUE(f.component.getMouseCursor() == f.hand);

    // A kind changed by the owner takes effect at the next move.
    f.enhancer.m_CursorKind = ComponentEnhancer::CK_CustomImage;
    EXPECT_TRUE(f.component.getMouseCursor() == f.hand);
    f.Move(f.component, 21, 21);
    EXPECT_FALSE(f.component.getMouseCursor() == f.hand);
    // The custom image differs from the hand and from the default cursor too, so the change is not
    // a mere reset.
    EXPECT_FALSE(f.component.getMouseCursor() == juce::MouseCursor());
}

TEST_F(ToolkitTest, EnhancerTimerRunsOnTheSharedTimers)
{
    EnhancerFixture f;
    f.Move(f.component, 20, 20);
    // Waits for the disarming and not for the cursor: the stop comes one tick after the revert, so
    // the hand must be gone by then. Six ticks of 100 ms fit well within the limit.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return ! f.enhancer.IsArmed(); }, 10000));
    EXPECT_FALSE(f.component.getMouseCursor() == f.hand);
}
