/*
 * Checks how cells and radio buttons tell their owner about a user's edit. A click travels from
 * the inner button to the owner's OnChange, with the cell as source so that one owner can tell its
 * cells apart. Values written by code are not reported back, which keeps an owner that answers a
 * report by writing from setting off another. The caller tests cover the throttled path, where
 * reports wait for the message loop and need it to run before they arrive.
 */
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/base/EditionCallbackCaller.h"
#include "widgets/grid/KOnOffButtonGridCell.h"
#include "widgets/grid/KTickButtonGridCell.h"
#include "widgets/grid/RadioButtonsGridCell.h"
#include "widgets/buttons/SVGButton.h"

#include <memory>

using widgetstest::ToolkitTest;

namespace
{
// Keeps each report in order, repeats included, so the size of the list is the number of reports.
// The pointers are only compared and not owned.
struct RecordingOwner : EditionCallback
{
    void OnChange(EditionCallbackSource* source) override { sources.add(source); }
    juce::Array<EditionCallbackSource*> sources;
};
} // namespace

TEST_F(ToolkitTest, OnOffCellReportsEachClickAtOnceWithItselfAsSource)
{
    RecordingOwner page;
    KOnOffButtonGridCell cell(&page, "Enabled", "ON", "OFF", 0);
    KOnOffButtonGridCell other(&page, "Other", "ON", "OFF", 0);
    cell.setSize(400, 35);
    // The button leaves 20 pixels free on each side: 400 - 2 * 20 = 360.
    EXPECT_EQ(cell.GetButton().getBounds(), juce::Rectangle<int>(20, 0, 360, 35));
    // The height asked for does not depend on the argument: both 10 and 1000 give 35.
    EXPECT_EQ(cell.GetExpectedHeight(10), 35);
    EXPECT_EQ(cell.GetExpectedHeight(1000), 35);

    KButtonBase& toggle = *cell.GetButton().GetToggle();
    // Pressing the mouse is enough for a report; no release is sent.
    toggle.mouseDown(widgetstest::MouseAt(toggle, { 5, 5 }));
    ASSERT_EQ(page.sources.size(), 1);
    EXPECT_EQ(page.sources[0], static_cast<EditionCallbackSource*>(&cell));
    EXPECT_NE(page.sources[0], static_cast<EditionCallbackSource*>(&other));
    // The click leaves the state as it was. It is up to the page to decide and write the new one.
    EXPECT_FALSE(cell.GetButton().getToggleState());

    // The page writes the new state: no report comes back.
    cell.GetButton().setToggleState(! cell.GetButton().getToggleState());
    EXPECT_TRUE(cell.GetButton().getToggleState());
    EXPECT_EQ(page.sources.size(), 1);
}

TEST_F(ToolkitTest, TickCellReportsClicksOfItsBox)
{
    RecordingOwner page;
    KTickButtonGridCell cell(&page, "Tick", 0);
    cell.setSize(300, 35);
    auto* box = dynamic_cast<SVGButton*>(cell.GetButton().GetToggle());
    ASSERT_NE(box, nullptr);
    // The box wraps another button, and the click has to go to that inner one to pass through the
    // whole chain to the page.
    box->GetInnerButton().clicked(juce::ModifierKeys());
    ASSERT_EQ(page.sources.size(), 1);
    EXPECT_EQ(page.sources[0], static_cast<EditionCallbackSource*>(&cell));
}

TEST_F(ToolkitTest, CallerWithoutCallbackSwallowsReports)
{
    EditionCallbackCaller caller;
    // Neither a callback nor a source is set. The first call takes the immediate path, the second
    // the throttled one, and the loop then runs so that a delayed report would come due within the
    // test.
    caller.Notify();
    caller.m_Throttled = true;
    caller.Notify();
    m_Loop.RunFor(100);
    SUCCEED();
}

TEST_F(ToolkitTest, ThrottledCallerCoalescesABurstIntoOneReport)
{
    RecordingOwner page;
    EditionCallbackSource source;
    EditionCallbackCaller caller;
    caller.m_Callback = &page;
    caller.m_Source = &source;
    caller.m_Throttled = true;

    for (int i = 0; i < 10; ++i)
        caller.Notify();
    // The loop has not run since the burst, so a report here would mean that the throttle was
    // bypassed.
    EXPECT_TRUE(page.sources.isEmpty());
    EXPECT_TRUE(m_Loop.RunUntil([&] { return page.sources.size() > 0; }, 10000));
    // Runs on after the first report, since a second one from the same burst might arrive a little
    // later.
    m_Loop.RunFor(100);
    ASSERT_EQ(page.sources.size(), 1);
    EXPECT_EQ(page.sources[0], &source);

    // A delivered report must leave the caller ready for the next one, or later edits would go
    // unreported.
    caller.Notify();
    EXPECT_TRUE(m_Loop.RunUntil([&] { return page.sources.size() == 2; }, 10000));
}

