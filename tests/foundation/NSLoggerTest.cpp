/*
 * Exercises a logger whose lines go through the static NSLogger::Write while a background writer
 * brings them to a day file. Each test opens a logger on its own temporary data folder, writes,
 * and reads that day's file back from disk. The file may be read only after the lines have reached
 * it: by polling, by Flush, or by destroying the logger. Several tests prepare files in the Log
 * folder first, because trimming and clean-up begin when a logger is opened.
 */
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <memory>
#include <regex>
#include <thread>

#include "foundation/KTime.h"
#include "foundation/NSLogger.h"
#include "tests/support/TempFolder.h"

namespace
{
class NSLoggerTest : public ::testing::Test
{
protected:
    juce::File DataFolder() const { return juce::File(m_Folder.Path().string()); }
    juce::File LogFolder() const { return DataFolder().getChildFile("Log"); }
    // The name comes from the clock at each call, and the logger is expected to add the "Log"
    // folder itself, since Open passes it only the data folder.
    juce::File DayFile() const { return LogFolder().getChildFile(NSLogger::DayFileName(juce::Time::getCurrentTime())); }

    std::unique_ptr<NSLogger> Open() { return std::make_unique<NSLogger>(DataFolder(), "Tarvik", "2.05.0030"); }

    // Waits for work done on another thread by testing the condition about every millisecond. The
    // result goes into ASSERT_TRUE, so a timeout ends the test.
    static bool PollUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
    {
        const auto deadline = KTime::MonotonicMs() + timeoutMs;
        while (! condition())
        {
            // One last try after the deadline, so a condition that came true during the final
            // sleep still counts.
            if (KTime::MonotonicMs() > deadline)
                return condition();
            juce::Thread::sleep(1);
        }
        return true;
    }

    // Belongs to the fixture object, which gtest builds anew for each test, so no test sees
    // another's files. A logger held in a test body is destroyed before it.
    testsupport::TempFolder m_Folder { "nslogger" };
};

juce::int64 LocalTime(int hours, int minutes, int seconds, int millis)
{
    // JUCE counts months from 0, so this is 5 March 2024. The final true makes it local time, the
    // zone in which the expected lines are written.
    return juce::Time(2024, 2, 5, hours, minutes, seconds, millis, true).toMilliseconds();
}
} // namespace

TEST_F(NSLoggerTest, DayFileNameAndStartBanner)
{
    EXPECT_EQ(NSLogger::DayFileName(juce::Time(2024, 0, 9, 23, 59)), "20240109.txt");

    auto logger = Open();
    EXPECT_EQ(logger->getLogFile(), DayFile());
    EXPECT_EQ(NSLogger::m_pThis, logger.get());
    // Destroying the logger must clear the static pointer, and it comes before the read so that
    // the file is finished.
    logger.reset();
    EXPECT_EQ(NSLogger::m_pThis, nullptr);

    const auto text = DayFile().loadFileAsString().toStdString();
    // regex_match must cover the whole text, so a new file may hold nothing but the banner. The
    // session time is on a 24-hour clock, the "Log started" time on a 12-hour clock with am or pm.
    const std::regex banner(
        "\r\n\\*{58}\r\n"
        "====================\r\nTarvik V2\\.05\\.0030\r\nNEW SESSION : [12]?[0-9]:[0-5][0-9]:[0-5][0-9]\r\n"
        "====================\r\n\r\n"
        "Log started: [1-3]?[0-9] [A-Z][a-z]{2} [0-9]{4} 1?[0-9]:[0-5][0-9]:[0-5][0-9][ap]m\r\n\r\n");
    EXPECT_TRUE(std::regex_match(text, banner)) << text;

    // A second start on the same day appends its banner.
    Open().reset();
    int sessions = 0;
    for (const auto& line : juce::StringArray::fromLines(DayFile().loadFileAsString()))
        sessions += line.startsWith("NEW SESSION") ? 1 : 0;
    EXPECT_EQ(sessions, 2);
}

