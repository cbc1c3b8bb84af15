/*
 * Fetches one address into one file on its own thread, in up to eleven attempts. Each attempt
 * measures the target, asks for the bytes after it and lets _Transfer append, start over, fail or
 * finish, so the file on disk, with the count of skipped bytes, is the whole resume state. The
 * listener hears of the end once per run, after the last attempt. Other threads interrupt a run
 * through the thread's exit flag and the pointer to the current request.
 */
#include "hub/download/Downloader_LargeFile.h"

#include "foundation/NSLogger.h"
#include "hub/download/DownloadRequest.h"

const char* const Downloader_LargeFile::Reasons::AddressRefused = "Address refused";
const char* const Downloader_LargeFile::Reasons::NoConnection = "No connection";
const char* const Downloader_LargeFile::Reasons::HttpStatus = "HTTP Status ";
const char* const Downloader_LargeFile::Reasons::CannotCreate = "Failed to create file";
const char* const Downloader_LargeFile::Reasons::CannotWrite = "Failed to write file";
const char* const Downloader_LargeFile::Reasons::DiskFull = "Disk full";
const char* const Downloader_LargeFile::Reasons::TooLarge = "Download too large";
const char* const Downloader_LargeFile::Reasons::LongerThanAnnounced = "Download longer than announced";
const char* const Downloader_LargeFile::Reasons::Interrupted = "Download interrupted by broken internet connection";
const char* const Downloader_LargeFile::Reasons::Canceled = "Download canceled";

namespace
{
const char* const kLargeFileSource = "Downloader";

juce::String StatusDetails(const juce::URL& url, int status, const juce::StringPairArray& headers)
{
    juce::StringArray pairs;
    for (int i = 0; i < headers.size(); ++i)
        pairs.add(headers.getAllKeys()[i] + " = " + headers.getAllValues()[i]);
    return url.toString(true) + "| HTTP Status " + juce::String(status)
           + " | ResponseHeaders: " + pairs.joinIntoString(",");
}

/** A Content-Range value "bytes <first>-<last>/<whole>" that continues the file at `from` up to its end: the
    whole length, or -1 when the value says anything else. */
juce::int64 WholeLengthOfRange(const juce::String& value, juce::int64 from)
{
    const auto text = value.trim();
    if (! text.startsWith("bytes "))
        return -1;
    const auto range = text.substring(6).trim();
    const auto first = range.upToFirstOccurrenceOf("-", false, false);
    const auto last = range.fromFirstOccurrenceOf("-", false, false).upToFirstOccurrenceOf("/", false, false);
    const auto whole = range.fromFirstOccurrenceOf("/", false, false);
    // For from = 1000, "bytes 1000-4999/5000" gives 5000, while "bytes 1000-3999/5000" gives -1
    // because it stops before the last byte. An unknown length, "*", fails the digit test, and 18
    // digits always fit in 64 bits.
    for (const auto* part : { &first, &last, &whole })
        if (part->isEmpty() || part->length() > 18 || ! part->containsOnly("0123456789"))
            return -1;
    const auto wholeLength = whole.getLargeIntValue();
    if (first.getLargeIntValue() != from || last.getLargeIntValue() != wholeLength - 1)
        return -1;
    return wholeLength;
}
} // namespace

Downloader_LargeFile::Downloader_LargeFile(Listener* listener)
    : juce::Thread("Downloader_LargeFile"), m_pListener(listener)
{
}

Downloader_LargeFile::~Downloader_LargeFile()
{
    // Waits without a limit, since run uses the members until it returns.
    Stop(-1);
}

void Downloader_LargeFile::Download(const juce::URL& url, const juce::File& target)
{
    // The running thread reads the address and the target without a lock, so they must not change
    // under it.
    if (isThreadRunning())
        return;
    m_URL = url;
    m_Target = target;
    m_BytesReceived = 0;
    startThread();
}

