#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The application log: one text file per day of program start in the "Log" folder of the program's data
    folder. Any thread queues a line with Write; a writer thread appends the queued lines to the file every
    500 ms, or at once when more than 100 wait. A clean-up thread deletes day files older than 28 days.
    One logger per process (m_pThis), created first and destroyed last by the common services. */
class NSLogger : public juce::FileLogger
{
public:
    /** Level words, always seven characters wide. */
    static const char* const LevelInfo;
    static const char* const LevelWarning;
    static const char* const LevelError;
    static const char* const LevelDebug;

    /** Opens (trims, creates) today's file in dataFolder/"Log", writes the start banner and starts both threads. */
    NSLogger(const juce::File& dataFolder, const juce::String& programName, const juce::String& programVersion);
    ~NSLogger() override;

    /** Queues one line (any thread); the disk is touched later by the writer thread. */
    static void Write(const juce::String& level, const juce::String& source, const juce::String& event,
                      const juce::String& details);

    /** Wakes the writer and waits until every queued line is in the file or the time-out passes; true when
        nothing is left waiting. */
    bool Flush(int timeoutMs);

    /** The line Write queues for the given instant (local time of day), without the line break. In each field
        a backslash, ";", CR and LF are written as a backslash followed by the backslash, ";", "r" or "n". */
    static juce::String FormatLine(juce::int64 wallClockMs, const juce::String& level, const juce::String& source,
                                   const juce::String& event, const juce::String& details);

    /** The day file's name for a local date: "%Y%m%d" then ".txt". */
    static juce::String DayFileName(const juce::Time& date);

    static NSLogger* m_pThis;

private:
    class BackgroundWriteTask : public juce::Thread
    {
    public:
        explicit BackgroundWriteTask(NSLogger& owner) : juce::Thread("NSLogger::BackgroundWriteTask"), m_Owner(owner) {}
        ~BackgroundWriteTask() override { stopThread(2000); }
        void run() override;

        std::atomic<int> m_Drained { 0 };

    private:
        NSLogger& m_Owner;
    };

    class CleanupTask : public juce::Thread
    {
    public:
        explicit CleanupTask(NSLogger& owner) : juce::Thread("NSLogger::CleanupTask"), m_Owner(owner) {}
        ~CleanupTask() override { stopThread(2000); }
        void run() override;

    private:
        NSLogger& m_Owner;
    };

    static juce::String _WelcomeMessage(const juce::String& programName, const juce::String& programVersion);
    void _Queue(const juce::String& line);
    void _WritePending();
    bool _IsDrained();

    juce::CriticalSection m_PendingLock; // guards m_Pending and m_Writing
    juce::StringArray m_Pending;
    bool m_Writing = false; // the writer holds a batch taken from m_Pending
    CleanupTask m_CleanupTask { *this };
    BackgroundWriteTask m_Writer { *this };

    JUCE_DECLARE_NON_COPYABLE(NSLogger)
};
