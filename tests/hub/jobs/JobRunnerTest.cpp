#include <gtest/gtest.h>

#include "hub/jobs/KCP_Batch.h"
#include "hub/jobs/KCP_CommandLine.h"
#include "hub/jobs/KCP_CustomStep.h"
#include "hub/jobs/KCP_FileCopy.h"
#include "hub/jobs/KChildProcess.h"
#include "platform/ProcessCpuTime.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"

#include <atomic>
#include <functional>

namespace
{
const juce::String kTerminated = "\nJob queue terminated\n";

bool IsWindows()
{
    return (juce::SystemStats::getOperatingSystemType() & juce::SystemStats::Windows) != 0;
}

/** The child program beside the test, quoted for a command line. */
juce::String Child(const juce::String& arguments)
{
    const auto child = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                           .getSiblingFile(IsWindows() ? "hub_jobs_child.exe" : "hub_jobs_child");
    return "\"" + child.getFullPathName() + "\" " + arguments;
}

class CustomStep : public KCP_CustomStep
{
public:
    CustomStep(const juce::String& name, std::function<bool()> work) : KCP_CustomStep(name), m_Work(std::move(work)) {}
    bool Run() override { return m_Work(); }

private:
    std::function<bool()> m_Work;
};

/** Records both channels of a runner, and in which order they came. */
class Recorder : public KChildProcess::Listener
{
public:
    void OnJobLog(const juce::String& text) override
    {
        log += text;
        order += "L";
    }
    void OnJobOutput(const juce::String& text) override
    {
        output += text;
        order += "O";
    }
    bool Ended() const { return log.endsWith(kTerminated); }

    juce::String log, output, order;
};

/** Runners on a message loop, with a folder for batch files and copies. */
class JobRunnerTest : public testsupport::MessageLoopTest
{
protected:
    juce::File Folder() const { return juce::File(m_Folder.Path().string()); }

    /** A batch file of the lines, in the system's command language. */
    juce::File Batch(const juce::StringArray& lines)
    {
        const auto file = Folder().getChildFile("job" + juce::String(++m_iBatches) + (IsWindows() ? ".bat" : ".sh"));
        juce::String text = IsWindows() ? "@echo off\r\n" : "";
        for (const auto& line : lines)
            text += line + (IsWindows() ? "\r\n" : "\n");
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }

    bool RunToEnd(KChildProcess& runner, const Recorder& recorder, int timeoutMs = 30000)
    {
        return runner.Start() && m_Loop.RunUntil([&recorder] { return recorder.Ended(); }, timeoutMs);
    }

    testsupport::TempFolder m_Folder { "hub-jobs" };
    int m_iBatches = 0;
};

juce::String Completed(const juce::String& name, int code)
{
    return "Start " + name + "\n" + name + " Completed with exit code " + juce::String(code) + "\n";
}
} // namespace