void Downloader_LargeFile::Cancel()
{
    // The flag is set before the lock is taken. Either this call then finds the request, or
    // _SetRequest sees the flag and cancels it there. The notify ends a pause between chunks or
    // attempts.
    signalThreadShouldExit();
    notify();
    const juce::ScopedLock sl(m_RequestLock);
    if (m_pRequest != nullptr)
        m_pRequest->Cancel();
}

bool Downloader_LargeFile::Stop(int timeoutMs)
{
    Cancel();
    return stopThread(timeoutMs);
}

void Downloader_LargeFile::_SetRequest(DownloadRequest* request)
{
    const juce::ScopedLock sl(m_RequestLock);
    m_pRequest = request;
    // A cancel that came before the request was known still reaches it.
    if (request != nullptr && threadShouldExit())
        request->Cancel();
}

void Downloader_LargeFile::_NoteReceived(juce::int64 bytes)
{
    // A failed exchange reloads the current maximum and the loop tests again. After a restart at
    // 16384 bytes, an earlier 800000 therefore stays.
    for (auto most = m_BytesReceived.load(); bytes > most && ! m_BytesReceived.compare_exchange_weak(most, bytes);)
    {
    }
}

void Downloader_LargeFile::run()
{
    bool success = false;
    m_Reason = {};
    m_Skipped = 0;
    const auto address = m_URL.toString(true);
    if (! DownloadRequest::IsAllowedAddress(m_URL))
    {
        m_Reason = Reasons::AddressRefused;
        NSLogger::Write(NSLogger::LevelError, kLargeFileSource, "Download failed", address + "| Address refused");
    }
    else
    {
        // Only a running transfer holds the buffer: a pass may keep many idle workers.
        std::unique_ptr<char[]> buffer(new char[(size_t) BufferBytes]);
        int retries = 0;
        for (;;)
        {
            if (threadShouldExit())
            {
                m_Reason = Reasons::Canceled;
                break;
            }
            // What the target holds is the start of the file: only the rest is asked for.
            const auto held = m_Target.existsAsFile() ? m_Target.getSize() : 0;
            // The server counts a dropped leading CR LF, the file does not: with 998 bytes held
            // and 2 skipped, the next byte to ask for is 1000.
            const auto asked = held > 0 ? held + m_Skipped : 0;
            _NoteReceived(held);

            DownloadRequest request;
            request.SetRangeStart(asked);
            _SetRequest(&request);
            const bool opened = request.Open(m_URL, ConnectTimeoutMs);
            if (! opened)
                m_Reason = Reasons::NoConnection;
            // Open does not tell a lost connection from a refused redirect, so both are tried
            // again.
            const auto outcome = opened ? _Transfer(request, buffer.get(), asked) : Outcome::Retry;
            // The request is destroyed at the end of this pass, so Cancel must lose sight of it
            // first.
            _SetRequest(nullptr);

            if (outcome == Outcome::Done)
            {
                success = true;
                break;
            }
            if (outcome == Outcome::Failed)
                break;
            // A cancel during Open left "No connection" as the reason, which is replaced here.
            if (threadShouldExit())
            {
                m_Reason = Reasons::Canceled;
                break;
            }
            // The count is not reset when an attempt makes progress, so ten retries are all a file
            // gets, however far each one came. The last attempt's reason stands.
            if (retries == MaxRetries)
            {
                NSLogger::Write(NSLogger::LevelError, kLargeFileSource, "Download failed", address);
                break;
            }
            NSLogger::Write(NSLogger::LevelError, kLargeFileSource,
                            "Download retry " + juce::String(retries + 1) + "/" + juce::String(MaxRetries), address);
            wait(RetryWaitMs);
            ++retries;
        }
    }
    // The thread still counts as running during this call, so a Download made from inside it would
    // do nothing.
    if (m_pListener != nullptr)
        m_pListener->onFileDownloaded(this, success);
}

