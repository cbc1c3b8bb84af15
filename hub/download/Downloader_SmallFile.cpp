/*
 * Fetches one small text file on its own thread and replaces a local target with it only once the
 * whole reply has arrived and been checked. Download stores the job and starts the thread; run
 * then chains _Fetch, which gathers the bytes in memory, and _Store, which checks the text and
 * writes it, and reports once to the listener. Cancel may come from another thread, so the request
 * in progress is shared through m_pRequest under m_RequestLock. Each failing step leaves its cause
 * in m_Reason before it returns false.
 */
#include "hub/download/Downloader_SmallFile.h"

#include "foundation/KFileNames.h"
#include "foundation/TextFromBytes.h"
#include "hub/download/DownloadRequest.h"

const char* const Downloader_SmallFile::Reasons::NoReply = "No reply";
const char* const Downloader_SmallFile::Reasons::HttpStatus = "HTTP Status ";
const char* const Downloader_SmallFile::Reasons::TooLarge = "Reply too large";
const char* const Downloader_SmallFile::Reasons::TimedOut = "Timed out";
const char* const Downloader_SmallFile::Reasons::Interrupted = "Reply stalled or cut short";
const char* const Downloader_SmallFile::Reasons::Canceled = "Download canceled";
const char* const Downloader_SmallFile::Reasons::NotText = "Not the expected text";
const char* const Downloader_SmallFile::Reasons::CannotWrite = "Failed to write file";

Downloader_SmallFile::Downloader_SmallFile(Listener* listener)
    : juce::Thread("Downloader_SmallFile"), m_pListener(listener)
{
}

Downloader_SmallFile::~Downloader_SmallFile()
{
    // Waits without limit: run uses the members of this object, so they must not go before the
    // thread has ended.
    Stop(-1);
}

void Downloader_SmallFile::Download(const juce::URL& url, const juce::File& target)
{
    if (isThreadRunning())
        return;
    // The worker reads these members without a lock, so they are set only while no thread runs,
    // and before startThread.
    m_URL = url;
    m_Target = target;
    m_BytesReceived = 0;
    startThread();
}

void Downloader_SmallFile::Cancel()
{
    // The exit flag is set before the lock is taken. A request registered earlier is cancelled
    // below, and one registered later finds the flag in _SetRequest, so neither order lets a
    // transfer slip through.
    signalThreadShouldExit();
    notify();
    const juce::ScopedLock sl(m_RequestLock);
    if (m_pRequest != nullptr)
        m_pRequest->Cancel();
}

bool Downloader_SmallFile::Stop(int timeoutMs)
{
    Cancel();
    return stopThread(timeoutMs);
}

void Downloader_SmallFile::_SetRequest(DownloadRequest* request)
{
    const juce::ScopedLock sl(m_RequestLock);
    m_pRequest = request;
    if (request != nullptr && threadShouldExit())
        request->Cancel();
}

bool Downloader_SmallFile::IsAcceptable(const juce::String& text, const juce::File& target)
{
    if (text.isEmpty() || text.contains("!DOCTYPE"))
        return false;
    // The whole text counts, so 32 digits followed by a line end make 33 characters or more and
    // are refused.
    if (target.getFileExtension() == ".crc")
        return text.length() == 32 && text.containsOnly("0123456789abcdef");
    return true;
}

juce::File Downloader_SmallFile::GetBackupFile(const juce::File& target)
{
    if (target == juce::File())
        return {};
    // Only the last extension goes: "news.old.txt" gives "news.old.bak".
    return KFileNames::ChildOf(target.getParentDirectory(), target.getFileNameWithoutExtension() + ".bak");
}