TEST_F(NSLoggerTest, LineFormat)
{
    struct Case
    {
        juce::int64 at;
        juce::String level, source, event, details;
        juce::String expected;
    };
    // The hour has no leading zero, minutes and seconds have two digits and milliseconds three, so
    // 9 h 5 min 7 s 42 ms gives 9:05:07:042. Escaping doubles a backslash and puts one before a
    // semicolon: the source Beltpack \;1 becomes Beltpack \\\;1.
    const Case cases[] = {
        { LocalTime(9, 5, 7, 42), NSLogger::LevelInfo, "Global", "Working mode changed", "Test",
          "9:05:07:042;Info   ;Global;Working mode changed;Test" },
        { LocalTime(0, 0, 0, 5), NSLogger::LevelWarning, "SharedTimer", "E", "", "0:00:00:005;Warning;SharedTimer;E;" },
        { LocalTime(23, 59, 59, 999), NSLogger::LevelError, "S", "E", "a;b", "23:59:59:999;Error  ;S;E;a\\;b" },
        { LocalTime(12, 0, 0, 0), NSLogger::LevelDebug, "S", "E", "D", "12:00:00:000;Debug  ;S;E;D" },
        // A line break inside a field cannot start a line of its own.
        { LocalTime(10, 0, 0, 0), NSLogger::LevelInfo, "S\n", "E\r\n9:00:00:000;Error  ;Forged;x", "d\r",
          "10:00:00:000;Info   ;S\\n;E\\r\\n9:00:00:000\\;Error  \\;Forged\\;x;d\\r" },
        // A device or system name is a value like any other: a ";" in it makes no field of its own, and a
        // backslash in it stays apart from the escapes.
        { LocalTime(8, 0, 0, 0), NSLogger::LevelInfo, "System", "Open file", "/lib/a;Error  ;Fake.rlns",
          "8:00:00:000;Info   ;System;Open file;/lib/a\\;Error  \\;Fake.rlns" },
        { LocalTime(8, 0, 0, 0), NSLogger::LevelInfo, "Beltpack \\;1", "E", "C:\\n",
          "8:00:00:000;Info   ;Beltpack \\\\\\;1;E;C:\\\\n" },
        // Nor does a terminal that shows the log act on an escape sequence in a name.
        { LocalTime(8, 0, 0, 0), NSLogger::LevelInfo, "Evil\x1b[31mRed", "New device", "Sys\x7f\\x1B",
          "8:00:00:000;Info   ;Evil\\x1B[31mRed;New device;Sys\\x7F\\\\x1B" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSLogger::FormatLine(c.at, c.level, c.source, c.event, c.details), c.expected);

    // Seven is the length of "Warning"; shorter names carry trailing spaces so that the sources
    // line up in the file.
    for (auto level : { NSLogger::LevelInfo, NSLogger::LevelWarning, NSLogger::LevelError, NSLogger::LevelDebug })
        EXPECT_EQ(juce::String(level).length(), 7);
}

TEST_F(NSLoggerTest, LinesFromManyThreadsReachTheFileInOrder)
{
    auto logger = Open();
    constexpr int kThreads = 4, kLines = 500;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                NSLogger::Write(NSLogger::LevelInfo, "T" + juce::String(t), "line", juce::String(i));
        });
    // All writers must be done before Flush, otherwise lines could still be added after it
    // returns.
    for (auto& w : writers)
        w.join();
    ASSERT_TRUE(logger->Flush(5000));

    // Holds the number expected next from each thread. Only the order within a thread is checked,
    // as the threads may interleave freely.
    std::vector<int> next(kThreads, 0);
    for (const auto& line : juce::StringArray::fromLines(DayFile().loadFileAsString()))
    {
        juce::StringArray fields;
        fields.addTokens(line, ";", "");
        // A log line splits into time, level, source, event and details, since the time uses
        // colons. Banner lines fail this test and are skipped.
        if (fields.size() != 5 || fields[3] != "line")
            continue;
        const int t = fields[2].substring(1).getIntValue();
        EXPECT_EQ(fields[4].getIntValue(), next[static_cast<size_t>(t)]++);
    }
    // Catches lines missing at the end of a thread's run, which the order check cannot notice.
    for (int n : next)
        EXPECT_EQ(n, kLines);
}

TEST_F(NSLoggerTest, TheWriterWritesEvery500MsOrAtOnceForMoreThan100Lines)
{
    auto logger = Open();
    const auto linesWith = [&](const juce::String& event) {
        int n = 0;
        for (const auto& line : juce::StringArray::fromLines(DayFile().loadFileAsString()))
            n += line.contains(";" + event + ";") ? 1 : 0;
        return n;
    };

    // Meet a periodic pass: the next one is about 500 ms away.
    NSLogger::Write(NSLogger::LevelInfo, "Test", "sync", "");
    ASSERT_TRUE(PollUntil([&] { return linesWith("sync") == 1; }));

    for (int i = 0; i < 100; ++i)
        NSLogger::Write(NSLogger::LevelInfo, "Test", "hundred", juce::String(i));
    // 200 ms ends well before the next periodic pass, so a line found now would mean that 100
    // lines had already woken the writer.
    juce::Thread::sleep(200);
    EXPECT_EQ(linesWith("hundred"), 0); // 100 lines wait for the pass
    ASSERT_TRUE(PollUntil([&] { return linesWith("hundred") == 100; }));

    // Right after that pass, 101 lines wake the writer at once, long before the next pass is due.
    const auto start = KTime::MonotonicMs();
    for (int i = 0; i < 101; ++i)
        NSLogger::Write(NSLogger::LevelInfo, "Test", "burst", juce::String(i));
    ASSERT_TRUE(PollUntil([&] { return linesWith("burst") == 101; }));
    // The limit stays below the 500 ms period, so waiting for the next periodic pass would not
    // meet it.
    EXPECT_LT(KTime::MonotonicMs() - start, 400);
}

