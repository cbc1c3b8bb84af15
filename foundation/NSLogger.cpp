#include "foundation/NSLogger.h"

#include "foundation/KTime.h"
#include "foundation/TextFromBytes.h"

#include <cstdio>

NSLogger* NSLogger::m_pThis = nullptr;

const char* const NSLogger::LevelInfo = "Info   ";
const char* const NSLogger::LevelWarning = "Warning";
const char* const NSLogger::LevelError = "Error  ";
const char* const NSLogger::LevelDebug = "Debug  ";

namespace
{
const char* const kLogFolderName = "Log";
const char* const kPerfCountersFileName = "perfCounters.txt";
constexpr juce::int64 kMaxStartSize = 128 * 1024;
constexpr int kWakeThreshold = 100; // more pending lines than this wake the writer at once
constexpr int kWritePeriodMs = 500;
constexpr int kKeepDays = 28;
constexpr int kStopTimeoutMs = 2000;

juce::String twoDigits(int value)
{
    return juce::String(value).paddedLeft('0', 2);
}

juce::String timeOfDay(const juce::Time& t)
{
    return juce::String(t.getHours()) + ":" + twoDigits(t.getMinutes()) + ":" + twoDigits(t.getSeconds());
}

juce::File dayFile(const juce::File& dataFolder)
{
    return dataFolder.getChildFile(kLogFolderName).getChildFile(NSLogger::DayFileName(juce::Time::getCurrentTime()));
}

/** A value holding the field separator or a line break could forge fields or whole lines of its own: those
    characters, and the escape character itself, are written escaped, so every line splits back into its five
    fields. Other control characters, which a terminal showing the log would act on, are written as "\xNN". */
juce::String oneField(const juce::String& field)
{
    if (! field.containsAnyOf("\\;\r\n"))
        return EscapeControlCharacters(field);
    return EscapeControlCharacters(
        field.replace("\\", "\\\\").replace(";", "\\;").replace("\r", "\\r").replace("\n", "\\n"));
}
} // namespace

NSLogger::NSLogger(const juce::File& dataFolder, const juce::String& programName, const juce::String& programVersion)
    : juce::FileLogger(dayFile(dataFolder), _WelcomeMessage(programName, programVersion), kMaxStartSize)
{
    m_pThis = this;

    const auto folder = getLogFile().getParentDirectory();
    if (! folder.isDirectory())
        folder.createDirectory();

    // Left behind by older versions.
    const auto perfCounters = juce::FileLogger::getSystemLogFileFolder()
                                  .getChildFile(programName)
                                  .getChildFile(kLogFolderName)
                                  .getChildFile(kPerfCountersFileName);
    if (programName.isNotEmpty() && perfCounters.existsAsFile())
        perfCounters.moveToTrash();

    m_CleanupTask.startThread();
    m_Writer.startThread();
}

NSLogger::~NSLogger()
{
    // Drain, then stop. Lines that are still queued after the writer stopped are written here, so that
    // nothing logged before shutdown is lost.
    Flush(kStopTimeoutMs);
    m_CleanupTask.stopThread(kStopTimeoutMs);
    m_Writer.stopThread(kStopTimeoutMs);
    if (m_pThis == this)
        m_pThis = nullptr;
    _WritePending();
}

juce::String NSLogger::_WelcomeMessage(const juce::String& programName, const juce::String& programVersion)
{
    return "====================\r\n" + programName + " V" + programVersion
           + "\r\nNEW SESSION : " + timeOfDay(juce::Time::getCurrentTime()) + "\r\n====================\r\n";
}

juce::String NSLogger::DayFileName(const juce::Time& date)
{
    return date.formatted("%Y%m%d") + ".txt";
}

juce::String NSLogger::FormatLine(juce::int64 wallClockMs, const juce::String& level, const juce::String& source,
                                  const juce::String& event, const juce::String& details)
{
    const juce::Time t(wallClockMs);
    const int millis = static_cast<int>(((wallClockMs % 1000) + 1000) % 1000);
    return timeOfDay(t) + ":" + juce::String(millis).paddedLeft('0', 3) + ";" + oneField(level) + ";" + oneField(source)
           + ";" + oneField(event) + ";" + oneField(details);
}

void NSLogger::Write(const juce::String& level, const juce::String& source, const juce::String& event,
                     const juce::String& details)
{
    auto* logger = m_pThis;
    if (logger == nullptr)
    {
        // No log (before the common services or after them): standard error is all there is.
        const auto line = FormatLine(KTime::WallClockMs(), level, source, event, details) + "\n";
        std::fputs(line.toRawUTF8(), stderr);
        std::fflush(stderr);
        return;
    }

    const juce::ScopedLock sl(logger->m_PendingLock);
    logger->_Queue(FormatLine(KTime::WallClockMs(), level, source, event, details));
}

void NSLogger::_Queue(const juce::String& line)
{
    m_Pending.add(line);
    if (m_Pending.size() > kWakeThreshold)
        m_Writer.notify();
}

void NSLogger::_WritePending()
{
    juce::StringArray batch;
    {
        const juce::ScopedLock sl(m_PendingLock);
        if (m_Pending.isEmpty())
            return;
        batch.swapWith(m_Pending);
        m_Writing = true;
    }

    // The disk is written outside the lock that Write takes. Only this thread (or the destructor, once the
    // writer has stopped) writes batches, so the lines keep their order.
    juce::FileLogger::logMessage(batch.joinIntoString(juce::newLine));

    const juce::ScopedLock sl(m_PendingLock);
    m_Writing = false;
}

bool NSLogger::_IsDrained()
{
    const juce::ScopedLock sl(m_PendingLock);
    return m_Pending.isEmpty() && ! m_Writing;
}

bool NSLogger::Flush(int timeoutMs)
{
    m_Writer.m_Drained = 0;
    m_Writer.notify();
    const auto deadline = KTime::MonotonicMs() + timeoutMs;
    while (m_Writer.isThreadRunning() && ! _IsDrained() && KTime::MonotonicMs() < deadline)
        juce::Thread::sleep(2);
    return _IsDrained();
}

void NSLogger::BackgroundWriteTask::run()
{
    while (! threadShouldExit())
    {
        wait(kWritePeriodMs);
        if (threadShouldExit())
            return;
        m_Owner._WritePending();
        m_Drained = 1;
    }
}

void NSLogger::CleanupTask::run()
{
    const auto folder = m_Owner.getLogFile().getParentDirectory();
    const auto limit = (juce::Time::getCurrentTime() - juce::RelativeTime::days(kKeepDays)).formatted("%Y%m%d");

    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*.txt", juce::File::findFiles))
    {
        if (threadShouldExit())
            return;
        const auto file = entry.getFile();
        if (file.getFileNameWithoutExtension().compare(limit) < 0)
            file.deleteFile();
    }
}
