/*
 * Tests the zoomable time axis and the value graphs beneath it by feeding them sample sets with
 * known times and reading back windows, tick labels, hover text and rendered pixels. Data takes
 * one path throughout: the set's clock is written under its lock, values are set per series, and a
 * commit closes the sample. A graph is given its bar first and its data second, after which the
 * bar's window and ticks can be read. Later changes reach the bar through its timer callback,
 * which the tests mostly call by hand, or through an explicit refresh. Zooming goes through the
 * real buttons and therefore needs the message loop.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "foundation/SharedTimerManager.h"
#include "tests/support/Screenshots.h"
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/graphs/GraphDataSet.h"
#include "widgets/graphs/TimeGraphBar.h"
#include "widgets/graphs/ValueTimeGraph.h"

namespace
{
/** The toolkit and the shared timers that a graph bar needs. */
class GraphTest : public widgetstest::ToolkitTest
{
protected:
    // A fixture member is built before the test body runs and destroyed after it, so the timers
    // outlive each bar that is a local of a test.
    SharedTimerManager m_Timers;
};

// Looks at direct children only and returns the first button whose text matches exactly, or null.
// The parent keeps the button, so the pointer is good only as long as the parent is.
juce::TextButton* FindButton(juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
            if (button->getButtonText() == text)
                return button;
    return nullptr;
}

void Click(testsupport::MessageLoop& loop, juce::Button& button)
{
    // triggerClick only posts a message. Without running the loop afterwards, the caller would
    // check its expectations before the click had been handled.
    button.triggerClick();
    loop.RunFor(20);
}

/** Samples at `times`, with one series per value function. */
void FillSeconds(GraphDataSet& set, int seconds, const std::function<float(int)>& value)
{
    // The end is inclusive: 90 seconds give 91 samples, at 0 to 90000 ms. Only series 0 is
    // written, so callers add a series before filling.
    for (int s = 0; s <= seconds; ++s)
    {
        {
            // The inner block ends the lock right after the clock is written, so SetValue and
            // Commit run without this function holding it.
            const juce::ScopedLock sl(set.m_DataLock);
            set.m_CurrentTime = s * 1000.0;
        }
        set.SetValue(0, value(s));
        set.Commit();
    }
}

/** True when the area holds a pixel clearly of the given primary (a line drawn in it, anti-aliased). */
bool AreaShowsLineOf(const juce::Image& image, juce::Rectangle<int> area, juce::Colour primary)
{
    // Clipping keeps the reads inside the image. An area wholly outside becomes empty, the loops
    // do not run and the result is false.
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt(x, y);
            const int r = p.getRed(), g = p.getGreen(), b = p.getBlue();
            // The margin of 40 rejects greys and accepts blended edges. On a (60, 60, 60)
            // background, a half-covered pixel of green (0, 128, 0) is about (30, 94, 30), and 94
            // > 70 passes, while the background itself fails. A primary other than green or red
            // matches nothing.
            if ((primary == juce::Colours::green && g > r + 40 && g > b + 40)
                || (primary == juce::Colours::red && r > g + 40 && r > b + 40))
                return true;
        }
    }
    return false;
}

void SavePng(juce::Component& component, const juce::String& name)
{
    const auto image = component.createComponentSnapshot(component.getLocalBounds());
    const auto file = testsupport::ScreenshotFolder().getChildFile(name);
    // FileOutputStream appends to an existing file, so an earlier picture has to go first or the
    // new PNG data would land behind it.
    file.deleteFile();
    juce::FileOutputStream out(file);
    // A failed ASSERT returns from this helper only; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(out.openedOk());
    juce::PNGImageFormat().writeImageToStream(image, out);
}
} // namespace

