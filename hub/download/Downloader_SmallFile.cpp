#include "hub/download/Downloader_SmallFile.h"

#include "foundation/TextFromBytes.h"
#include "hub/download/DownloadRequest.h"

Downloader_SmallFile::Downloader_SmallFile(Listener* listener)
    : juce::Thread("Downloader_SmallFile"), m_pListener(listener)
{
}

Downloader_SmallFile::~Downloader_SmallFile()
{
    Stop(-1);
}

void Downloader_SmallFile::Download(const juce::URL& url, const juce::File& target)
{
    if (isThreadRunning())
        return;
    m_URL = url;
    m_Target = target;
    startThread();
}

void Downloader_SmallFile::Cancel()
{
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
    if (target.getFileExtension() == ".crc")
        return text.length() == 32 && text.containsOnly("0123456789abcdef");
    return true;
}

juce::File Downloader_SmallFile::GetBackupFile(const juce::File& target)
{
    return target.withFileExtension(".bak");
}

bool Downloader_SmallFile::_Fetch(juce::MemoryBlock& bytes)
{
    if (m_URL.isLocalFile())
    {
        const auto file = m_URL.getLocalFile();
        return file.existsAsFile() && file.getSize() <= MaxBytes && file.loadFileAsData(bytes);
    }

    DownloadRequest request;
    _SetRequest(&request);
    bool ok = request.Open(m_URL, 0) && request.GetStatusCode() == 200;
    const auto total = request.GetTotalLength();
    if (ok && total > MaxBytes)
        ok = false;
    if (ok)
    {
        char buffer[16384];
        for (;;)
        {
            const int n = request.Read(buffer, (int) sizeof(buffer));
            if (n <= 0)
                break;
            bytes.append(buffer, (size_t) n);
            if (bytes.getSize() > (size_t) MaxBytes)
                break;
        }
        // A cut reply, one beyond the limit or one of another length than announced is no file.
        ok = ! threadShouldExit() && ! request.HasFailed() && bytes.getSize() <= (size_t) MaxBytes
             && (total < 0 || (juce::int64) bytes.getSize() == total);
    }
    _SetRequest(nullptr);
    return ok;
}

void Downloader_SmallFile::run()
{
    juce::MemoryBlock bytes;
    bool ok = _Fetch(bytes);
    if (ok)
    {
        const auto text = TextFromBytes((const char*) bytes.getData(), bytes.getSize());
        ok = IsAcceptable(text, m_Target);
        if (ok)
        {
            const auto backup = GetBackupFile(m_Target);
            if (m_Target.existsAsFile())
                m_Target.moveFileTo(backup);
            ok = m_Target.replaceWithText(text, false, false, "\r\n");
        }
    }
    if (m_pListener != nullptr)
        m_pListener->onFileDownloaded(this, ok);
}