TEST_F(JobRunnerTest, RunsStepsInOrderAndStopsAtTheFirstFailure)
{
    struct Case
    {
        const char* what;
        std::function<void(KChildProcess&, std::atomic<int>& ran)> fill;
        juce::String expectedLog;
        int expectedRan;
    };
    const auto later = [](KChildProcess& runner, std::atomic<int>& ran) {
        runner.AddStep(new CustomStep("later", [&ran] { return ++ran > 0; }));
    };
    const std::vector<Case> cases {
        { "an empty list logs only the end", [](KChildProcess&, std::atomic<int>&) {}, kTerminated, 0 },
        { "exit code 3 ends the run",
          [&](KChildProcess& r, std::atomic<int>& ran) {
              r.AddStep(new KCP_CommandLine("three", Child("--exit 3")));
              later(r, ran);
          },
          Completed("three", 3) + kTerminated, 0 },
        { "a child writing 10 MB finishes",
          [&](KChildProcess& r, std::atomic<int>& ran) {
              r.AddStep(new KCP_CommandLine("talk", Child("--write 10000000")));
              later(r, ran);
          },
          Completed("talk", 0) + Completed("later", 0) + kTerminated, 1 },
        { "a program that cannot start",
          [&](KChildProcess& r, std::atomic<int>& ran) {
              r.AddStep(new KCP_CommandLine("none", "no-such-program-here --flag"));
              later(r, ran);
          },
          "Start none\n*** ERROR: failed to start process no-such-program-here --flag\n" + kTerminated, 0 },
        { "a copy from a missing file fails",
          [&](KChildProcess& r, std::atomic<int>& ran) {
              r.AddStep(new KCP_FileCopy("copy", Folder().getChildFile("missing"), Folder().getChildFile("copy")));
              later(r, ran);
          },
          Completed("copy", 1) + kTerminated, 0 },
        { "a custom step that fails",
          [&](KChildProcess& r, std::atomic<int>& ran) {
              r.AddStep(new CustomStep("custom", [] { return false; }));
              later(r, ran);
          },
          Completed("custom", 1) + kTerminated, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Recorder recorder;
        std::atomic<int> ran { 0 };
        KChildProcess runner(&recorder);
        c.fill(runner, ran);
        ASSERT_TRUE(RunToEnd(runner, recorder));
        EXPECT_EQ(recorder.log, c.expectedLog);
        EXPECT_EQ(ran.load(), c.expectedRan);
    }
}

TEST_F(JobRunnerTest, CopiesAFileOverItsDestination)
{
    const auto source = Folder().getChildFile("source.txt");
    const auto destination = Folder().getChildFile("destination.txt");
    ASSERT_TRUE(source.replaceWithText("new"));
    ASSERT_TRUE(destination.replaceWithText("old and longer"));
    Recorder recorder;
    KChildProcess runner(&recorder);
    runner.AddStep(new KCP_FileCopy("copy", source, destination));
    ASSERT_TRUE(RunToEnd(runner, recorder));
    EXPECT_EQ(recorder.log, Completed("copy", 0) + kTerminated);
    EXPECT_EQ(destination.loadFileAsString(), "new");
}

TEST_F(JobRunnerTest, BatchOutputArrivesInOrderBeforeItsCompletion)
{
    Recorder recorder;
    const auto batch = Batch({ "echo first", Child("--line second"), "echo third" });
    {
        KChildProcess runner(&recorder);
        runner.AddStep(new KCP_Batch("batch", batch));
        ASSERT_TRUE(RunToEnd(runner, recorder));
        EXPECT_EQ(recorder.log, Completed("batch", 0) + kTerminated);
        EXPECT_EQ(recorder.output.removeCharacters("\r"), "first\nsecond\nthird\n");
        // Output is handed over before the log in each delivery, so the end line comes last.
        EXPECT_TRUE(recorder.order.endsWith("L"));
        EXPECT_TRUE(batch.exists());
    }
    EXPECT_FALSE(batch.exists()) << "the step deletes its batch file";
}

TEST_F(JobRunnerTest, AStopEndsALongCommandAndABatchWithItsChildren)
{
    for (const bool isBatch : { false, true })
    {
        SCOPED_TRACE(isBatch ? "batch" : "command line");
        Recorder recorder;
        juce::File batch;
        // The stop comes once the sleeping child has run its own code. Under Wine a process ended while it is still
        // starting can be left behind, stuck, holding the test's output open until the test times out.
        const auto running = Folder().getChildFile(isBatch ? "batch-child-running" : "command-child-running");
        const auto sleeper = Child("--touch \"" + running.getFullPathName() + "\" --sleep 60000");
        {
            KChildProcess runner(&recorder);
            if (isBatch)
            {
                batch = Batch({ "echo started", sleeper, "echo not reached" });
                runner.AddStep(new KCP_Batch("long", batch));
            }
            else
                runner.AddStep(new KCP_CommandLine("long", sleeper));
            ASSERT_TRUE(runner.Start());
            ASSERT_TRUE(m_Loop.RunUntil([&] { return recorder.log.contains("Start long"); }));
            ASSERT_TRUE(m_Loop.RunUntil([&] { return running.existsAsFile(); }, 30000));
            if (isBatch)
            {
                ASSERT_TRUE(m_Loop.RunUntil([&] { return recorder.output.contains("started"); }));
            }
            // Generous: a child left running would hold the run for its whole minute.
            EXPECT_TRUE(runner.Stop(20000));
            ASSERT_TRUE(m_Loop.RunUntil([&] { return recorder.Ended(); }));
            EXPECT_EQ(recorder.log, "Start long\n" + kTerminated);
            EXPECT_FALSE(recorder.output.contains("not reached"));
        }
        if (isBatch)
        {
            EXPECT_FALSE(batch.exists());
        }
    }
}

TEST_F(JobRunnerTest, WaitingOnASleepingChildCostsLittleCpu)
{
    // The process's CPU time for a run whose child sleeps, less that of one whose child ends at once: what the
    // two seconds of waiting cost, without the cost of starting a process.
    const auto cpuForRun = [this](int sleepMs) {
        Recorder recorder;
        KChildProcess runner(&recorder);
        runner.AddStep(new KCP_CommandLine("sleep", Child("--sleep " + juce::String(sleepMs))));
        const auto before = platform::ProcessCpuMicroseconds();
        EXPECT_TRUE(runner.Start());
        // Long sleeps, not the loop, so the test's own work stays out of the measure.
        for (int i = 0; i < 1200 && runner.IsRunning(); ++i)
            juce::Thread::sleep(50);
        const auto used = platform::ProcessCpuMicroseconds() - before;
        EXPECT_FALSE(runner.IsRunning());
        m_Loop.RunUntil([&] { return recorder.Ended(); });
        EXPECT_EQ(recorder.log, Completed("sleep", 0) + kTerminated);
        return used;
    };
    const auto quick = cpuForRun(0);
    const auto slept = cpuForRun(2000);
    // A runner that spins uses a whole core; 5 % of the two seconds is far above a waiting one. Under Wine the
    // system server's work for each wait is charged to the process as well: a quarter there.
    EXPECT_LT(slept - quick, IsWindows() ? 500000 : 100000)
        << "CPU microseconds: " << slept << " with the sleep, " << quick << " without";
}