TEST_F(NSLoggerTest, AFileOver128KiBIsTrimmedToItsLastCompleteLinesAtStart)
{
    juce::String big;
    // Each line is 38 characters plus the line break, 40 bytes in all, so the loop stops at 5000
    // lines and exactly 200000 bytes.
    for (int i = 0; big.length() < 200000; ++i)
        big << "old line " << juce::String(i).paddedLeft('0', 6) << " with some padding text\r\n";
    LogFolder().createDirectory();
    // Written without a byte order mark and with the line breaks left as they are, so file size
    // and text length agree.
    ASSERT_TRUE(DayFile().replaceWithText(big, false, false, nullptr));
    ASSERT_GE(DayFile().getSize(), 200000);

    Open().reset();
    const auto text = DayFile().loadFileAsString();
    // The old lines hold no asterisks, so the first match is the new banner and all text before it
    // is what was kept.
    const auto bannerAt = text.indexOf("\r\n****");
    ASSERT_GT(bannerAt, 0);
    EXPECT_LE(bannerAt, 131072);

    // The kept part starts at a line break and its first line is a whole line of the old file.
    EXPECT_TRUE(text.startsWithChar('\r') || text.startsWithChar('\n'));
    const auto lines = juce::StringArray::fromLines(text.substring(0, bannerAt).trimStart());
    ASSERT_GT(lines.size(), 1);
    // The line breaks on both sides make this fail for a partial line. A plain cut 131072 bytes
    // from the end would land 8 characters into a line, as 68928 is 1723 * 40 + 8.
    EXPECT_TRUE(big.contains("\r\n" + lines[0] + "\r\n")) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[0].toStdString(), std::regex("old line [0-9]{6} with some padding text")));
    EXPECT_TRUE(big.endsWith(lines[lines.size() - 1] + "\r\n"));
}

TEST_F(NSLoggerTest, CleanUpDeletesDayFilesOlderThan28Days)
{
    const auto now = juce::Time::getCurrentTime();
    const auto dayName = [&](int daysAgo) { return NSLogger::DayFileName(now - juce::RelativeTime::days(daysAgo)); };
    LogFolder().createDirectory();
    struct Case
    {
        juce::String name;
        bool kept;
    };
    // The limit lies between 28 days, kept, and 29 days, deleted. All these files are created just
    // now, so their age can only come from their names.
    const Case cases[] = {
        { dayName(29), false },
        { dayName(400), false },
        { dayName(28), true },
        { dayName(1), true },
        { "notes.txt", true },                         // begins with a letter
        { dayName(60).replace(".txt", ".log"), true }, // not a ".txt" file
    };
    for (const auto& c : cases)
        ASSERT_TRUE(LogFolder().getChildFile(c.name).replaceWithText("x"));

    auto logger = Open();
    // The deletions may finish after the constructor returns, so each is waited for before the
    // kept files are checked.
    ASSERT_TRUE(PollUntil([&] { return ! LogFolder().getChildFile(dayName(29)).exists(); }));
    ASSERT_TRUE(PollUntil([&] { return ! LogFolder().getChildFile(dayName(400)).exists(); }));
    for (const auto& c : cases)
        EXPECT_EQ(LogFolder().getChildFile(c.name).exists(), c.kept) << c.name;
}

TEST_F(NSLoggerTest, LinesPendingAtShutdownReachTheFile)
{
    auto logger = Open();
    for (int i = 0; i < 50; ++i)
        NSLogger::Write(NSLogger::LevelInfo, "Test", "late", juce::String(i));
    // 50 lines are too few to wake the writer early, so the destructor has to write whatever is
    // still queued.
    logger.reset();

    int found = 0;
    for (const auto& line : juce::StringArray::fromLines(DayFile().loadFileAsString()))
        found += line.contains(";late;") ? 1 : 0;
    EXPECT_EQ(found, 50);
}

TEST_F(NSLoggerTest, TheLogFileTakesTextFromJuceLoggerToo)
{
    auto logger = Open();
    juce::Logger::setCurrentLogger(logger.get());
    juce::Logger::writeToLog("through the framework");
    // JUCE keeps only a plain pointer to the current logger and does not own it, so it must be
    // unset before the logger is destroyed.
    juce::Logger::setCurrentLogger(nullptr);
    logger.reset();
    EXPECT_TRUE(DayFile().loadFileAsString().contains("through the framework\r\n"));
}
