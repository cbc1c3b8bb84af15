/*
 * Plays the device's side of a firmware update. An accepted request queues a download, the
 * finished file is checked against the request, a thread steps through the flashing, and the next
 * restart announces the new version. Progress shows in the engine's status word and in printed
 * FIRMWARE lines. The pending fields and the flags m_Pulling and m_FlashRequested are shared under
 * m_Lock, and a request that finds either flag set is dropped. The mode can divert the course at
 * each stage.
 */
#include "tests/support/devsim/DevSimFirmware.h"

#include "protocol/CNMMessages.h"
#include "tests/support/devsim/DevSimUpload.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace devsim
{

namespace
{
constexpr size_t kHeaderSize = 112, kVersionOffset = 28, kTypeOffset = 32;
constexpr uint32_t kFlashSteps = 10;

// Reads the lowest byte first whatever the host's byte order or alignment: 54 00 00 00 in hex
// gives 84. The caller must make sure that four bytes exist at the offset.
uint32_t ReadWord(const uint8_t* data, size_t offset)
{
    return (uint32_t) data[offset] | ((uint32_t) data[offset + 1] << 8) | ((uint32_t) data[offset + 2] << 16)
           | ((uint32_t) data[offset + 3] << 24);
}

/** A station of type 84 runs the images of type 79. */
bool Fits(uint32_t imageType, uint32_t modelCode)
{
    // This holds one way only: a type 79 station refuses an image of type 84.
    return imageType == modelCode || (imageType == 79 && modelCode == 84);
}

void PrintValue(const char* format, uint32_t value)
{
    std::printf(format, value);
    std::fflush(stdout);
}
} // namespace

int Firmware::ParseOption(const std::string& arg, const std::string& value, Options& options)
{
    if (arg == "--firmware")
    {
        if (value == "accept")
            options.mode = Mode::Accept;
        else if (value == "reject")
            options.mode = Mode::Reject;
        else if (value == "fail-download")
            options.mode = Mode::FailDownload;
        else if (value == "fail-flash")
            options.mode = Mode::FailFlash;
        else if (value == "ignore")
            options.mode = Mode::Ignore;
        else if (value == "stall")
            options.mode = Mode::Stall;
        else
            return -1;
        return 1;
    }
    if (arg == "--flash-ms")
    {
        char* end = nullptr;
        errno = 0;
        const unsigned long ms = std::strtoul(value.c_str(), &end, 10);
        // An empty value needs its own test, since strtoul reads it as 0 without an error.
        if (value.empty() || errno != 0 || *end != '\0' || ms > 600000ul)
            return -1;
        options.flashMs = (uint32_t) ms;
        return 1;
    }
    return 0;
}

const char* Firmware::Usage()
{
    return "  --firmware MODE             what a firmware update request gets: accept (default), reject,\n"
           "                              fail-download, fail-flash, ignore, stall (hang halfway through\n"
           "                              the pull)\n"
           "  --flash-ms MS               how long flashing a pulled image takes (default 3000); the image's\n"
           "                              version is announced after the next restart\n";
}

Firmware::Firmware(CNM::Engine& engine, uint32_t modelCode, Options options, Download& download)
    : m_Engine(engine), m_ModelCode(modelCode), m_Options(options), m_Download(download)
{
}

Firmware::~Firmware()
{
    {
        std::lock_guard<std::mutex> l(m_Lock);
        // Set under the lock so that the flash thread cannot miss it between testing its condition
        // and going to sleep. It also cuts a running flash short.
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void Firmware::_SetStatus(uint32_t state, uint32_t progress)
{
    // State 3 with progress 0x8000 gives 0x00038000; the mask keeps a large progress out of the
    // state half.
    m_Engine.SetStatusWord((state << 16) | (progress & 0xFFFF));
}

void Firmware::OnFirmwareUpdate(uint32_t version, uint32_t modelCode, uint32_t size, uint32_t check, uint32_t fileID,
                                const CNM::InstanceID& source)
{
    {
        std::lock_guard<std::mutex> l(m_Lock);
        // Tested before the rejection, so a bad request during an update does not overwrite its
        // status or its pending fields.
        if (m_Pulling || m_FlashRequested || m_Options.mode == Mode::Ignore)
            return; // busy with an image already, or a device that does not listen
        if (m_Options.mode == Mode::Reject || ! Fits(modelCode, m_ModelCode) || size < kHeaderSize)
        {
            _SetStatus(kStateRejected, 0);
            PrintValue("FIRMWARE REJECTED %u\n", fileID);
            return;
        }
        // The pending fields are filled before the download is queued, because BeforeSend and the
        // chunk replies are matched against them.
        m_Pulling = true;
        m_PendingFileID = fileID;
        m_PendingSize = size;
        m_PendingCheck = check;
        m_PendingVersion = version;
        m_Received = 0;
    }
    _SetStatus(kStateDownloading, 0);
    // Called without the lock, which BeforeSend takes too. A result of 0 is treated as not queued,
    // and the device can then take another request.
    if (m_Download.Queue(source, kFirmwarePurpose, fileID, kDownloadTag) == 0)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        m_Pulling = false;
    }
}

bool Firmware::BeforeSend(CNM::BaseMsg& msg)
{
    if (auto* chunkQuery = dynamic_cast<CNM::MsgQueryFileChunk*>(&msg))
    {
        uint32_t version = 0;
        {
            std::lock_guard<std::mutex> l(m_Lock);
            // Only chunk queries of the pending file from half its size on are held: with 1000
            // bytes, offset 499 passes and 500 does not.
            if (m_Options.mode != Mode::Stall || ! m_Pulling || chunkQuery->m_FileID != m_PendingFileID
                || chunkQuery->m_Offset < m_PendingSize / 2)
                return true;
            // Repeated queries are held as well, but the line is printed once.
            if (m_Stalled)
                return false;
            m_Stalled = true;
            version = m_PendingVersion;
        }
        PrintValue("FIRMWARE STALLED 0x%08X\n", version);
        return false;
    }
    auto* query = dynamic_cast<CNM::MsgQueryFileInfo*>(&msg);
    if (query == nullptr || query->m_Form != 2)
        return true;
    std::lock_guard<std::mutex> l(m_Lock);
    // Rewrites a form 2 query for this image into form 1, with the file ID as its first parameter.
    // Queries with another purpose or ID go out unchanged.
    if (m_Pulling && query->m_FirstParameter == kFirmwarePurpose && query->m_SecondParameter == m_PendingFileID)
    {
        query->m_Form = 1;
        query->m_FirstParameter = m_PendingFileID;
        query->m_SecondParameter = 0;
    }
    return true;
}

void Firmware::OnFileChunkReply(uint32_t fileID, uint32_t offset, uint32_t length)
{
    uint32_t progress = 0;
    {
        std::lock_guard<std::mutex> l(m_Lock);
        progress = Upload::CountChunk(m_Pulling, m_PendingFileID, m_PendingSize, m_Received, fileID, offset, length);
    }
    if (progress != 0)
        _SetStatus(kStateDownloading, progress);
}

// The header size is tested before the version and type words are read, so a short file is not
// read past its end. The task's data is touched only on success.
void Firmware::OnFileDownloadDone(CNM::FileDownload::Task* task, bool success)
{
    std::vector<uint8_t> bytes;
    uint32_t size = 0, check = 0, version = 0;
    {
        std::lock_guard<std::mutex> l(m_Lock);
        // m_Pulling stays set, so OnRestart keeps returning false as well.
        if (m_Stalled)
            return; // a hung device reports nothing more and takes no other image
        m_Pulling = false;
        size = m_PendingSize;
        check = m_PendingCheck;
        version = m_PendingVersion;
    }
    if (success)
        bytes.assign(task->data.getData(), task->data.getData() + task->received);
    // The device takes the image only when it is whole and is what the request announced.
    const bool whole = success && bytes.size() == size && bytes.size() >= kHeaderSize
                       && Upload::CheckValue(bytes.size()) == check && ReadWord(bytes.data(), kVersionOffset) == version
                       && Fits(ReadWord(bytes.data(), kTypeOffset), m_ModelCode);
    // In this mode even a whole image fails, after all of it was pulled.
    if (! whole || m_Options.mode == Mode::FailDownload)
    {
        _SetStatus(kStateDownloadFailed, 0);
        PrintValue("FIRMWARE FAILED 0x%08X\n", version);
        return;
    }
    PrintValue("FIRMWARE PULLED 0x%08X\n", version);
    {
        std::lock_guard<std::mutex> l(m_Lock);
        // Serves as the wake-up condition and as the busy mark, and stays set until the flashing
        // ends.
        m_FlashRequested = true;
        // The first image a device flashes starts its thread; one that is never updated keeps none.
        if (! m_Thread.joinable() && ! m_Stopping)
            m_Thread = std::thread([this] { _Flash(); });
    }
    m_Wake.notify_all();
}

void Firmware::_Flash()
{
    pthread_setname_np(pthread_self(), "devsim flash");
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        // Testing the flag means that a notification sent before the thread waits is not lost.
        m_Wake.wait(lock, [this] { return m_FlashRequested || m_Stopping; });
        if (m_Stopping)
            return;
        const uint32_t version = m_PendingVersion;
        for (uint32_t step = 0; step < kFlashSteps; ++step)
        {
            // Steps 0, 5 and 9 announce 0, 32767 and 58981; the end is told by the change of
            // state, not by a full progress.
            _SetStatus(kStateFlashing, step * 0xFFFF / kFlashSteps);
            // The wait gives up the lock, so requests and restarts during a step get in and find
            // the device busy. With 3000 ms each step lasts 300 ms; below 10 ms the division gives
            // 0.
            if (m_Wake.wait_for(lock, std::chrono::milliseconds(m_Options.flashMs / kFlashSteps),
                                [this] { return m_Stopping; }))
                return;
        }
        m_FlashRequested = false;
        if (m_Options.mode == Mode::FailFlash)
        {
            _SetStatus(kStateFlashFailed, 0);
            PrintValue("FIRMWARE FAILED 0x%08X\n", version);
            continue;
        }
        // Only remembered here; the engine keeps announcing the old version until OnRestart.
        m_FlashedVersion = version;
        _SetStatus(kStateFlashed, 0);
        PrintValue("FIRMWARE FLASHED 0x%08X\n", version);
    }
}

bool Firmware::OnRestart()
{
    std::lock_guard<std::mutex> l(m_Lock);
    // A version flashed earlier and not yet announced is kept for a later restart.
    if (m_Pulling || m_FlashRequested)
        return false; // a restart in the middle of an update keeps the old image
    if (m_FlashedVersion != 0)
    {
        // The hardware version in the high half stays as it was: the devices here announce none.
        m_Engine.SetVersionInfo(m_FlashedVersion);
        PrintValue("FIRMWARE VERSION 0x%08X\n", m_FlashedVersion);
        // Zero stands for nothing to announce, so further restarts do not repeat the version.
        m_FlashedVersion = 0;
    }
    return true;
}

} // namespace devsim
