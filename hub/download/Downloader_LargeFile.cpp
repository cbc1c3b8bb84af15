#include "hub/download/Downloader_LargeFile.h"

#include "foundation/NSLogger.h"
#include "hub/download/DownloadRequest.h"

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
} // namespace

Downloader_LargeFile::Downloader_LargeFile(Listener* listener)
    : juce::Thread("Downloader_LargeFile"), m_pListener(listener)
{
}

Downloader_LargeFile::~Downloader_LargeFile()
{
    Stop(-1);
}

void Downloader_LargeFile::Download(const juce::URL& url, const juce::File& target)
{
    if (isThreadRunning())
        return;
    m_URL = url;
    m_Target = target;
    startThread();
}

void Downloader_LargeFile::Cancel()
{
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

void Downloader_LargeFile::run()
{
    bool success = false;
    const auto address = m_URL.toString(true);
    if (! DownloadRequest::IsAllowedAddress(m_URL))
    {
        NSLogger::Write(NSLogger::LevelError, kLargeFileSource, "Download failed", address + "| Address refused");
    }
    else
    {
        // Only a running transfer holds the buffer: a pass may keep many idle workers.
        std::unique_ptr<char[]> buffer(new char[(size_t) BufferBytes]);
        int retries = 0;
        bool done = false;
        while (! threadShouldExit() && ! done)
        {
            DownloadRequest request;
            _SetRequest(&request);
            const bool opened = request.Open(m_URL, ConnectTimeoutMs);
            if (opened)
            {
                done = true;
                success = _Transfer(request, buffer.get());
            }
            _SetRequest(nullptr);
            if (opened || threadShouldExit())
                break;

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
    if (m_pListener != nullptr)
        m_pListener->onFileDownloaded(this, success);
}

bool Downloader_LargeFile::_Transfer(DownloadRequest& request, char* buffer)
{
    const auto address = m_URL.toString(true);
    const int status = request.GetStatusCode();
    if (status != 200)
    {
        NSLogger::Write(NSLogger::LevelError, kLargeFileSource, "Download failed",
                        StatusDetails(m_URL, status, request.GetResponseHeaders()));
        return false;
    }

    juce::FileOutputStream out(m_Target, WriteBufferBytes);
    if (out.failedToOpen())
    {
        NSLogger::Write(NSLogger::LevelError, kLargeFileSource, "Failed to create file", m_Target.getFullPathName());
        return false;
    }

    const auto total = request.GetTotalLength();
    if (total == 0)
        return true;
    if (total > m_MaxBytes)
    {
        NSLogger::Write(NSLogger::LevelError, kLargeFileSource, "Download too large", address);
        return false;
    }

    juce::int64 received = 0;
    bool first = true;
    for (;;)
    {
        int chunk = 0;
        bool readError = false;
        while (chunk < BufferBytes)
        {
            const int n = request.Read(buffer + chunk, BufferBytes - chunk);
            if (n < 0)
                readError = true;
            if (n <= 0)
                break;
            chunk += n;
        }

        if (chunk == 0 || readError)
        {
            if (threadShouldExit())
                break;
            // Without an announced length the body ends with the stream; the check value then decides.
            if (total < 0 && ! readError && ! request.HasFailed())
                return true;
            NSLogger::Write(NSLogger::LevelError, kLargeFileSource,
                            "Download interrupted by broken internet connection", address);
            return false;
        }

        int skipped = 0;
        if (first && chunk >= 2 && buffer[0] == '\r' && buffer[1] == '\n')
            skipped = 2;
        first = false;

        received += chunk;
        if (received > (total >= 0 ? total : m_MaxBytes))
        {
            NSLogger::Write(NSLogger::LevelError, kLargeFileSource,
                            total >= 0 ? "Download longer than announced" : "Download too large", address);
            return false;
        }
        if (! out.write(buffer + skipped, (size_t) (chunk - skipped)) || (out.flush(), out.getStatus().failed()))
        {
            NSLogger::Write(NSLogger::LevelError, kLargeFileSource, "Failed to create file",
                            m_Target.getFullPathName());
            return false;
        }
        if (total > 0 && m_pListener != nullptr)
            m_pListener->onDownloadedProgress(this, (float) received / (float) total);

        wait(ChunkPauseMs);
        if (threadShouldExit())
            break;
        if (total > 0 && received == total)
        {
            // Bytes beyond the announced length mean the reply is not the file announced.
            char extra = 0;
            if (request.Read(&extra, 1) > 0)
            {
                NSLogger::Write(NSLogger::LevelError, kLargeFileSource, "Download longer than announced", address);
                return false;
            }
            return true;
        }
    }
    NSLogger::Write(NSLogger::LevelWarning, kLargeFileSource, "Download canceled", address);
    return false;
}
