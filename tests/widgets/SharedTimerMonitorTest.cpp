#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <thread>

#include "foundation/SharedTimer.h"
#include "foundation/SharedTimerManager.h"
#include "tests/support/Screenshots.h"
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/lists/SharedTimer_MonitoringComponent.h"

namespace
{
class LambdaTimer : public SharedTimer
{
public:
    LambdaTimer(const juce::String& name, std::function<void()> callback = {})
        : SharedTimer(name), m_Callback(std::move(callback))
    {
    }
    void sharedTimerCallback() override
    {
        if (m_Callback)
            m_Callback();
    }

private:
    std::function<void()> m_Callback;
};

/** A view attached to the shared-timer manager as the diagnostics window attaches it. */
class TimerMonitorTest : public widgetstest::ToolkitTest
{
protected:
    TimerMonitorTest()
    {
        m_View = std::make_unique<SharedTimer_MonitoringComponent>();
        m_View->setSize(1000, 400);
        m_View->OnItemsCountChange();
        m_Timers->SetMonitor(m_View.get());
    }

    ~TimerMonitorTest() override
    {
        m_View.reset();
        m_OwnTimers.clear();
        m_Timers.reset();
    }

    /** The row of a timer by name, or null. */
    const SharedTimer_MonitoringComponent::Row* RowOf(const juce::String& name)
    {
        for (auto* row : m_View->GetRows())
            if (m_Timers->GetInfo(row->timerIndex).name == name)
                return row;
        return nullptr;
    }

    juce::StringArray RowNames()
    {
        juce::StringArray names;
        for (auto* row : m_View->GetRows())
            names.add(m_Timers->GetInfo(row->timerIndex).name);
        return names;
    }

    LambdaTimer& AddTimer(const juce::String& name, std::function<void()> callback = {})
    {
        return *m_OwnTimers.emplace_back(std::make_unique<LambdaTimer>(name, std::move(callback)));
    }

    std::unique_ptr<SharedTimerManager> m_Timers = std::make_unique<SharedTimerManager>();
    std::vector<std::unique_ptr<LambdaTimer>> m_OwnTimers;
    std::unique_ptr<SharedTimer_MonitoringComponent> m_View;
};

} // namespace

TEST_F(TimerMonitorTest, ColumnsAndTheirSorting)
{
    auto& header = m_View->GetTable().getHeader();
    ASSERT_EQ(header.getNumColumns(false), 9);
    EXPECT_EQ(header.getSortColumnId(), 9);
    EXPECT_FALSE(header.isSortedForwards());
    const char* headers[] = { "Name",         "Name", "Setup",     "Delay (ms)", "Callback duration (ms)",
                              "Runtime (ms)", "Trig", "Trigs/sec", "Total count" };
    for (int id = 1; id <= 9; ++id)
    {
        EXPECT_EQ(header.getColumnName(id), headers[id - 1]);
        // A click on a header that offers no order leaves the table sorted as it was.
        header.setSortColumnId(9, false);
        header.columnClicked(id, {});
        EXPECT_EQ(header.getSortColumnId() == id, id != 4 && id != 5) << id;
    }
    EXPECT_EQ(m_View->getCellTooltip(0, 7), "Green ball means recent trig");
    EXPECT_EQ(m_View->getCellTooltip(0, 5), "Processing time.");
}

TEST_F(TimerMonitorTest, ManagerRowFirstAndARowPerTimerAddedAtOnce)
{
    ASSERT_EQ(m_View->getNumRows(), 1);
    EXPECT_EQ(m_View->GetRows()[0]->timerIndex, -1);

    AddTimer("Beta");
    EXPECT_EQ(m_View->getNumRows(), 2);
    AddTimer("alpha");
    AddTimer("Gamma");
    EXPECT_EQ(m_View->getNumRows(), 4);

    // A timer never called yet: no data, and no lateness or duration figures.
    const auto info = m_Timers->GetInfo(RowOf("Beta")->timerIndex);
    EXPECT_EQ(SharedTimer_MonitoringComponent::GetCellText(info, 0, 3), "No data");
    EXPECT_EQ(info.latenessMin, -1);
    EXPECT_EQ(info.durationMax, -1);

    // Sorting by name uses character order (upper case before lower case).
    m_View->sortOrderChanged(2, true);
    EXPECT_EQ(RowNames(), juce::StringArray({ "Beta", "Gamma", "SharedTimerManager system timer", "alpha" }));
    m_View->sortOrderChanged(2, false);
    EXPECT_EQ(RowNames(), juce::StringArray({ "alpha", "SharedTimerManager system timer", "Gamma", "Beta" }));
    // Columns without an order keep the rows as they are.
    m_View->sortOrderChanged(4, true);
    EXPECT_EQ(RowNames(), juce::StringArray({ "alpha", "SharedTimerManager system timer", "Gamma", "Beta" }));

    m_OwnTimers.erase(m_OwnTimers.begin());
    EXPECT_EQ(m_View->getNumRows(), 3);
}