Downloader_LargeFile::Outcome Downloader_LargeFile::_StartOver(const juce::String& why)
{
    NSLogger::Write(NSLogger::LevelWarning, kLargeFileSource, "Download restarted", m_URL.toString(true) + "| " + why);
    m_Reason = why;
    m_Skipped = 0;
    // With the target gone, the next attempt asks for the whole file. If it cannot be deleted, a
    // retry would only ask for the same range again, so the download fails.
    if (m_Target.existsAsFile() && ! m_Target.deleteFile())
    {
        m_Reason = Reasons::CannotWrite;
        return Outcome::Failed;
    }
    return Outcome::Retry;
}

bool Downloader_LargeFile::_Write(juce::FileOutputStream& out, const char* bytes, int count)
{
    const auto address = m_URL.toString(true);
    const auto diskFull = [&] {
        m_Reason = Reasons::DiskFull;
        NSLogger::Write(NSLogger::LevelError, kLargeFileSource, Reasons::DiskFull,
                        m_Target.getFullPathName() + "| " + address);
        return false;
    };
    // Checked before every chunk, so that a body without a length stops at the floor too.
    const auto floor = MinFreeDiskBytes + (juce::int64) count;
    if (m_Target.getParentDirectory().getBytesFreeOnVolume() < floor)
        return diskFull();
    // The flush brings a buffered write error to light here, and puts the bytes on disk, where the
    // next attempt measures them.
    if (! out.write(bytes, (size_t) count) || (out.flush(), out.getStatus().failed()))
    {
        if (m_Target.getParentDirectory().getBytesFreeOnVolume() < floor)
            return diskFull();
        m_Reason = Reasons::CannotWrite;
        NSLogger::Write(NSLogger::LevelError, kLargeFileSource, Reasons::CannotWrite,
                        m_Target.getFullPathName() + "| " + out.getStatus().getErrorMessage());
        return false;
    }
    return true;
}

