/*
 * Starts and stops the common services as a program would and checks what each step leaves behind.
 * Constructing KCommon creates the services, publishes them through static instance pointers and
 * prepares the log and crash folders; destroying it clears the pointers. The fixture points HOME
 * at a temporary folder first, because the data folder is derived from it. Timers and messages
 * need the message loop to run, and the log of the first test is read only after shutdown.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/KCommon.h"
#include "foundation/KUserFolders.h"
#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/NSCrashReporterSettings.h"
#include "foundation/ThrottledLambaCaller.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"

namespace
{
struct ModeHandler : public MessageHandler
{
    ModeHandler() : MessageHandler({ MainMenuMessage_WorkingModeChanged::TypeId }) {}
    // The message itself is not looked at; only the number of arrivals matters.
    void OnMessage(MessageBaseClass*) override { ++count; }
    int count = 0;
};

/** The user's home in a temporary folder, so that the application-data folder is the test's own. */
class KCommonTest : public testsupport::MessageLoopTest
{
protected:
    KCommonTest()
    {
        // getenv gives null when HOME is not set, and a std::string must not be assigned from
        // null.
        if (const char* home = std::getenv("HOME"))
            m_OldHome = home;
        ::setenv("HOME", m_Home.Path().c_str(), 1);
    }
    ~KCommonTest() override
    {
        // HOME belongs to the whole process, so later tests would see the temporary path if it
        // stayed. An empty saved value stands for HOME not having been set, so it is removed again
        // instead of being set to nothing.
        if (m_OldHome.empty())
            ::unsetenv("HOME");
        else
            ::setenv("HOME", m_OldHome.c_str(), 1);
    }

    juce::File DataFolder() const
    {
        return KUserFolders::ApplicationData().getChildFile("Korvane").getChildFile("Tarvik");
    }

    // Members are initialised before the constructor body runs, so the folder exists by the time
    // HOME points to it.
    testsupport::TempFolder m_Home { "kcommon" };
    std::string m_OldHome;
};

/** What the crash reporter's start-up step saw when the common services ran it. */
struct StartupSeen
{
    int calls = 0;
    juce::String supportName;
    juce::File reportFile;
    bool folderReady = false;
};
// Kept outside the test so that the start-up step can write to it without capturing anything. The
// test that uses it has to reset it first.
StartupSeen startupSeen;
} // namespace