TEST_F(TimerMonitorTest, TimerCreatedOnAnotherThreadAddsItsRowOnTheMessageThread)
{
    std::unique_ptr<LambdaTimer> timer;
    std::thread maker([&] { timer = std::make_unique<LambdaTimer>("made elsewhere"); });
    maker.join();
    EXPECT_TRUE(m_Loop.RunUntil([&] { return m_View->getNumRows() == 2; }));
    EXPECT_NE(RowOf("made elsewhere"), nullptr);
    timer.reset();
    EXPECT_EQ(m_View->getNumRows(), 1);
}

TEST_F(TimerMonitorTest, CalledTimerFlashesThenFades)
{
    int calls = 0;
    auto& once = AddTimer("once", [&] { ++calls; });
    AddTimer("idle");
    once.startSingleShot(30);

    // The pass that called it lights its dot (the fade timer may already have taken a step since).
    ASSERT_TRUE(m_Loop.RunUntil([&] { return calls == 1; }));
    EXPECT_GE(RowOf("once")->highlight, 7);
    EXPECT_EQ(RowOf("idle")->highlight, 0);
    const auto info = m_Timers->GetInfo(RowOf("once")->timerIndex);
    EXPECT_EQ(SharedTimer_MonitoringComponent::GetCellText(info, 0, 3), "30ms");
    EXPECT_EQ(SharedTimer_MonitoringComponent::GetCellText(info, 0, 9), "1");

    // It fades within about 200 ms (generous here: a loaded machine runs the fade timer late).
    EXPECT_TRUE(m_Loop.RunUntil([&] { return RowOf("once")->highlight == 0; }, 5000));
    EXPECT_EQ(calls, 1);

    // A pass lights the called rows fully.
    m_View->OnTimersCalled({ -1, RowOf("idle")->timerIndex });
    EXPECT_EQ(RowOf("idle")->highlight, 10);
    EXPECT_EQ(RowOf("SharedTimerManager system timer")->highlight, 10);
    EXPECT_EQ(RowOf("once")->highlight, 0);
}

TEST_F(TimerMonitorTest, PeriodicTimersSortedByCallsAndScreenshot)
{
    int fastCalls = 0;
    auto& fast = AddTimer("Fast poll", [&] { ++fastCalls; });
    auto& slow = AddTimer("Slow poll", [] {});
    auto& heavy = AddTimer("Heavy work", [] { juce::Thread::sleep(12); });
    AddTimer("Never armed");
    fast.startTimeLoop(40);
    slow.startTimeLoop(300);
    heavy.startTimeLoop(100);

    ASSERT_TRUE(m_Loop.RunUntil([&] { return fastCalls >= 30; }, 20000));
    // Most called first: the manager's passes, then the fast timer.
    const auto names = RowNames();
    EXPECT_EQ(names[0], "SharedTimerManager system timer");
    EXPECT_EQ(names[1], "Fast poll");
    EXPECT_EQ(names[names.size() - 1], "Never armed");
    const auto info = m_Timers->GetInfo(RowOf("Fast poll")->timerIndex);
    EXPECT_EQ(SharedTimer_MonitoringComponent::GetCellText(info, 0, 3), "40ms(A)");

    const auto image = m_View->createComponentSnapshot(m_View->getLocalBounds());
    // The manager's row writes in orange.
    const auto orange = widgetstest::BoundsOfColour(image, juce::Colours::orange, 60);
    EXPECT_FALSE(orange.isEmpty());
    const auto file = testsupport::ScreenshotFolder().getChildFile("widgets_timermon_table.png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    juce::PNGImageFormat().writeImageToStream(image, out);
}