TEST_F(GraphTest, AxisIntervalIsTheFirstAtLeastThirtyPixels)
{
    struct Case
    {
        double pixelsPerMs;
        int intervalSeconds;
    };
    // The scale decides the interval. At 0.01 px/ms one second is 10 pixels, too few, and five are
    // 50. At 0.001 thirty seconds are exactly 30 pixels, so the limit itself counts. At 1.0e-9
    // even a day is far below one pixel, and the largest interval is expected as the fallback.
    const Case cases[] = { { 0.1, 1 }, { 0.01, 5 }, { 0.001, 30 }, { 0.0005, 60 }, { 1.0e-9, 86400 } };
    TimeGraphBar bar;
    for (const auto& c : cases)
    {
        // A window of three intervals ending at the latest sample: the last two ticks are one interval apart.
        const double length = 3.0 * c.intervalSeconds * 1000.0;
        // In the last case the length is 259200000 ms, which gives 0.26 pixels and truncates to 0;
        // the axis is kept at least one pixel wide.
        const int width = juce::jmax(1, static_cast<int>(length * c.pixelsPerMs));
        juce::StringArray labels;
        juce::Array<int> positions;
        bar.RebuildAxis(0, width, { 0.0, length }, length, c.pixelsPerMs, labels, positions);
        ASSERT_GE(labels.size(), 2) << c.pixelsPerMs;
        // The expected text comes from FormatTick itself, so this checks the choice of interval
        // and leaves the wording to the tick label test.
        EXPECT_EQ(labels[labels.size() - 2], TimeGraphBar::FormatTick(c.intervalSeconds)) << c.pixelsPerMs;
        EXPECT_EQ(labels[labels.size() - 1], "0");
    }
}

TEST(TimeGraphAxis, TickLabels)
{
    struct Case
    {
        int seconds;
        const char* label;
    };
    // The values sit on both sides of each change of form: bare seconds below 60, minutes up to
    // 3599, hours from 3600. Units after the first are padded to two digits, so 7500 s is 2 h, 5
    // min, 0 s. Zero carries no minus sign.
    const Case cases[] = { { 0, "0" },           { 5, "-5" },          { 45, "-45" },
                           { 60, "-1:00" },      { 90, "-1:30" },      { 3599, "-59:59" },
                           { 3600, "-1:00:00" }, { 7500, "-2:05:00" }, { 86400, "-24:00:00" } };
    for (const auto& c : cases)
        EXPECT_EQ(TimeGraphBar::FormatTick(c.seconds), c.label);
}

TEST_F(GraphTest, NinetySecondsOverNineHundredPixels)
{
    TimeGraphBar bar;
    juce::StringArray labels;
    juce::Array<int> positions;
    // At 0.01 px/ms the interval is 5 s or 50 pixels, so 90 s hold 18 intervals and 19 ticks. The
    // second tick is at 40 + 50 = 90 and the last at 40 + 900 = 940.
    bar.RebuildAxis(40, 900, { 0.0, 90000.0 }, 90000.0, 0.01, labels, positions);

    ASSERT_EQ(labels.size(), 19);
    EXPECT_EQ(labels[0], "-1:30");
    EXPECT_EQ(positions[0], 40);
    EXPECT_EQ(labels[1], "-1:25");
    EXPECT_EQ(positions[1], 90);
    EXPECT_EQ(labels[17], "-5");
    EXPECT_EQ(labels[18], "0");
    EXPECT_EQ(positions[18], 940);

    // The same through a bar 960 pixels wide (40 left, 20 right) over 90 s of samples.
    GraphDataSet set;
    set.AddSeries("v", GLF_Volts);
    FillSeconds(set, 90, [](int s) { return static_cast<float>(s); });
    ValueTimeGraph graph;
    bar.setSize(960, 20);
    graph.setSize(960, 200);
    graph.SetGraphBar(&bar);
    graph.SetData(&set, { 0 });
    // The window ends 1 ms after the latest sample. The scale is therefore slightly below 0.01
    // px/ms, yet the tick count and the end positions must equal those of the direct call above.
    // No refresh comes in between: attaching the data has to update the bar.
    EXPECT_EQ(bar.GetViewRange(), juce::Range<double>(0.0, 90001.0));
    EXPECT_EQ(bar.GetLabels().size(), 19);
    EXPECT_EQ(bar.GetLabels()[0], "-1:30");
    EXPECT_EQ(bar.GetTickPositions()[0], 40);
    EXPECT_EQ(bar.GetLabels()[18], "0");
    EXPECT_EQ(bar.GetTickPositions()[18], 940);
}

