/*
 * Turns a large-file transfer into a checked file: Start clears old remains and hands the worker a
 * temporary path, and the worker's end callback digests the result, compares it and copies it into
 * place. The check value is read only at that point, so it must be on disk by the time the
 * transfer ends.
 */
#include "hub/download/CRCDownloader.h"

#include "foundation/KFileNames.h"
#include "foundation/NSLogger.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
const char* const kSource = "CRCDownloader";
constexpr juce::int64 kMaxCheckValueBytes = 1024;
} // namespace

CRCDownloader::CRCDownloader(int id, const juce::String& name, const juce::URL& baseURL, const juce::File& folder,
                             const juce::File& referenceFolder)
    : BaseDownloader(id, name, folder, referenceFolder),
      m_RemoteURL(baseURL.getChildURL(juce::URL::addEscapeChars(name, false))),
      m_TempFile(KFileNames::ChildOf(GetLocalFile().getParentDirectory(), GetLocalFile().getFileName() + ".tmp"))
{
    _SetAddress(m_RemoteURL);
}

CRCDownloader::~CRCDownloader()
{
    // The worker calls back into this object and its temporary file is destroyed before the worker
    // member, so the thread is stopped while both still exist.
    m_Worker.Stop(StopTimeoutMs);
}

void CRCDownloader::Start()
{
    _ResetStatus();
    if (m_TempFile == juce::File())
    {
        _Finish(false, UnusableName);
        return;
    }
    // The worker would take a leftover as the start of the file and continue it, so bytes of two
    // downloads could mix.
    if (m_TempFile.exists())
        m_TempFile.deleteFile();
    m_Worker.Download(m_RemoteURL, m_TempFile);
}

juce::String CRCDownloader::Digest(const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    juce::FileInputStream in(file);
    if (in.failedToOpen())
        return {};
    // The framework reads the stream in 512-byte blocks; a read error must not pass as a short file.
    const juce::MD5 digest(in);
    if (in.getStatus().failed() || in.getPosition() != file.getSize())
        return {};
    return digest.toHexString();
}

juce::String CRCDownloader::_Check()
{
    const auto digest = Digest(m_TempFile);
    if (digest.isEmpty())
    {
        NSLogger::Write(NSLogger::LevelError, kSource, "Download unreadable", m_TempFile.getFullPathName());
        return "Download unreadable";
    }
    const auto& local = GetLocalFile();
    const auto checkFile = KFileNames::ChildOf(local.getParentDirectory(), local.getFileName() + ".crc");
    if (! checkFile.existsAsFile())
    {
        NSLogger::Write(NSLogger::LevelError, kSource, "Missing CRC file", checkFile.getFullPathName());
        return "Missing CRC file";
    }
    // The size test comes first, so an oversized file is not loaded. The comparison is exact: 32
    // digits followed by a line feed count as a mismatch.
    if (checkFile.getSize() > kMaxCheckValueBytes || checkFile.loadFileAsString() != digest)
    {
        NSLogger::Write(NSLogger::LevelError, kSource, "CRC mismatch", GetReferenceFile().getFullPathName());
        return "CRC mismatch";
    }
    if (! m_TempFile.copyFileTo(local))
    {
        NSLogger::Write(NSLogger::LevelError, kSource, "Failed to copy file", local.getFullPathName());
        return "Failed to copy file";
    }
    return {};
}

void CRCDownloader::onFileDownloaded(Downloader_LargeFile* worker, bool success)
{
    auto reason = success ? _Check() : worker->GetFailureReason();
    // An empty reason means success below, so a failure without a text needs one.
    if (! success && reason.isEmpty())
        reason = "Download failed";
    // Whatever the outcome, the temporary file is of no more use and must not hold the disk.
    m_TempFile.deleteFile();
    // Comes last, because the owner may act on the local file as soon as it sees the flag.
    _Finish(reason.isEmpty(), reason);
}

void CRCDownloader::onDownloadedProgress(Downloader_LargeFile*, float fraction)
{
    _SetProgress(fraction);
}
