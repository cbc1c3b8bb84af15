#include "tests/widgets/ToolkitFixture.h"
#include "widgets/logo/AnimationRecorder.h"
#include "widgets/logo/KR_Anim2.h"
#include "widgets/logo/KR_Anim3.h"
#include "widgets/logo/KR_Anim4.h"
#include "widgets/logo/KR_Triangle3.h"
#include "widgets/logo/KorvaneK.h"
#include "widgets/logo/KorvaneKAssets.h"

#include <cmath>
#include <vector>

using widgetstest::ToolkitTest;

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

juce::uint32 Scaled(juce::uint32 argb, float factor, int times)
{
    for (int i = 0; i < times; ++i)
        argb = KR_Triangle::ScaleColour(argb, factor);
    return argb;
}

const char* const kTwoTriangles =
    R"(<svg><path d="M0,0 L10,0 L0,10 L0,0 Z M10,10 L20,10 L10,20 L10,10 Z" fill="#fff"/></svg>)";
} // namespace

TEST_F(ToolkitTest, LogoIsReadFromItsClosedTriangles)
{
    KorvaneK logo("test", kTwoTriangles);
    ASSERT_EQ(logo.GetPathCount(), 2);
    EXPECT_EQ(logo.GetExtent(), juce::Point<float>(20.0f, 20.0f));
    // Moved so that the extent is centred on the origin.
    EXPECT_EQ(logo.GetPathBounds(0), juce::Rectangle<float>(-10.0f, -10.0f, 10.0f, 10.0f));
    EXPECT_EQ(logo.GetPathBounds(1), juce::Rectangle<float>(0.0f, 0.0f, 10.0f, 10.0f));

    KorvaneK builtIn("test");
    EXPECT_EQ(builtIn.GetPathCount(), 34);
    EXPECT_GT(builtIn.GetExtent().x, 100.0f);
}

TEST_F(ToolkitTest, LogoSizeIsFixedAtTheFirstLayout)
{
    KorvaneK logo("test", kTwoTriangles);
    logo.setSize(300, 200);
    EXPECT_FLOAT_EQ(logo.GetSize(), 200.0f);
    logo.setSize(501, 401);
    EXPECT_FLOAT_EQ(logo.GetSize(), 200.0f);
    const auto& t = logo.GetLogoTransform();
    EXPECT_FLOAT_EQ(t.mat00, 10.0f); // 200 / largest x
    EXPECT_FLOAT_EQ(t.mat02, 250.0f);
    EXPECT_FLOAT_EQ(t.mat12, 200.0f);

    KorvaneK sized("test", kTwoTriangles);
    sized.SetSize(100.0f);
    sized.setSize(900, 300);
    EXPECT_FLOAT_EQ(sized.GetLogoTransform().mat00 * sized.GetExtent().x, 100.0f);
}

TEST_F(ToolkitTest, SpinnerLightsEveryTriangleOnceInThirtySixFrames)
{
    KorvaneK logo("test");
    const juce::ScopedLock sl(logo.GetLock());
    KR_Anim2 spinner(&logo);
    spinner.Init();
    auto& shapes = logo.GetShapes();
    ASSERT_EQ(shapes.size(), 36);
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(shapes[i]->m_pathIndex, KR_Anim3::m_Seq1[i]);

    std::vector<int> litAt(36, -1);
    for (int frame = 0; frame < 36; ++frame)
    {
        spinner.Animate(false);
        litAt[(size_t) spinner.GetStep()] = frame;
    }
    for (int i = 0; i < 36; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_GE(litAt[(size_t) i], 0);
        const int age = 35 - litAt[(size_t) i];
        EXPECT_EQ(shapes[i]->m_nextFill, Scaled(0xffffffffu, KR_Anim2::s_TrailFactor, age));
    }
    EXPECT_EQ(shapes[3]->m_nextFill, Scaled(0xffffffffu, 18.0f / 19.0f, 33)); // lit in the third frame
}