TEST_F(KCommonTest, AProgramStartAndShutdown)
{
    // Stops here if the redirected HOME had no effect, before KCommon can create files in the
    // user's real folder.
    ASSERT_TRUE(DataFolder().getFullPathName().startsWith(juce::String(m_Home.Path().string())));
    // Declared outside the block because the path is needed after the logger has gone.
    juce::File logFile;
    {
        KCommon common(DataFolder(), "Tarvik", "2.05.0030");

        // The pointers used further down are checked with ASSERT, so that a missing service ends
        // the test rather than crashing it.
        ASSERT_NE(NSLogger::m_pThis, nullptr);
        EXPECT_NE(SharedTimerManager::m_pSTMInstance, nullptr);
        EXPECT_NE(BlinkingTimerManager::m_pBTMInstance, nullptr);
        EXPECT_NE(ThrottledNotificationManager::m_pTNMInstance, nullptr);
        EXPECT_NE(MessageQueue::m_pInstance, nullptr);
        ASSERT_NE(WorkingModeMonitor::m_pInstance, nullptr);
        EXPECT_EQ(juce::Logger::getCurrentLogger(), NSLogger::m_pThis);
        logFile = NSLogger::m_pThis->getLogFile();

        EXPECT_TRUE(DataFolder().isDirectory());
        EXPECT_EQ(logFile.getParentDirectory(), DataFolder().getChildFile("Log"));
        EXPECT_EQ(NSCrashReporterFile, DataFolder().getChildFile("CrashLog").getChildFile("Tarvik.txt"));
        EXPECT_EQ(NSCrashLogFile, DataFolder().getChildFile("CrashLog").getChildFile("Tarvik.log"));
        EXPECT_EQ(NSCrashDumpFile, DataFolder().getChildFile("CrashLog").getChildFile("Tarvik.dmp"));
        EXPECT_TRUE(NSCrashReportWebServiceUrl.endsWith("/backend/wsreport.php"));
        EXPECT_TRUE(DataFolder().getChildFile("CrashLog").isDirectory());

        // The marker file is the hub's, in the maker's folder; none here: hard production.
        EXPECT_EQ(WorkingModeMonitor::m_pInstance->GetMarkerFile(),
                  DataFolder().getParentDirectory().getChildFile("Dovrel").getChildFile("_m_.m"));
        EXPECT_EQ(WorkingModeMonitor::m_pInstance->GetWorkingMode(), WM_HardProduction);

        // A handler made after the services hears the monitor's first timer check.
        ModeHandler handler;
        // The wait also matters for the log: the first check writes the second working-mode line
        // expected below.
        ASSERT_TRUE(m_Loop.RunUntil([&] { return handler.count == 1; }, 6000));

        // Nothing flushes the log after this line, so finding it in the file shows that shutdown
        // writes out what is still pending.
        NSLogger::Write(NSLogger::LevelInfo, "Test", "last words", "before shutdown");
    }

    EXPECT_EQ(NSLogger::m_pThis, nullptr);
    EXPECT_EQ(SharedTimerManager::m_pSTMInstance, nullptr);
    EXPECT_EQ(BlinkingTimerManager::m_pBTMInstance, nullptr);
    EXPECT_EQ(ThrottledNotificationManager::m_pTNMInstance, nullptr);
    EXPECT_EQ(MessageQueue::m_pInstance, nullptr);
    EXPECT_EQ(WorkingModeMonitor::m_pInstance, nullptr);
    // JUCE keeps a plain pointer to its current logger, so it has to be cleared before the logger
    // is deleted.
    EXPECT_EQ(juce::Logger::getCurrentLogger(), nullptr);

    // Banner, then the mode at construction, the mode again at the first check, and the line written last.
    const auto lines = juce::StringArray::fromLines(logFile.loadFileAsString());
    // Both positions are -1 when the line is missing, and the two asserts below catch that as well
    // as a wrong order.
    const int banner = lines.indexOf("Tarvik V2.05.0030");
    int started = -1;
    for (int i = 0; i < lines.size() && started < 0; ++i)
        if (lines[i].startsWith("Log started: "))
            started = i;
    ASSERT_GE(banner, 0);
    ASSERT_GT(started, banner);
    juce::StringArray entries;
    // Cuts off the first field, which differs from line to line, together with its semicolon, so
    // the rest can be compared exactly.
    for (int i = started + 1; i < lines.size(); ++i)
        if (lines[i].isNotEmpty())
            entries.add(lines[i].fromFirstOccurrenceOf(";", false, false));
    ASSERT_EQ(entries.size(), 3) << lines.joinIntoString("\n");
    EXPECT_EQ(entries[0], "Info   ;Global;Working mode changed;Hard Production");
    EXPECT_EQ(entries[1], "Info   ;Global;Working mode changed;Hard Production");
    EXPECT_EQ(entries[2], "Info   ;Test;last words;before shutdown");
}

TEST_F(KCommonTest, TheCrashReportersStartupStepRunsOnceWithTheMakersNameAfterItsFilesAreSet)
{
    // The reporter sits above the common services, so a program hands its start-up step over first.
    startupSeen = {};
    NSCrashReporterSettings::SetStartupStep([](const juce::String& supportName) {
        ++startupSeen.calls;
        startupSeen.supportName = supportName;
        startupSeen.reportFile = NSCrashReporterFile;
        // Looked at inside the step, because a check after construction could not tell whether the
        // folder was there in time.
        startupSeen.folderReady = NSCrashReporterFile.getParentDirectory().isDirectory();
    });
    {
        // Created and destroyed at once: the count of 1 covers the whole life of the services,
        // shutdown included.
        KCommon common(DataFolder(), "Tarvik", "2.05.0030");
    }
    // The step outlives this KCommon, so it is taken out again to keep later tests from running
    // it.
    NSCrashReporterSettings::SetStartupStep(nullptr);

    EXPECT_EQ(startupSeen.calls, 1);
    // The step gets the maker's name, not the program name passed to KCommon.
    EXPECT_EQ(startupSeen.supportName, "Korvane");
    EXPECT_EQ(startupSeen.reportFile, DataFolder().getChildFile("CrashLog").getChildFile("Tarvik.txt"));
    EXPECT_TRUE(startupSeen.folderReady);
}

TEST_F(KCommonTest, ServicesWorkTogether)
{
    // Declared first and so destroyed last: the timer and the throttle below are gone before the
    // services they use.
    KCommon common(DataFolder(), "Dovrel", "2.03.0004");

    // A shared timer and a throttle run on the loop.
    struct Timer : public SharedTimer
    {
        Timer() : SharedTimer("KCommonTest") {}
        void sharedTimerCallback() override { ++calls; }
        int calls = 0;
    } timer;
    int throttled = 0;
    ThrottledLambaCaller caller("KCommonTest", TTS_20ms, [&] { ++throttled; });
    timer.startSingleShot(50);
    caller.TriggerUpdate();
    // Each count must be exactly 1 at the same moment. If one of them ran twice before the other
    // had run, the condition could no longer hold and the wait would fail.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return timer.calls == 1 && throttled == 1; }));
}
