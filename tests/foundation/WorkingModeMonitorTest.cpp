/*
 * Checks how WorkingModeMonitor turns the text of a small marker file into a working mode and a
 * mask of permitted modes, and how it announces and writes changes. The tests put a marker in the
 * fixture's data folder, build a monitor on that folder and move it on, either by calling
 * timerCallback directly or by running the message loop until its timer fires. Construction logs
 * the mode once and the first timer check logs and announces it again, so the expected line counts
 * allow for both.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/KTime.h"
#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/WorkingModeMonitor.h"
#include "tests/foundation/FoundationFixture.h"

namespace
{
// Subscribes to the one message type, so count is the number of mode announcements that came over
// the bus.
struct ModeHandler : public MessageHandler
{
    ModeHandler() : MessageHandler({ MainMenuMessage_WorkingModeChanged::TypeId }) {}
    void OnMessage(MessageBaseClass*) override { ++count; }
    int count = 0;
};

class WorkingModeMonitorTest : public foundationtest::FoundationTest
{
protected:
    juce::File MarkerFolder() const { return DataFolder().getChildFile("Korvane").getChildFile("Dovrel"); }
    juce::File Marker() const { return MarkerFolder().getChildFile("_m_.m"); }

    // The path must name the same file as Marker(), because the tests write through one and delete
    // or read through the other.
    void WriteMarker(const char* utf8) { m_Folder.WriteFile("Korvane/Dovrel/_m_.m", utf8); }
};
} // namespace

TEST_F(WorkingModeMonitorTest, TheMarkerFileGivesTheMode)
{
    struct Case
    {
        const char* content; // nullptr: no marker file
        WorkingMode mode;
        int mask;
        const char* logged;
    };
    // The second character is the mask as a hex digit and the third the mode code: "0f4" gives
    // mask 15 and App coding. A mode the mask does not permit falls back to Production, as "034"
    // does with mask 3. Text that is not three characters long gives Production with mask 3, while
    // a missing file gives Hard Production with mask 0.
    const Case cases[] = {
        { nullptr, WM_HardProduction, 0, "Hard Production" },
        { "", WM_Production, 3, "Production" },   // not three characters
        { "07", WM_Production, 3, "Production" }, // what a mode-0 write leaves
        { "0721", WM_Production, 3, "Production" },
        { "070", WM_Production, 7, "Production" },
        { "071", WM_Test, 7, "Test" },
        { "072", WM_Development, 7, "Development" },
        { "074", WM_AppCoding, 7, "App coding" },
        { "0f4", WM_AppCoding, 15, "App coding" },
        { "011", WM_Test, 1, "Test" },
        { "012", WM_Production, 1, "Production" }, // Development is not permitted
        { "034", WM_Production, 3, "Production" },
        { " 72", WM_Production, 0, "Production" }, // first character below "0"
        { "07 ", WM_Production, 0, "Production" }, // third character below "0"
        { "0x2", WM_Production, 0, "Production" }, // "x" is skipped: mask 0
        { "\xc3\xa9"
          "72",
          WM_Development, 7, "Development" }, // three characters in four bytes
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.content != nullptr ? c.content : "(none)");
        Marker().deleteFile();
        if (c.content != nullptr)
            WriteMarker(c.content);
        // The log runs on from case to case, so the constructor's single line is measured against
        // the count before it.
        const int before = LogLines("Working mode changed").size();

        WorkingModeMonitor monitor(MarkerFolder());
        EXPECT_EQ(WorkingModeMonitor::m_pInstance, &monitor);
        EXPECT_EQ(monitor.GetWorkingMode(), c.mode);
        EXPECT_EQ(monitor.GetPermittedMask(), c.mask);
        const auto lines = LogLines("Working mode changed");
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_TRUE(lines[lines.size() - 1].endsWith(";Info   ;Global;Working mode changed;" + juce::String(c.logged)));
    }
    // Each monitor left its scope at the end of its pass, and its destruction must clear the
    // pointer.
    EXPECT_EQ(WorkingModeMonitor::m_pInstance, nullptr);
}

TEST_F(WorkingModeMonitorTest, ACodeThatNamesNoModeKeepsTheCurrentOne)
{
    WriteMarker("072");
    WorkingModeMonitor monitor(MarkerFolder());
    ASSERT_EQ(monitor.GetWorkingMode(), WM_Development);
    // It logs even without a change, so it has to be over before the lines are counted below.
    monitor.timerCallback(); // the announcement of the first timer check

    // Codes 3 and 9 stand for no mode at all, whatever the mask. That differs from "034" above,
    // where a known mode is refused and Production takes its place.
    for (const char* content : { "033", "0f9" })
    {
        WriteMarker(content);
        const int before = LogLines("Working mode changed").size();
        monitor.timerCallback();
        EXPECT_EQ(monitor.GetWorkingMode(), WM_Development) << content;
        EXPECT_EQ(LogLines("Working mode changed").size(), before);
    }
}

TEST_F(WorkingModeMonitorTest, AChangeIsAnnouncedOnTheBusAndInTheLogWithin2Seconds)
{
    WriteMarker("070");
    // Put there before the monitor exists, because it is the construction that removes it.
    MarkerFolder().getChildFile("kright.dat").replaceWithText("legacy");

    WorkingModeMonitor monitor(MarkerFolder());
    EXPECT_FALSE(MarkerFolder().getChildFile("kright.dat").exists());
    ModeHandler handler; // registered after the construction, as the programs' handlers are

    // The first timer check announces the mode again, now to the handler.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return handler.count == 1; }, 5000));
    EXPECT_EQ(LogLines("Working mode changed").size(), 2);
    // Longer than the 2-second interval, so at least one more check falls into this wait.
    m_Loop.RunFor(2200);
    EXPECT_EQ(handler.count, 1); // nothing changed since

    WriteMarker("074");
    const auto changed = KTime::MonotonicMs();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return handler.count == 2; }, 5000));
    // One full interval plus 500 ms of slack. The wait above allows 5000 ms, so a late
    // announcement fails here with its measured time.
    EXPECT_LE(KTime::MonotonicMs() - changed, 2000 + 500);
    EXPECT_EQ(monitor.GetWorkingMode(), WM_AppCoding);
    const auto lines = LogLines("Working mode changed");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].endsWith(";App coding"));

    Marker().deleteFile();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return handler.count == 3; }, 5000));
    EXPECT_EQ(monitor.GetWorkingMode(), WM_HardProduction);
    EXPECT_EQ(monitor.GetPermittedMask(), 0);
}

TEST_F(WorkingModeMonitorTest, SetWorkingModeWritesTheMaskAndTheModeCode)
{
    struct Case
    {
        const char* before; // nullptr: no marker file
        WorkingMode mode;
        const char* written;
        WorkingMode readBack;
    };
    // The mask digit is kept from the existing marker and the mode code replaced: "0f1" set to App
    // coding becomes "0f4". Hard Production writes no code, and the two characters left then read
    // as Production.
    const Case cases[] = {
        { "070", WM_Development, "072", WM_Development },
        { "074", WM_Production, "070", WM_Production },
        { "0f1", WM_AppCoding, "0f4", WM_AppCoding },
        { "071", WM_HardProduction, "07", WM_Production }, // only removing the file gives mode 0
        { nullptr, WM_Test, "001", WM_Production },        // mask 0 permits no test mode
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.written);
        Marker().deleteFile();
        if (c.before != nullptr)
            WriteMarker(c.before);
        WorkingModeMonitor monitor(MarkerFolder());
        monitor.SetWorkingMode(c.mode);
        EXPECT_EQ(testsupport::TempFolder::ReadFile(Marker().getFullPathName().toStdString()), c.written);
        // The mode is compared after a fresh check of the file, so readBack shows what the written
        // text means to a reader.
        monitor.timerCallback();
        EXPECT_EQ(monitor.GetWorkingMode(), c.readBack);
    }
}

TEST_F(WorkingModeMonitorTest, AReaderNeverSeesAPartlyWrittenMarker)
{
    WriteMarker("072");
    WorkingModeMonitor monitor(MarkerFolder());
    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 }, bad { 0 };
    // The reader runs beside the writes and only counts; the results are checked on the test's
    // thread after the join. The marker exists before the thread starts, so a missing or empty
    // file also counts as bad.
    std::thread reader([&] {
        while (! done)
        {
            const auto text = testsupport::TempFolder::ReadFile(Marker().getFullPathName().toStdString());
            if (text != "072" && text != "074")
                ++bad;
            ++reads;
        }
    });
    for (int i = 0; i < 300; ++i)
        monitor.SetWorkingMode(i % 2 == 0 ? WM_AppCoding : WM_Development);
    done = true;
    reader.join();
    // Without a single read, zero bad ones would prove nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(bad.load(), 0);
}

TEST_F(WorkingModeMonitorTest, AnInstalledChangeHandlerTakesThePlaceOfTheBusMessage)
{
    WriteMarker("070");
    WorkingModeMonitor monitor(MarkerFolder());
    ModeHandler bus;
    std::vector<WorkingMode> seen;
    // The handler keeps references to seen and monitor, so it must not be called once either is
    // gone.
    monitor.SetChangeHandler([&] { seen.push_back(monitor.GetWorkingMode()); });

    // The first timer check counts as a change: it reaches the handler, not the bus.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return seen.size() == 1; }, 5000));
    EXPECT_EQ(seen[0], WM_Production);

    WriteMarker("072");
    monitor.timerCallback();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], WM_Development); // the handler reads the mode already stored
    // One line each from the construction, the first timer check and the change to "072": the
    // handler replaces the bus message, not the log entry.
    EXPECT_EQ(LogLines("Working mode changed").size(), 3);

    // Without a handler the change goes to the bus again.
    monitor.SetChangeHandler(nullptr);
    WriteMarker("070");
    monitor.timerCallback();
    // The installed handler had run by the time timerCallback returned, but the bus message is
    // given time in the message loop to arrive.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return bus.count == 1; }, 5000));
    EXPECT_EQ(seen.size(), 2u);
}