TEST_F(ToolkitTest, ProgressBarCountCatchesUpByHalves)
{
    KorvaneK logo("test");
    const juce::ScopedLock sl(logo.GetLock());
    KR_Anim4 bar(&logo);
    bar.Init();
    auto& shapes = logo.GetShapes();
    ASSERT_EQ(shapes.size(), 34);
    EXPECT_EQ(bar.GetShowTime(), -1);

    bar.SetProgress(0.5f);
    EXPECT_EQ(bar.GetTarget(), 17);
    EXPECT_FLOAT_EQ(bar.GetFraction(), 0.5f);

    const int expectedCounts[] = { 8, 12, 14, 15, 16, 16, 16 };
    for (int expected : expectedCounts)
    {
        const juce::uint32 atCountBefore = shapes[16]->m_nextFill;
        bar.Animate(false);
        EXPECT_EQ(bar.GetShownCount(), expected);
        if (expected == 16)
        {
            // One below the target: the triangle at the count keeps its fill, scaled by the wave again.
            const juce::uint32 fill = shapes[16]->m_nextFill;
            EXPECT_LE(fill & 0xffu, atCountBefore & 0xffu);
            EXPECT_EQ(shapes[15]->m_nextFill >> 24, 0xffu);
            EXPECT_NE(shapes[15]->m_nextFill, KR_Triangle::s_OpaqueBlack);
            EXPECT_EQ(shapes[17]->m_nextFill, KR_Triangle::s_OpaqueBlack);
        }
    }

    bar.SetProgress(1.0f);
    EXPECT_EQ(bar.GetTarget(), 35);
    for (int i = 0; i < 10; ++i)
        bar.Animate(false);
    for (int i = 0; i < 34; ++i)
        EXPECT_NE(shapes[i]->m_nextFill, KR_Triangle::s_OpaqueBlack) << i;

    bar.SetProgress(-1.0f);
    for (int i = 0; i < 10; ++i)
        bar.Animate(false);
    for (int i = 0; i < 34; ++i)
        EXPECT_EQ(shapes[i]->m_nextFill, KR_Triangle::s_OpaqueBlack) << i;
}

TEST_F(ToolkitTest, StartUpAnimationReportsItsStepAndItsCountersEndOnOddPeriods)
{
    KorvaneK logo("test");
    logo.SetSize(100.0f);
    const juce::ScopedLock sl(logo.GetLock());
    KR_Anim3 startUp(&logo);
    startUp.Init();
    EXPECT_EQ(logo.GetShapes().size(), 36);
    ASSERT_NE(logo.GetLayer(), nullptr);
    EXPECT_FLOAT_EQ(logo.GetLayer()->m_nextTransform.mat12, 150.0f);
    startUp.SetStepForTest(42);
    EXPECT_EQ(startUp.GetStatus(), "m_AnimationStep1(42)");
    EXPECT_EQ(startUp.GetShowTime(), -1);

    // Counters that step by 2 over an odd period end their turn when they pass it.
    juce::Random random(7);
    KR_Triangle3 shape(&logo, 0, random);
    for (int period : { 11, 25, 33, 10 })
    {
        shape.m_wobbleFrames = period;
        shape.m_wobbleFrame = 0;
        shape.m_wobbleLoop = false;
        shape.m_wobbleDone = false;
        shape.m_spinFrames = period;
        shape.m_spinFrame = 0;
        shape.m_spinLoop = false;
        shape.m_spinDone = false;
        int steps = 0;
        while ((! shape.m_wobbleDone || ! shape.m_spinDone) && steps < 1000)
        {
            shape.Step();
            ++steps;
        }
        EXPECT_EQ(steps, (period + 1) / 2) << period;
        EXPECT_EQ(shape.m_wobbleFrames, 0);
        EXPECT_EQ(shape.m_spinFrames, 0);
    }

    // Homing ends in place.
    shape.m_homing = true;
    for (int i = 0; i < 1000 && ! shape.m_arrived; ++i)
        shape.Step();
    EXPECT_TRUE(shape.m_arrived);
    EXPECT_EQ(shape.m_position, shape.m_centre);
    EXPECT_TRUE(shape.m_nextTransform.isIdentity());
}