Downloader_LargeFile::Outcome Downloader_LargeFile::_Transfer(DownloadRequest& request, char* buffer, juce::int64 asked)
{
    const auto address = m_URL.toString(true);
    const int status = request.GetStatusCode();
    auto total = request.GetTotalLength();
    juce::int64 received = 0; // of the file as the server counts it, the skipped bytes included
    if (asked > 0 && status == 206)
    {
        const auto whole = WholeLengthOfRange(request.GetResponseHeaders()["Content-Range"], asked);
        if (whole < 0 || (total >= 0 && total != whole - asked))
            return _StartOver("Content-Range does not continue the file");
        // From here both numbers count the whole file: a 206 for bytes 1000 to 4999 of 5000 starts
        // with received 1000 and total 5000. The limits, the progress and the end test then need
        // no case for a resumed transfer.
        received = asked;
        total = whole;
    }
    else if (asked > 0 && status == 416)
    {
        // Also the answer when the target already holds as many bytes as the server's file, or
        // more.
        return _StartOver("Range not satisfiable");
    }
    else if (status != 200)
    {
        m_Reason = Reasons::HttpStatus + juce::String(status);
        NSLogger::Write(NSLogger::LevelError, kLargeFileSource, "Download failed",
                        StatusDetails(m_URL, status, request.GetResponseHeaders()));
        return Outcome::Failed;
    }
    else if (asked > 0)
    {
        // The whole file again: what the target held goes.
        m_Skipped = 0;
        // The stream opened below appends to an existing file, so the new copy would otherwise
        // follow the old bytes.
        if (! m_Target.deleteFile())
        {
            m_Reason = Reasons::CannotWrite;
            return Outcome::Failed;
        }
    }

    juce::FileOutputStream out(m_Target, WriteBufferBytes);
    if (out.failedToOpen())
    {
        m_Reason = Reasons::CannotCreate;
        NSLogger::Write(NSLogger::LevelError, kLargeFileSource, "Failed to create file", m_Target.getFullPathName());
        return Outcome::Failed;
    }

    // Tested after the stream has created the file, so an empty download still leaves an empty
    // file.
    if (total == 0)
        return Outcome::Done;
    if (total > m_MaxBytes)
    {
        m_Reason = Reasons::TooLarge;
        NSLogger::Write(NSLogger::LevelError, kLargeFileSource, "Download too large", address);
        return Outcome::Failed;
    }
    // The announced rest must fit above the floor before a byte of it is asked for.
    if (total > 0 && m_Target.getParentDirectory().getBytesFreeOnVolume() < MinFreeDiskBytes + (total - received))
    {
        m_Reason = Reasons::DiskFull;
        NSLogger::Write(NSLogger::LevelError, kLargeFileSource, Reasons::DiskFull,
                        m_Target.getFullPathName() + "| " + address);
        return Outcome::Failed;
    }

    bool first = received == 0;
    for (;;)
    {
        int chunk = 0;
        bool readError = false;
        // Gathers up to 32 full pieces into one write. A shorter chunk is no end by itself: what
        // came is stored, and the next pass decides.
        while (chunk < BufferBytes)
        {
            const int n = request.Read(buffer + chunk, juce::jmin(ReadPieceBytes, BufferBytes - chunk));
            if (n < 0)
                readError = true;
            if (n <= 0)
                break;
            chunk += n;
            _NoteReceived(received + chunk - m_Skipped);
        }

        if (chunk > 0)
        {
            int skipped = 0;
            // Only the very start of the file is tested, never the start of a resumed part. Of a
            // first chunk of 100 bytes, 98 are stored, yet received grows by 100 to stay
            // comparable with the announced length.
            if (first && chunk >= 2 && buffer[0] == '\r' && buffer[1] == '\n')
                skipped = 2;
            first = false;
            m_Skipped += skipped;

            received += chunk;
            // Tested before the write, so a chunk that crosses the limit never reaches the disk.
            if (received > (total >= 0 ? total : m_MaxBytes))
            {
                m_Reason = total >= 0 ? Reasons::LongerThanAnnounced : Reasons::TooLarge;
                NSLogger::Write(NSLogger::LevelError, kLargeFileSource, m_Reason, address);
                return Outcome::Failed;
            }
            // Bytes read before a failed read are good: they are kept for the next attempt.
            if (! _Write(out, buffer + skipped, chunk - skipped))
                return Outcome::Failed;
            if (total > 0 && m_pListener != nullptr)
                m_pListener->onDownloadedProgress(this, (float) received / (float) total);
            wait(ChunkPauseMs);
        }

        // Comes before the tests for the end, so a read cut short by a cancel is not retried as a
        // broken connection, and a cancel after the last chunk still counts.
        if (threadShouldExit())
        {
            m_Reason = Reasons::Canceled;
            NSLogger::Write(NSLogger::LevelWarning, kLargeFileSource, "Download canceled", address);
            return Outcome::Failed;
        }
        if (total > 0 && received == total)
        {
            // Bytes beyond the announced length mean the reply is not the file announced.
            char extra = 0;
            if (request.Read(&extra, 1) > 0)
            {
                m_Reason = Reasons::LongerThanAnnounced;
                NSLogger::Write(NSLogger::LevelError, kLargeFileSource, "Download longer than announced", address);
                return Outcome::Failed;
            }
            return Outcome::Done;
        }
        if (chunk == 0 || readError)
        {
            // Without an announced length the body ends with the stream; the check value then decides.
            if (total < 0 && ! readError && ! request.HasFailed())
                return Outcome::Done;
            m_Reason = Reasons::Interrupted;
            NSLogger::Write(NSLogger::LevelError, kLargeFileSource, Reasons::Interrupted, address);
            // The stream closes on return, and the bytes written so far become the start of the
            // next attempt.
            return Outcome::Retry;
        }
    }
}