TEST_F(GraphTest, AxisLabelsKeepClearOfTheZoomButtons)
{
    // A first label at the axis start, and bars whose buttons are as tall as the bar: the labels are drawn
    // alone on a transparent canvas, and no ink may fall on a button.
    for (const int height : { 20, 16, 30 })
    {
        TimeGraphBar bar;
        bar.setSize(960, height);
        GraphDataSet set;
        set.AddSeries("v", GLF_Volts);
        FillSeconds(set, 90, [](int s) { return static_cast<float>(s); });
        ValueTimeGraph graph;
        graph.setSize(960, 200);
        graph.SetGraphBar(&bar);
        graph.SetData(&set, { 0 });
        ASSERT_GT(bar.GetLabels().size(), 2);
        ASSERT_EQ(bar.GetTickPositions()[0], bar.GetLeftMargin()) << "a label sits at the axis start";

        // The image starts cleared, so a pixel with non-zero alpha can only be something the bar
        // painted.
        juce::Image labels(juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);
        {
            juce::Graphics g(labels);
            // Called directly, this paints only the layer above the children; the buttons' own
            // pixels stay out of the image and cannot be mistaken for label ink.
            bar.paintOverChildren(g);
        }
        for (const char* text : { "+", "-" })
        {
            auto* button = FindButton(bar, text);
            ASSERT_NE(button, nullptr);
            const auto area = button->getBounds();
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    ASSERT_EQ(labels.getPixelAt(x, y).getAlpha(), 0)
                        << "label ink on the \"" << text << "\" button at " << x << "," << y << ", height " << height;
        }
        // Every label is still there, whole, on the bar.
        for (int i = 0; i < bar.GetLabels().size(); ++i)
        {
            const auto area = bar.GetLabelArea(i);
            EXPECT_TRUE(bar.getLocalBounds().contains(area)) << bar.GetLabels()[i];
            // The first tick sits on the margin itself, so text centred on it would reach back
            // over the button to its left. Its area has to be shifted right instead.
            EXPECT_GE(area.getX(), bar.GetLeftMargin()) << bar.GetLabels()[i];
            EXPECT_GE((float) area.getWidth(), BaseGraphBar::GetLabelFont().getStringWidthFloat(bar.GetLabels()[i]))
                << bar.GetLabels()[i];
        }
    }
}

TEST_F(GraphTest, ZoomStepsAndWindow)
{
    TimeGraphBar bar;
    bar.setSize(960, 20);
    auto* zoomIn = FindButton(bar, "+");
    auto* zoomOut = FindButton(bar, "-");
    ASSERT_NE(zoomIn, nullptr);
    ASSERT_NE(zoomOut, nullptr);
    // The two buttons fill the 40 pixels left of the axis, zoom out first.
    EXPECT_EQ(zoomIn->getBounds(), juce::Rectangle<int>(20, 0, 20, 20));
    EXPECT_EQ(zoomOut->getBounds(), juce::Rectangle<int>(0, 0, 20, 20));

    GraphDataSet set;
    set.AddSeries("v", GLF_Number);
    FillSeconds(set, 59, [](int s) { return static_cast<float>(s % 7); });
    {
        const juce::ScopedLock sl(set.m_DataLock);
        // The fill left the clock at 59000. Since the window ends 1 ms past the clock, 59999 makes
        // the total a round 60000 for the arithmetic below.
        set.m_CurrentTime = 59999.0; // total range 0 to 60000
    }
    set.Commit();
    ValueTimeGraph graph;
    graph.setSize(960, 200);
    graph.SetGraphBar(&bar);
    graph.SetData(&set, { 0 });
    EXPECT_EQ(bar.GetViewRange(), juce::Range<double>(0.0, 60000.0));

    Click(m_Loop, *zoomIn);
    Click(m_Loop, *zoomIn);
    Click(m_Loop, *zoomIn);
    Click(m_Loop, *zoomIn);
    Click(m_Loop, *zoomIn);
    // Each click takes 0.1 off, so five lead from 1.0 to 0.5. The tolerance allows for the
    // rounding of repeated float steps.
    EXPECT_NEAR(bar.GetZoom(), 0.5f, 1e-5f);
    // Half of the data, centred on the previous window.
    EXPECT_NEAR(bar.GetViewRange().getStart(), 15000.0, 1.0);
    EXPECT_NEAR(bar.GetViewRange().getEnd(), 45000.0, 1.0);

    for (int i = 0; i < 5; ++i)
        Click(m_Loop, *zoomIn);
    // Five more steps would reach 0, but zoom stops at 0.01, which is 600 ms of the 60000. A
    // further click must leave it there.
    EXPECT_FLOAT_EQ(bar.GetZoom(), 0.01f);
    EXPECT_NEAR(bar.GetViewRange().getLength(), 600.0, 1.0);
    Click(m_Loop, *zoomIn);
    EXPECT_FLOAT_EQ(bar.GetZoom(), 0.01f);
    Click(m_Loop, *zoomOut);
    // The step out is added to the floor value, giving 0.11 and not 0.1; 0.11 of 60000 ms is 6600
    // ms.
    EXPECT_NEAR(bar.GetZoom(), 0.11f, 1e-5f);
    EXPECT_NEAR(bar.GetViewRange().getLength(), 6600.0, 1.0);
    for (int i = 0; i < 12; ++i)
        Click(m_Loop, *zoomOut);
    // Nine of the twelve clicks take 0.11 to 1.01, which is held at 1.0, and the rest change
    // nothing. At full zoom the window must equal the whole data exactly.
    EXPECT_FLOAT_EQ(bar.GetZoom(), 1.0f);
    EXPECT_EQ(bar.GetViewRange(), juce::Range<double>(0.0, 60000.0));
}