bool Downloader_SmallFile::_Fetch(juce::MemoryBlock& bytes)
{
    // A local address is read directly, with no request and so no time-outs; the same size limit
    // holds.
    if (m_URL.isLocalFile())
    {
        const auto file = m_URL.getLocalFile();
        const bool ok = file.existsAsFile() && file.getSize() <= MaxBytes && file.loadFileAsData(bytes);
        if (! ok)
            m_Reason = Reasons::NoReply;
        return ok;
    }

    const auto started = juce::Time::getMillisecondCounter();
    const auto overdue = [&] {
        // The unsigned difference stays right when the 32-bit counter wraps: from 4294967290 to 10
        // it gives 16 ms. Counting starts before Open, so connecting uses up part of the total
        // time too.
        return juce::Time::getMillisecondCounter() - started >= (juce::uint32) m_TotalTimeoutMs;
    };

    DownloadRequest request;
    // Registered before Open, so that Cancel can also reach a request that is still connecting.
    _SetRequest(&request);
    bool ok = request.Open(m_URL, m_StallTimeoutMs);
    const int status = request.GetStatusCode();
    const auto total = request.GetTotalLength();
    if (! ok)
        m_Reason = threadShouldExit() ? Reasons::Canceled : Reasons::NoReply;
    else if (status != 200)
        m_Reason = Reasons::HttpStatus + juce::String(status);
    else if (total > MaxBytes)
        m_Reason = Reasons::TooLarge;
    // A negative total, for a length not announced, passes here; the size check in the read loop
    // then sets the limit.
    ok = ok && status == 200 && total <= MaxBytes;
    const auto fail = [&](const char* reason) {
        m_Reason = reason;
        ok = false;
    };
    if (ok)
    {
        // Small reads come back often, also from a slow reply, so the overall time-out is checked in time; a
        // reply that stalls is ended by the client's own stall time-out.
        char buffer[ReadPieceBytes];
        while (ok)
        {
            if (overdue())
            {
                fail(Reasons::TimedOut);
                break;
            }
            // Cancel is not polled in this loop: it acts through the request, and a read that
            // gives nothing ends the loop for a finished, failed or cancelled transfer alike. The
            // checks after the loop tell these apart.
            const int n = request.Read(buffer, (int) sizeof(buffer));
            if (n <= 0)
                break;
            bytes.append(buffer, (size_t) n);
            m_BytesReceived = (juce::int64) bytes.getSize();
            // Checked after each piece, so memory holds at most 512 bytes beyond the limit. A
            // reply of exactly 1048576 bytes is still taken.
            if (bytes.getSize() > (size_t) MaxBytes)
                fail(Reasons::TooLarge);
        }
        // Asked first, because a cancelled transfer may also look cut short and would otherwise be
        // reported as Interrupted.
        if (ok && threadShouldExit())
            fail(Reasons::Canceled);
        // A cut reply, or one of another length than announced, is no file.
        else if (ok && (request.HasFailed() || (total >= 0 && (juce::int64) bytes.getSize() != total)))
            fail(overdue() ? Reasons::TimedOut : Reasons::Interrupted);
    }
    // The request lives on this stack frame, so the pointer must be cleared before returning; a
    // new early return above would leave Cancel with a dangling one.
    _SetRequest(nullptr);
    return ok;
}

bool Downloader_SmallFile::_Store(const juce::MemoryBlock& bytes)
{
    const auto text = TextFromBytes((const char*) bytes.getData(), bytes.getSize());
    // Checked before the first file operation, so a refused text costs neither the target nor its
    // backup.
    if (! IsAcceptable(text, m_Target))
    {
        m_Reason = Reasons::NotText;
        return false;
    }
    const auto backup = GetBackupFile(m_Target);
    if (backup != juce::File() && m_Target.existsAsFile())
        m_Target.moveFileTo(backup);
    if (! m_Target.replaceWithText(text, false, false, "\r\n"))
    {
        m_Reason = Reasons::CannotWrite;
        return false;
    }
    return true;
}

void Downloader_SmallFile::run()
{
    m_Reason = {};
    juce::MemoryBlock bytes;
    // _Store runs only after a complete fetch. The listener is called while this thread still
    // runs, so a Download started from inside the callback is ignored.
    const bool ok = _Fetch(bytes) && _Store(bytes);
    if (m_pListener != nullptr)
        m_pListener->onFileDownloaded(this, ok);
}