TEST_F(ToolkitTest, ComputedStartUpAnimationRunsToItsEnd)
{
    KorvaneK logo("test");
    logo.SetSize(100.0f);
    ChangeCounter counter;
    logo.addChangeListener(&counter);
    {
        const juce::ScopedLock sl(logo.GetLock());
        KR_Anim3 startUp(&logo);
        startUp.Init();
        int frames = 0;
        while (logo.GetLayer()->m_nextOpacity > 0.0f || startUp.GetStep() < KR_Anim3::s_FadeStart)
        {
            startUp.Animate(false);
            ASSERT_LT(++frames, 2000) << startUp.GetStatus();
        }
        for (auto* shape : logo.GetShapes())
        {
            auto* t = dynamic_cast<KR_Triangle3*>(shape);
            EXPECT_TRUE(t->m_arrived && t->m_sweepDone);
            EXPECT_EQ(t->m_nextStroke, 0u);
        }
    }
    EXPECT_TRUE(m_Loop.RunUntil([&] { return counter.changes > 0; }));
    logo.removeChangeListener(&counter);
}

TEST_F(ToolkitTest, BuiltInRecordingHoldsTwoHundredFramesOfTheLayerAndThirtySixTriangles)
{
    EXPECT_EQ(KorvaneKAssets::g_anim3_tmpSize, 325405u);
    AnimationRecorder recording;
    ASSERT_EQ(recording.Read(KorvaneKAssets::g_anim3_tmp, KorvaneKAssets::g_anim3_tmpSize, 200), 200);
    for (int i = 0; i < recording.GetStepCount(); ++i)
    {
        const auto step = recording.GetStep(i);
        ASSERT_EQ(step.shapes.size(), 37u);
        EXPECT_EQ(step.shapes[0].size(), 7u);
        EXPECT_EQ(step.shapes[1].size(), 8u);
    }
    const auto first = recording.GetStep(0);
    const auto last = recording.GetStep(199);
    EXPECT_FLOAT_EQ(first.Get(0, 0).AsFloat(), 0.0f); // nothing shown at first
    EXPECT_EQ(first.Get(1, 0).AsInt(), 0u);
    EXPECT_FLOAT_EQ(first.Get(0, 6).AsFloat(), 150.0f); // the layer starts 150 below the centre
    EXPECT_FLOAT_EQ(recording.GetStep(100).Get(0, 0).AsFloat(), 1.0f);
    EXPECT_FLOAT_EQ(last.Get(0, 0).AsFloat(), 0.0f); // faded out
    EXPECT_EQ(last.Get(5, 0).AsInt(), 0xff48b3b3u);  // teal
    EXPECT_EQ(last.Get(40, 0).AsInt(), 0u);          // a shape the frame lacks reads as 0
    EXPECT_TRUE(recording.GetStep(200).shapes.empty());

    // A stream cut short keeps only its whole frames; absurd counts stop at the end of the data.
    const size_t cut = 4 + 1627 * 3 + 100;
    EXPECT_EQ(recording.Read(KorvaneKAssets::g_anim3_tmp, cut, 200), 3);
    const unsigned char hostile[] = { 200, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 0xff, 0xff, 0xff, 0xff, 1, 2 };
    EXPECT_EQ(recording.Read(hostile, sizeof(hostile), 200), 0);
    EXPECT_EQ(recording.Read(KorvaneKAssets::g_anim3_tmp, KorvaneKAssets::g_anim3_tmpSize, 20), 20);
}