TEST_F(GraphTest, WindowGrowsWithNewDataAndKeepsItsPlaceWhenScrolled)
{
    TimeGraphBar bar;
    bar.setSize(960, 20);
    GraphDataSet set;
    set.AddSeries("v", GLF_Number);
    FillSeconds(set, 60, [](int) { return 1.0f; });
    ValueTimeGraph graph;
    graph.setSize(960, 200);
    graph.SetGraphBar(&bar);
    graph.SetData(&set, { 0 });
    EXPECT_EQ(bar.GetViewRange(), juce::Range<double>(0.0, 60001.0));

    // Nothing new: the timer's refresh changes nothing.
    bar.sharedTimerCallback();
    EXPECT_EQ(bar.GetViewRange(), juce::Range<double>(0.0, 60001.0));

    {
        const juce::ScopedLock sl(set.m_DataLock);
        // The clock jumps ten seconds with a commit but no new value; the commit alone must be
        // enough for the window to grow.
        set.m_CurrentTime = 70000.0;
    }
    set.Commit();
    // Calling the callback directly stands for one timer tick, so the test depends on neither a
    // running loop nor real time.
    bar.sharedTimerCallback();
    EXPECT_EQ(bar.GetViewRange(), juce::Range<double>(0.0, 70001.0));
}

