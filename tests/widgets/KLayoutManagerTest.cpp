/*
 * Checks the layout manager shared by the widgets: the fonts it holds for each role, how it stops
 * a running animation and the margins it works out. The role fonts are compared by typeface
 * pointer with the faces of the look-and-feel, so both objects must come from the same fixture.
 * The animation tests need the message loop, because the animator's change messages arrive through
 * it and not during the call that causes them.
 */
#include "tests/widgets/ToolkitFixture.h"

using widgetstest::ToolkitTest;

namespace
{
// Counts change messages. They are delivered asynchronously, so a test has to run the loop before
// it reads the count.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

TEST_F(ToolkitTest, RoleFontsUseTheEmbeddedFacesAtTheirHeights)
{
    KLayoutManager& layout = Layout();
    KLookAndFeel& lf = LookAndFeel();
    struct Case
    {
        const juce::Font* font;
        KLookAndFeel::TypefaceSlot slot;
        float height;
    };
    const Case cases[] = {
        { &layout.m_FontLogo, KLookAndFeel::TF_Display, 36.0f },
        { &layout.m_FontDisplay, KLookAndFeel::TF_Pixel, 14.0f },
        { &layout.m_FontRegular, KLookAndFeel::TF_Regular, 17.5f },
        { &layout.m_FontBold, KLookAndFeel::TF_Bold, 17.5f },
        { &layout.m_FontSemiBold, KLookAndFeel::TF_SemiBold, 17.5f },
        { &layout.m_FontLight, KLookAndFeel::TF_Light, 17.5f },
    };
    for (const Case& c : cases)
    {
        // A null face would make the pointer comparison below meaningless, so it ends the test
        // here.
        ASSERT_NE(lf.GetTypeface(c.slot), nullptr) << c.slot;
        EXPECT_FLOAT_EQ(c.font->getHeight(), c.height) << c.slot;
        EXPECT_EQ(c.font->getTypefacePtr(), lf.GetTypeface(c.slot)) << c.slot;
    }
    EXPECT_EQ(layout.m_FontRegular.getTypefaceName(), "Noto Sans SC");
    EXPECT_EQ(layout.m_FontBold.getTypefaceStyle(), "Bold");
    EXPECT_EQ(layout.m_FontSemiBold.getTypefaceName(), "Noto Sans SC SemiBold");
    EXPECT_EQ(layout.m_FontLight.getTypefaceName(), "Noto Sans SC Light");
    EXPECT_EQ(lf.GetTypeface(KLookAndFeel::TF_Italic)->getStyle(), "Italic");

    // The faces really hold glyphs: text has a width.
    EXPECT_GT(layout.m_FontRegular.getStringWidthFloat("Tarvik"), 20.0f);
    // The same text is wider in bold than in light, which shows that two different weights are
    // really in use.
    EXPECT_GT(layout.m_FontBold.getStringWidthFloat("Tarvik"), layout.m_FontLight.getStringWidthFloat("Tarvik"));
    EXPECT_EQ(KLayoutManager::GetDefault(), &layout);
}

TEST_F(ToolkitTest, CalcLayoutOfThePlainManagerChangesNothing)
{
    KLayoutManager& layout = Layout();
    layout.m_LayoutWidth = 800;
    layout.m_LayoutHeight = 600;
    const juce::Font before = layout.m_FontBold;
    layout._CalcLayout();
    EXPECT_EQ(layout.m_LayoutWidth, 800);
    EXPECT_EQ(layout.m_LayoutHeight, 600);
    EXPECT_EQ(layout.m_FontBold, before);
}

TEST_F(ToolkitTest, CancelAnimatingLeavesAStillComponentAlone)
{
    KLayoutManager& layout = Layout();
    ChangeCounter changes;
    layout.m_Animator.addChangeListener(&changes);
    juce::Component component;
    component.setBounds(10, 20, 30, 40);
    layout.CancelAnimating(&component);
    layout.CancelAnimating(nullptr);
    // Without this wait the count would be 0 even if a change message had been posted.
    m_Loop.RunFor(50);
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(10, 20, 30, 40));
    EXPECT_EQ(changes.count, 0);
    layout.m_Animator.removeChangeListener(&changes);
}

TEST_F(ToolkitTest, CancelAnimatingKeepsTheNewSizeAtTheFinalPosition)
{
    KLayoutManager& layout = Layout();
    juce::Component parent;
    parent.setSize(800, 600);
    juce::Component component;
    parent.addAndMakeVisible(component);
    component.setBounds(0, 0, 100, 50);

    // Five seconds is far longer than the wait that follows, so the animation is still running
    // when it is cancelled.
    layout.m_Animator.animateComponent(&component, { 200, 0, 100, 50 }, 1.0f, 5000, false, 1.0, 1.0);
    ASSERT_TRUE(layout.m_Animator.isAnimating(&component));
    m_Loop.RunFor(30); // deliver the start's own change message first
    // The animation still aims at 100 x 50, so the size and its target now disagree.
    component.setSize(300, 60);

    ChangeCounter changes;
    layout.m_Animator.addChangeListener(&changes);
    layout.CancelAnimating(&component);
    EXPECT_FALSE(layout.m_Animator.isAnimating(&component));
    // The position comes from the animation's target (200, 0), the size from the component itself
    // (300 x 60).
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(200, 0, 300, 60));
    m_Loop.RunUntil([&] { return changes.count > 0; }, 2000);
    // The wait above ends at the first message; this one gives a second message the time to show
    // up.
    m_Loop.RunFor(30);
    EXPECT_EQ(changes.count, 1);
    // The animator keeps a plain pointer to the listener, which is about to go out of scope.
    layout.m_Animator.removeChangeListener(&changes);
}

TEST(KLayoutManagerMargins, FollowTheMarginTypeTable)
{
    struct Case
    {
        KLayoutManager::MarginType type;
        int width, height, margin;
    };
    // The thirds are whole-number divisions that drop the rest: 24 / 3 and 26 / 3 both give 8, and
    // 50 / 3 gives 16. The type cast from 9 yields 0, like MT_None.
    const Case cases[] = {
        { KLayoutManager::MT_None, 50, 24, 0 },
        { KLayoutManager::MT_2, 50, 24, 2 },
        { KLayoutManager::MT_7, 50, 24, 7 },
        { KLayoutManager::MT_10, 50, 24, 10 },
        { KLayoutManager::MT_20, 50, 24, 20 },
        { KLayoutManager::MT_ThirdOfHeight, 50, 24, 8 },
        { KLayoutManager::MT_ThirdOfHeight, 50, 26, 8 },
        { KLayoutManager::MT_ThirdOfWidth, 50, 24, 16 },
        { (KLayoutManager::MarginType) 9, 50, 24, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KLayoutManager::GetMargin(c.type, c.width, c.height), c.margin) << c.type;
}
