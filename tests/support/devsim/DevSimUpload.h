#pragma once

// devsim's side of a configuration upload: told by a file upload request, the device pulls the offered file
// with the engine's download, reports its progress in its status word, and then holds the file as its own
// configuration (announces its conformance hash, serves it as file 257). It can be told to refuse or fail.

#include "protocol/CNMEngine.h"
#include "protocol/CNMFileDownload.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace devsim
{

/** The engine's download with its timer thread started by the first task: a device that is never sent a
    file keeps no thread for it. */
class Download : public CNM::FileDownload
{
public:
    Download(CNM::Engine& engine, Listener& listener) : FileDownload(&engine, &listener, DeferredStart {}) {}

    /** FileDownload::QueueTask, the thread started first. */
    uint32_t Queue(const CNM::InstanceID& source, uint32_t firstParameter, uint32_t secondParameter,
                   uint32_t callerTag = 0);

private:
    std::once_flag m_Started;
};

class Upload : public CNM::FileDownload::Listener
{
public:
    enum class Mode
    {
        Accept, // pull, report progress and success, hold the file
        Refuse, // answer with the failed state without pulling
        Fail,   // pull, then report the failed state and keep the old configuration
        Ignore, // hear the request and do nothing, as a busy device may
        Stall   // pull half the file, then ask for nothing more and stay downloading, as a hung device
    };

    /** Parses the --upload option's value; false when it is none of accept, refuse, fail, ignore, stall. */
    static bool ParseMode(const std::string& text, Mode& mode);

    Upload(CNM::Engine& engine, Mode mode);
    ~Upload() override;

    /** The engine's download, to be handed to Engine::SetFileTransferListener. */
    Download& GetDownload() noexcept { return *m_pDownload; }

    /** Hook for Engine::OnFileUploadRequest. */
    void OnFileUploadRequest(uint32_t purpose, uint32_t size, uint32_t check, uint32_t fileID,
                             const CNM::InstanceID& source);
    /** Hook for Engine::OnFirmwareUpdate: prints the request's fields, so that tests can read them. */
    void OnFirmwareUpdate(uint32_t version, uint32_t deviceType, uint32_t size, uint32_t check, uint32_t fileID);
    /** Hook for the engine's outgoing messages: a file-information query of the pending upload asks for
        the offered file by its id. False for a message the device must not send (a stalled pull's next chunk
        query; it prints "UPLOAD STALLED <file id>" once). */
    bool BeforeSend(CNM::BaseMsg& msg);
    /** Hooks for the chunk traffic, to follow the progress. */
    void OnFileInfoReply(uint32_t fileID, uint32_t size);
    void OnFileChunkReply(uint32_t fileID, uint32_t offset, uint32_t length);

    /** The configuration the device holds: registered under purpose 257 and index 0 (the engine's own
        numbering), its file id chosen by the caller's table. */
    using HoldFile = void (*)(void* context, const std::vector<uint8_t>& bytes, uint32_t hash);
    void SetHoldCallback(HoldFile callback, void* context)
    {
        m_Hold = callback;
        m_HoldContext = context;
    }

    /** The device states of the status word during a configuration download. */
    static constexpr uint32_t kStateRunning = 0x0002, kStateDownloading = 0x0200, kStateFailed = 0x0201,
                              kStateSucceeded = 0x0202;

    /** Downloads queued with `tag` as caller tag end at `listener`: the device pulls one file at a time, so its
        other transfers (firmware) share this download. Set before the engine runs. */
    void SetListenerForTag(uint32_t tag, CNM::FileDownload::Listener* listener)
    {
        m_OtherTag = tag;
        m_pOtherListener = listener;
    }

    /** The conformance hash a configuration document names ("cnfH"), 0 when it names none. */
    static uint32_t FindConformanceHash(const std::vector<uint8_t>& bytes);
    /** The system name a configuration document names ("cfgName", a JSON string, as UTF-8); false when it names
        none or the string is not well formed. */
    static bool FindSystemName(const std::vector<uint8_t>& bytes, std::string& name);
    /** The check value a file of that size is announced with. */
    static uint32_t CheckValue(uint64_t size);
    /** A chunk reply while a file is pulled (`pulling`, its id and size): when it is the next chunk of that file
        it is counted into `received` and the answer is the progress to report, 1 to 0xFFFF (0 would read as
        nothing received yet); otherwise the answer is 0 and nothing changes. The caller holds the fields' lock. */
    static uint32_t CountChunk(bool pulling, uint32_t pulledFileID, uint32_t pulledSize, uint32_t& received,
                               uint32_t fileID, uint32_t offset, uint32_t length);

private:
    void OnFileDownloadDone(CNM::FileDownload::Task* task, bool success) override;
    void _SetStatus(uint32_t state, uint32_t progress);

    CNM::Engine& m_Engine;
    const Mode m_Mode;
    std::unique_ptr<Download> m_pDownload;
    uint32_t m_OtherTag = 0;
    CNM::FileDownload::Listener* m_pOtherListener = nullptr;
    HoldFile m_Hold = nullptr;
    void* m_HoldContext = nullptr;

    std::mutex m_Lock; // guards the fields below
    uint32_t m_PendingFileID = 0, m_PendingPurpose = 0, m_PendingSize = 0, m_PendingCheck = 0;
    uint32_t m_Received = 0;
    bool m_Pulling = false, m_Stalled = false;
};

} // namespace devsim