TEST_F(GraphTest, LegendSelectsTheLabelledSeriesAndMergedSamplesShowTheirPeak)
{
    TimeGraphBar bar;
    bar.setSize(240, 20); // a 180-pixel axis over 3600 samples: 20 samples per pixel
    GraphDataSet set;
    set.AddSeries("supply", GLF_Volts);
    set.AddSeries("memory", GLF_Bytes);
    for (int i = 0; i < 3600; ++i)
    {
        {
            const juce::ScopedLock sl(set.m_DataLock);
            set.m_CurrentTime = i * 10.0;
        }
        // A mean over the 20 samples sharing a pixel would be (24 + 19 * 12) / 20 = 12.6 and lose
        // the spike, so merging has to keep the extremes.
        set.SetValue(0, i == 1234 ? 24.0f : 12.0f); // one short spike
        // Cycles through 1024, 2048 and 3072, hence the limits 1.0Kb and 3.0Kb below.
        set.SetValue(1, 1024.0f * (1 + i % 3));
        set.Commit();
    }

    ValueTimeGraph graph;
    graph.setSize(240, 200);
    graph.SetGraphBar(&bar);
    graph.SetData(&set, { 0, 1 });
    EXPECT_EQ(graph.GetSelectedSeries(), 0);
    EXPECT_EQ(graph.GetMaximumLabel(0), "24.0V"); // not the spike divided by the samples merged
    EXPECT_EQ(graph.GetMinimumLabel(0), "12.0V");
    EXPECT_EQ(graph.GetMaximumLabel(1), "3.0Kb");
    EXPECT_EQ(graph.GetMinimumLabel(1), "1.0Kb");

    // Clicking the second legend entry selects it.
    auto image = widgetstest::Render(graph);
    const auto legendLine = juce::Rectangle<int>(0, 0, 240, 15);
    // Red is the second series' colour. The clip starts at the graph's origin, so the coordinates
    // found in it serve unchanged as the mouse position.
    const auto red = widgetstest::BoundsOfColour(image.getClippedImage(legendLine), juce::Colours::red, 40);
    ASSERT_FALSE(red.isEmpty());
    graph.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), red.getCentre().toFloat(), {},
                                     0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &graph, &graph, juce::Time::getCurrentTime(),
                                     red.getCentre().toFloat(), juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ(graph.GetSelectedSeries(), 1);
    // The earlier image is a snapshot, so the graph has to be rendered again to show the new
    // selection.
    image = widgetstest::Render(graph);
    // The label column now shows the memory figures in the second colour.
    EXPECT_FALSE(
        widgetstest::BoundsOfColour(image.getClippedImage({ 0, 15, 40, 175 }), juce::Colours::red, 40).isEmpty());
    // Green must be gone as well: the column shows the selected series only, not both.
    EXPECT_TRUE(
        widgetstest::BoundsOfColour(image.getClippedImage({ 0, 15, 40, 175 }), juce::Colours::green, 40).isEmpty());
}

TEST_F(GraphTest, HoverShowsTheValueUnderTheMouseOnlyWithABar)
{
    GraphDataSet set;
    set.AddSeries("temp", GLF_DegreesCelsius);
    FillSeconds(set, 90, [](int s) { return 20.0f + s / 10.0f; });

    // Builds the event by hand and calls the handler directly, so the real pointer plays no part.
    auto move = [](Basegraph& graph, juce::Point<float> at) {
        graph.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &graph, &graph, juce::Time::getCurrentTime(), at,
                                         juce::Time::getCurrentTime(), 0, false));
    };

    ValueTimeGraph loose;
    loose.setSize(960, 200);
    loose.SetData(&set, { 0 });
    move(loose, { 500.0f, 100.0f });
    EXPECT_FALSE(loose.IsHovering());

    TimeGraphBar bar;
    bar.setSize(960, 20);
    ValueTimeGraph graph;
    graph.setSize(960, 200);
    graph.SetGraphBar(&bar);
    graph.SetData(&set, { 0 });
    // x 490 is 450 pixels into the 900-pixel axis: half of the 90001 ms window.
    move(graph, { 490.0f, 100.0f });
    EXPECT_TRUE(graph.IsHovering());
    // Half of 90001 ms is 45000.5 ms, next to the sample at 45 s: 20 + 45 / 10 = 24.5. The literal
    // is split because C is a hex digit and would otherwise be read as part of the escape before
    // it.
    EXPECT_EQ(graph.GetHoverText(), juce::String::fromUTF8("24.5\xc2\xb0"
                                                           "C"));
    move(graph, { 10.0f, 100.0f }); // in the label column
    EXPECT_FALSE(graph.IsHovering());
}

TEST_F(GraphTest, GraphsOfADataSetThatGoesAwayDrawOnlyTheirBackground)
{
    TimeGraphBar bar;
    bar.setSize(960, 20);
    ValueTimeGraph graph;
    graph.setSize(960, 200);
    graph.SetGraphBar(&bar);
    {
        // The set dies at the end of this block while the bar and graph live on, both still having
        // been attached to it.
        GraphDataSet set;
        set.AddSeries("v", GLF_Number);
        FillSeconds(set, 10, [](int s) { return static_cast<float>(s); });
        graph.SetData(&set, { 0 });
        // Seeing the line first gives the later check for its absence a meaning.
        EXPECT_TRUE(AreaShowsLineOf(widgetstest::Render(graph), graph.GetPlotArea(), juce::Colours::green));
    }
    bar.RefreshView();
    const auto image = widgetstest::Render(graph);
    EXPECT_FALSE(AreaShowsLineOf(image, graph.GetPlotArea(), juce::Colours::green));
    EXPECT_EQ(image.getPixelAt(500, 100), juce::Colour(0xFF3C3C3Cu));
}