TEST_F(ToolkitTest, RecordingPlaysOnceAndThenAnnouncesItsEndOnEveryTick)
{
    KorvaneK logo("test");
    logo.SetSize(100.0f);
    logo.setSize(300, 300);
    ChangeCounter counter;
    logo.addChangeListener(&counter);

    EXPECT_TRUE(logo.SetupAnimation(3));
    EXPECT_FALSE(logo.IsThreadRunning());
    EXPECT_EQ(logo.GetRecordedStepCount(), 200);
    EXPECT_EQ(logo.GetPlaybackIndex(), 0); // the first tick runs at once
    EXPECT_TRUE(logo.IsFrameReady());

    logo.stop();
    for (int i = 0; i < 199; ++i)
        logo.sharedTimerCallback();
    EXPECT_EQ(logo.GetPlaybackIndex(), 199);
    m_Loop.RunFor(20);
    EXPECT_EQ(counter.changes, 0);
    const auto lastFrame = widgetstest::Render(logo);
    for (int i = 0; i < 3; ++i)
    {
        logo.sharedTimerCallback();
        m_Loop.RunFor(20);
    }
    EXPECT_EQ(counter.changes, 3);
    EXPECT_EQ(logo.GetPlaybackIndex(), 199);
    const auto stillLast = widgetstest::Render(logo);
    EXPECT_EQ(stillLast.getPixelAt(150, 150), lastFrame.getPixelAt(150, 150));

    // Set up again: the recording is read anew and plays from its first frame.
    EXPECT_TRUE(logo.SetupAnimation(3));
    EXPECT_EQ(logo.GetPlaybackIndex(), 0);
    EXPECT_EQ(logo.GetRecordedStepCount(), 200);
    logo.removeChangeListener(&counter);
}

TEST_F(ToolkitTest, ComputedAnimationsStepOncePerPaint)
{
    KorvaneK logo("test");
    logo.setSize(200, 200);
    EXPECT_FALSE(logo.SetupAnimation(2));
    EXPECT_TRUE(logo.IsThreadRunning());
    auto step = [&logo] {
        const juce::ScopedLock sl(logo.GetLock());
        return logo.GetAnimation()->GetStep();
    };
    EXPECT_TRUE(m_Loop.RunUntil([&] { return step() == 1; }));
    m_Loop.RunFor(150);
    EXPECT_EQ(step(), 1); // nothing painted: the thread waits

    widgetstest::Render(logo);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return step() == 2; }));
    m_Loop.RunFor(100);
    EXPECT_EQ(step(), 2);

    // A recording set up afterwards does not stop the thread.
    EXPECT_TRUE(logo.SetupAnimation(3));
    EXPECT_TRUE(logo.IsThreadRunning());
}

TEST_F(ToolkitTest, UnfilledTrianglesAreOutlinedInGreyAndTransparentOnesDrawNothing)
{
    KorvaneK logo("test", kTwoTriangles);
    logo.SetSize(201.0f);
    logo.setSize(240, 240);
    EXPECT_FALSE(logo.SetupAnimation(4));
    logo.stop();
    // Painting draws once the frame thread has made the first frame.
    EXPECT_TRUE(m_Loop.RunUntil([&logo] {
        const juce::ScopedLock sl(logo.GetLock());
        return logo.IsFrameReady();
    }));
    {
        const juce::ScopedLock sl(logo.GetLock());
        auto& shapes = logo.GetShapes();
        shapes.clear();
        auto* black = shapes.add(new KR_Triangle(0));
        black->m_fill = KR_Triangle::s_OpaqueBlack;
        auto* transparent = shapes.add(new KR_Triangle(1));
        transparent->m_fill = 0;
    }
    const auto image = widgetstest::Render(logo);
    auto greyIn = [&image](juce::Rectangle<int> area) {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > 0)
                {
                    const auto p = image.getPixelAt(x, y);
                    EXPECT_NEAR(p.getRed(), 128, 2);
                    EXPECT_EQ(p.getRed(), p.getBlue());
                    ++count;
                }
        return count;
    };
    // Path 0 spans about (19.5, 19.5) to (120, 120) after the logo transform; path 1 the square below right.
    EXPECT_GT(greyIn({ 0, 0, 120, 120 }), 200); // outlined, not filled
    EXPECT_LT(greyIn({ 0, 0, 120, 120 }), 1000);
    EXPECT_EQ(greyIn({ 122, 122, 118, 118 }), 0); // transparent fill, no stroke: nothing
}
