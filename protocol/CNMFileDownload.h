#pragma once

#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMEngine.h"
#include "protocol/CNMInstanceID.h"
#include "protocol/CNMMemoryBlock.h"
#include "protocol/CNMWorkingThread.h"

#include <memory>

namespace CNM
{

/** Pulls files from other instances, one at a time, through file-information and chunk
    queries; a timer thread "CNM::FileDownload" (500 ms) starts tasks and times out silent
    peers. The engine hands it the replies on its receive threads; every step holds the lock,
    the listener call included. */
class FileDownload : public TimerThread, public Engine::FileTransferListener
{
public:
    struct Task
    {
        uint32_t id = 0;
        InstanceID source;
        uint32_t callerTag = 0;
        uint32_t firstParameter = 0, secondParameter = 0;
        uint32_t fileID = 0;
        uint32_t fileSize = 0;
        uint32_t received = 0;
        MemoryBlock data { 64 };
        void* cookie = nullptr;
        uint32_t idleAnswers = 0; // answers in a row that brought no new bytes
        std::unique_ptr<Task> next;

        ~Task();
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** Called once per task; copy what you keep, the task goes right after. */
        virtual void OnFileDownloadDone(Task* task, bool success) = 0;
    };

    /** Starts the timer thread at once: for a complete object, not for a base (see DeferredStart). */
    FileDownload(Engine* engine, Listener* listener);
    ~FileDownload() override;

    /** Queues a task unless one for the same source and parameters is queued; its id or 0. */
    uint32_t QueueTask(const InstanceID& source, uint32_t firstParameter, uint32_t secondParameter,
                       uint32_t callerTag = 0, void* cookie = nullptr);
    void Clear();
    /** Drops the task queued with that cookie without a listener call; when it was running, the next one starts
        at once. False when there is none. */
    bool CancelTask(const void* cookie);
    int GetTaskCount() const;

    void OnFileInfoReply(const InstanceID& source, uint32_t fileID, uint32_t fileSize) override;
    void OnFileChunkReply(const InstanceID& source, uint32_t fileID, uint32_t offset,
                          const MemoryBlock& chunk) override;

    static constexpr uint32_t kReplyTimeoutMs = 2000;
    /** Configuration files and firmware images are a few MB; a peer may not announce more. */
    static constexpr uint32_t kMaxFileSize = 32u * 1024u * 1024u;
    /** Answers that bring nothing new before the task is given up. */
    static constexpr uint32_t kMaxIdleAnswers = 8;

protected:
    /** For a subclass: the thread would otherwise run while the subclass is still being built. The subclass
        calls startThread() at the end of its own constructor. */
    struct DeferredStart
    {
    };
    FileDownload(Engine* engine, Listener* listener, DeferredStart);

    void OnTimer(uint32_t nowMs) override;

private:
    void _Dequeue(bool success);
    bool _StartHead();

    Engine* const m_pEngine;
    Listener* const m_pListener;
    mutable CriticalSection m_Lock;
    uint32_t m_NextTaskID = 1;
    uint32_t m_ActiveTaskID = 0;
    std::unique_ptr<Task> m_pHead; // guarded by m_Lock
    Task* m_pTail = nullptr;
    uint32_t m_LastRequestMs = 0;
};

} // namespace CNM