TEST_F(GraphTest, ScreenshotOfThreeGraphsFedFromAWorker)
{
    GraphDataSet power, temperature, memory;
    power.AddSeries("Supply voltage", GLF_Volts);
    power.AddSeries("Supply current", GLF_Amperes);
    temperature.AddSeries("Temperature", GLF_DegreesCelsius);
    memory.AddSeries("Free memory", GLF_Bytes);
    memory.AddSeries("Largest block", GLF_Bytes);

    // The worker captures these flags and the three sets by reference, so it has to be joined
    // before any of them leaves scope.
    std::atomic<bool> stop { false };
    std::atomic<int> produced { 0 };
    std::thread worker([&] {
        // A simulated device: 100 ms of device time per sample, 300 samples of history then live.
        for (int i = 0; ! stop; ++i)
        {
            const double t = i * 100.0;
            const float phase = static_cast<float>(i) / 40.0f;
            auto put = [&](GraphDataSet& set, std::initializer_list<float> values) {
                {
                    const juce::ScopedLock sl(set.m_DataLock);
                    set.m_CurrentTime = t;
                }
                int series = 0;
                for (float v : values)
                    set.SetValue(series++, v);
                set.Commit();
            };
            put(power, { 12.0f + 0.4f * std::sin(phase), 0.35f + 0.1f * std::cos(phase * 1.7f) });
            put(temperature, { 41.0f + 3.0f * std::sin(phase / 3.0f) + (i % 97 == 0 ? 4.0f : 0.0f) });
            put(memory, { 2.0e6f + 3.0e5f * std::sin(phase / 2.0f), 5.0e5f + (i % 50) * 1000.0f });
            // Stored after all three commits, so a count seen by the main thread covers samples
            // that every set already holds.
            produced = i + 1;
            // The first 301 samples are produced without a pause; after that the thread sleeps
            // between samples and the bar sees data arriving live.
            if (i > 300)
                juce::Thread::sleep(5);
        }
    });

    juce::Component window;
    window.setSize(960, 20 + 3 * 200);
    TimeGraphBar bar;
    ValueTimeGraph graphs[3];
    bar.setBounds(0, 0, 960, 20);
    window.addAndMakeVisible(bar);
    for (int i = 0; i < 3; ++i)
    {
        graphs[i].setBounds(0, 20 + i * 200, 960, 200);
        window.addAndMakeVisible(graphs[i]);
        graphs[i].SetGraphBar(&bar);
    }
    graphs[0].SetData(&power, { 0, 1 });
    graphs[1].SetData(&temperature, { 0 });
    graphs[2].SetData(&memory, { 0, 1 });
    window.setVisible(true);
    bar.startTimeLoop(100);

    // An EXPECT and not an ASSERT: returning early here would destroy a joinable std::thread,
    // which terminates the process.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return produced > 600 && bar.GetLabels().size() > 3; }, 30000));
    m_Loop.RunFor(300);
    stop = true;
    worker.join();
    bar.stop();
    // With the worker joined and the bar stopped, this last refresh works on data that no longer
    // changes, and the snapshot shows its final state.
    bar.RefreshView();

    // Every graph has drawn its lines under the shared axis.
    const auto image = window.createComponentSnapshot(window.getLocalBounds());
    // The legend rows and the label column are trimmed off because they can be green too; only a
    // line in the plot may satisfy the check.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(
            AreaShowsLineOf(image, graphs[i].getBounds().withTrimmedTop(15).withTrimmedLeft(40), juce::Colours::green))
            << "graph " << i;
    SavePng(window, "widgets_graph_three_graphs.png");
}