TEST_F(ToolkitTest, CallerDestroyedWhilePendingNeverReports)
{
    RecordingOwner page;
    {
        // The inner scope destroys the caller while its report is pending. The page outlives it
        // and would record a report that still came through.
        EditionCallbackCaller caller;
        caller.m_Callback = &page;
        caller.m_Throttled = true;
        caller.Notify();
    }
    m_Loop.RunFor(200);
    EXPECT_TRUE(page.sources.isEmpty());
}

TEST_F(ToolkitTest, RadioOptionsShareTheRightHalf)
{
    RecordingOwner page;
    RadioButtons radio(&page, nullptr, "Source", 0);
    radio.setSize(400, 35);
    radio.AddOption(1, "AES67");
    radio.AddOption(2, "SAP");
    radio.AddOption(3, "Analogue");

    EXPECT_EQ(radio.GetCaption().getBounds(), juce::Rectangle<int>(0, 0, 200, 35));
    const auto& options = radio.GetOptions();
    ASSERT_EQ(options.size(), 3);
    // (200 - 21 + 7) / 3 = 62 wide, 25 high, vertically centred.
    EXPECT_EQ(options[0]->getBounds(), juce::Rectangle<int>(200, 5, 62, 25));
    // Each option starts one width and a gap of 7 after the last: 200 + 62 + 7 = 269, then 338,
    // whose right edge is 400, the end of the widget.
    EXPECT_EQ(options[1]->getBounds(), juce::Rectangle<int>(269, 5, 62, 25));
    EXPECT_EQ(options[2]->getBounds(), juce::Rectangle<int>(338, 5, 62, 25));
    EXPECT_EQ(options[0]->getName(), "RadioButton");

    // -1 stands for no selection, so option numbers used by pages should differ from it.
    EXPECT_EQ(radio.GetSelectedOption(), -1);
    for (auto* option : options)
        EXPECT_FALSE(option->getToggleState());
}

TEST_F(ToolkitTest, RadioClickPressesOneOptionAndReportsEveryTime)
{
    RecordingOwner page;
    RadioButtonsGridCell cell(&page, "Mode", 0);
    cell.setSize(440, 35);
    EXPECT_EQ(cell.GetRadioButtons().getBounds(), juce::Rectangle<int>(20, 0, 400, 35));
    RadioButtons& radio = cell.GetRadioButtons();
    radio.AddOption(10, "A");
    radio.AddOption(20, "B");

    radio.SetSelectedOption(10);
    // Selecting from code presses the option without a report.
    EXPECT_TRUE(page.sources.isEmpty());
    EXPECT_TRUE(radio.GetOptions()[0]->getToggleState());

    radio.GetOptions()[1]->clicked();
    EXPECT_EQ(radio.GetSelectedOption(), 20);
    EXPECT_FALSE(radio.GetOptions()[0]->getToggleState());
    EXPECT_TRUE(radio.GetOptions()[1]->getToggleState());
    ASSERT_EQ(page.sources.size(), 1);
    EXPECT_EQ(page.sources[0], static_cast<EditionCallbackSource*>(&cell));

    // A click on the option already selected is still reported.
    radio.GetOptions()[1]->clicked();
    EXPECT_EQ(page.sources.size(), 2);

    // A number that no option has is kept as the selection, and all options are released. This too
    // goes unreported.
    radio.SetSelectedOption(99);
    EXPECT_EQ(radio.GetSelectedOption(), 99);
    for (auto* option : radio.GetOptions())
        EXPECT_FALSE(option->getToggleState());
    EXPECT_EQ(page.sources.size(), 2);

    // Without a given source the widget reports itself.
    RadioButtons bare(&page, nullptr, "Bare", 0);
    bare.AddOption(1, "X");
    bare.GetOptions()[0]->clicked();
    EXPECT_EQ(page.sources.getLast(), static_cast<EditionCallbackSource*>(&bare));
}

TEST_F(ToolkitTest, RadioOptionsDrawTheirStateAndShrinkLongLabels)
{
    RadioButtons radio(nullptr, nullptr, "Caption", 0);
    radio.setSize(300, 35);
    radio.AddOption(1, "Short");
    radio.AddOption(2, "A label far too long for its option");
    radio.SetSelectedOption(1);

    juce::Image pressed = widgetstest::Render(*radio.GetOptions()[0]);
    // Sampled just inside the corner, away from the label, so the pixel shows the option's
    // background: one colour when pressed, another when released.
    EXPECT_EQ(widgetstest::PixelAt(pressed, 1, 1), 0xFF48B3B3u);
    juce::Image released = widgetstest::Render(*radio.GetOptions()[1]);
    EXPECT_EQ(widgetstest::PixelAt(released, 1, 1), 0xFF475C66u);
    // The long label fits inside the option, in a smaller font.
    const juce::Rectangle<int> ink = widgetstest::BoundsOfColour(released, juce::Colour(0xFFB3B3B3), 60);
    ASSERT_FALSE(ink.isEmpty());
    // At least one pixel stays free of label ink at either side. Ink touching the edge would mean
    // that the text was cut off rather than shrunk.
    EXPECT_GE(ink.getX(), 1);
    EXPECT_LE(ink.getRight(), released.getWidth() - 1);
}
