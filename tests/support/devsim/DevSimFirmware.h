#pragma once

// devsim's side of a firmware update: told by a firmware update request, the device checks that the image is
// for its model, pulls it with the engine's download (reporting 0x0100 with progress in its status word),
// checks it whole against the request, "flashes" it for a set time (0x0103 with progress) and reports
// 0x0105. The image's version takes effect at the next restart: the device comes back running and announcing
// it. It can be told to reject the image (0x0101), fail the download (0x0102) or the flashing (0x0104), or to
// hang halfway through the pull. Prints "FIRMWARE PULLED <version>", "FIRMWARE FLASHED <version>",
// "FIRMWARE REJECTED", "FIRMWARE FAILED", "FIRMWARE STALLED <version>" and, at the restart,
// "FIRMWARE VERSION <version>" (versions as 0x%08X).

#include "protocol/CNMEngine.h"
#include "protocol/CNMFileDownload.h"
#include "tests/support/devsim/DevSimUpload.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace devsim
{

class Firmware : public CNM::FileDownload::Listener
{
public:
    enum class Mode
    {
        Accept,       // pull, flash, succeed
        Reject,       // refuse the request (0x0101)
        FailDownload, // pull, then report the download failed (0x0102)
        FailFlash,    // pull, flash, then report the flashing failed (0x0104)
        Ignore,       // hear the request and do nothing
        Stall         // pull half the image, then ask for nothing more and stay downloading
    };

    struct Options
    {
        Mode mode = Mode::Accept;
        uint32_t flashMs = 3000;
    };

    /** 1 when the option is one of the firmware options and was read, 0 when it is not one, -1 when its value
        is bad. */
    static int ParseOption(const std::string& arg, const std::string& value, Options& options);
    static const char* Usage();

    /** The device states of the status word during a firmware update. */
    static constexpr uint32_t kStateDownloading = 0x0100, kStateRejected = 0x0101, kStateDownloadFailed = 0x0102,
                              kStateFlashing = 0x0103, kStateFlashFailed = 0x0104, kStateFlashed = 0x0105;
    static constexpr uint32_t kFirmwarePurpose = 2;

    /** The caller tag of the image's download task. */
    static constexpr uint32_t kDownloadTag = 0x46574152;

    /** `download` is the device's one download (a device pulls one file at a time); its tasks of kDownloadTag
        must end here. */
    Firmware(CNM::Engine& engine, uint32_t modelCode, Options options, Download& download);
    ~Firmware() override;

    /** Hook for Engine::OnFirmwareUpdate. */
    void OnFirmwareUpdate(uint32_t version, uint32_t modelCode, uint32_t size, uint32_t check, uint32_t fileID,
                          const CNM::InstanceID& source);
    /** Hook for the engine's outgoing messages: the image's information query asks for it by its id. False for
        a message the device must not send (a stalled pull's next chunk query). */
    bool BeforeSend(CNM::BaseMsg& msg);
    /** Hook for the chunk replies, to report the progress. */
    void OnFileChunkReply(uint32_t fileID, uint32_t offset, uint32_t length);

    /** Called by the restart, while the device is silent: a flashed image's version becomes the device's. False
        when an update is still under way, which keeps its status word. */
    bool OnRestart();

    void OnFileDownloadDone(CNM::FileDownload::Task* task, bool success) override;

private:
    void _SetStatus(uint32_t state, uint32_t progress);
    void _Flash();

    CNM::Engine& m_Engine;
    const uint32_t m_ModelCode;
    const Options m_Options;
    Download& m_Download;

    std::mutex m_Lock; // guards the fields below
    std::condition_variable m_Wake;
    bool m_Pulling = false, m_FlashRequested = false, m_Stopping = false, m_Stalled = false;
    uint32_t m_PendingFileID = 0, m_PendingSize = 0, m_PendingCheck = 0, m_PendingVersion = 0;
    uint32_t m_Received = 0;
    uint32_t m_FlashedVersion = 0; // 0 until an image has been flashed
    std::thread m_Thread;          // "devsim flash": flashes pulled images, from the first until m_Stopping
};

} // namespace devsim
