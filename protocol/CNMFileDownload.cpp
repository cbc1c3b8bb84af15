/*
 * Pulls queued files one at a time: a file-information query first, then a chain of chunk queries
 * in which an accepted reply triggers the next request. QueueTask appends to a linked list and
 * wakes the timer thread, OnTimer starts the head, the reply handlers advance it, and _Dequeue
 * ends it and starts its successor. m_ActiveTaskID ties replies to the head and is 0 when no task
 * runs; m_LastRequestMs is the time of the open request, or 0 when no time-out runs. _StartHead
 * and _Dequeue rely on the caller holding m_Lock.
 */
#include "protocol/CNMFileDownload.h"

#include "protocol/CNMTime.h"

namespace CNM
{

FileDownload::Task::~Task()
{
    // Unchain iteratively: a long queue must not recurse through every destructor.
    auto following = std::move(next);
    // The move empties the successor's link before the old node is deleted, so each destructor
    // finds nothing left to unchain.
    while (following != nullptr)
        following = std::move(following->next);
}

FileDownload::FileDownload(Engine* engine, Listener* listener) : FileDownload(engine, listener, DeferredStart {})
{
    startThread();
}

FileDownload::FileDownload(Engine* engine, Listener* listener, DeferredStart)
    : TimerThread("CNM::FileDownload"), m_pEngine(engine), m_pListener(listener)
{
    // Time-outs are noticed only on a tick, so a silent peer may be given up roughly half a second
    // after kReplyTimeoutMs has passed.
    setPeriod(500);
}

FileDownload::~FileDownload()
{
    // OnTimer uses the queue and the lock, so the thread has to end before the members are
    // destroyed.
    stopThread(5000);
}

uint32_t FileDownload::QueueTask(const InstanceID& source, uint32_t firstParameter, uint32_t secondParameter,
                                 uint32_t callerTag, void* cookie)
{
    ScopedLock l(m_Lock);
    // Tag and cookie are not compared: a second request for the same file gets 0 even when they
    // differ.
    for (Task* t = m_pHead.get(); t != nullptr; t = t->next.get())
        if (t->source == source && t->firstParameter == firstParameter && t->secondParameter == secondParameter)
            return 0;

    auto task = std::make_unique<Task>();
    task->id = m_NextTaskID++;
    // Id 0 is reserved for "no task" in m_ActiveTaskID and in the return value, so after
    // 0xFFFFFFFF the numbering goes on at 1.
    if (m_NextTaskID == 0)
        m_NextTaskID = 1;
    task->source = source;
    task->firstParameter = firstParameter;
    task->secondParameter = secondParameter;
    task->callerTag = callerTag;
    task->cookie = cookie;
    const uint32_t id = task->id;

    Task* raw = task.get();
    if (m_pTail != nullptr)
        m_pTail->next = std::move(task);
    else
        m_pHead = std::move(task);
    m_pTail = raw;
    // A task at the head of an idle queue starts now, not at the next tick.
    if (raw == m_pHead.get())
        notify();
    return id;
}

// The listener hears nothing of the dropped tasks. With the active id at 0, a late reply does not
// match a task queued afterwards either.
void FileDownload::Clear()
{
    ScopedLock l(m_Lock);
    m_pHead.reset();
    m_pTail = nullptr;
    m_ActiveTaskID = 0;
    m_LastRequestMs = 0;
}

bool FileDownload::CancelTask(const void* cookie)
{
    // Null is the default cookie, so it would match tasks that were queued without one.
    if (cookie == nullptr)
        return false;
    ScopedLock l(m_Lock);
    Task* previous = nullptr;
    // link points at the owning pointer itself, m_pHead or some task's next, so head and inner
    // tasks are unlinked by the same code.
    std::unique_ptr<Task>* link = &m_pHead;
    while (*link != nullptr && (*link)->cookie != cookie)
    {
        previous = link->get();
        link = &(*link)->next;
    }
    if (*link == nullptr)
        return false;
    const bool wasActive = (*link)->id == m_ActiveTaskID;
    auto cancelled = std::move(*link);
    *link = std::move(cancelled->next);
    // Cancelling C in A, B, C makes B the tail; cancelling the only task leaves previous, and so
    // the tail, null.
    if (m_pTail == cancelled.get())
        m_pTail = previous;
    if (wasActive)
    {
        // A late answer finds no active task; the next one need not wait for the running one's time-out.
        m_ActiveTaskID = 0;
        m_LastRequestMs = 0;
        if (m_pHead != nullptr)
            notify();
    }
    return true;
}

int FileDownload::GetTaskCount() const
{
    ScopedLock l(m_Lock);
    int n = 0;
    for (Task* t = m_pHead.get(); t != nullptr; t = t->next.get())
        ++n;
    return n;
}

bool FileDownload::_StartHead()
{
    Task* head = m_pHead.get();
    // Set before the query goes out: when it fails, _Dequeue reports and removes the head only if
    // its id is the active one. The queue must not be empty here.
    m_ActiveTaskID = head->id;
    m_LastRequestMs = 0;
    if (! m_pEngine->QueryFileInfo(head->source, head->firstParameter, head->secondParameter))
        return false;
    m_LastRequestMs = GetMillisecondCounter();
    return true;
}

void FileDownload::OnTimer(uint32_t nowMs)
{
    ScopedLock l(m_Lock);
    if (m_pHead == nullptr)
        return;
    // A head that is already running is only checked for its time-out, never started twice.
    if (m_ActiveTaskID == m_pHead->id)
    {
        if (m_LastRequestMs != 0 && ElapsedMoreThan(nowMs, m_LastRequestMs, kReplyTimeoutMs))
            _Dequeue(false);
        return;
    }
    if (! _StartHead())
        _Dequeue(false);
}

void FileDownload::_Dequeue(bool success)
{
    m_LastRequestMs = 0;
    if (m_pHead != nullptr && m_ActiveTaskID == m_pHead->id)
    {
        // The task is still owned by the queue during the call, so the pointer stays valid until
        // the listener returns.
        if (m_pListener != nullptr)
            m_pListener->OnFileDownloadDone(m_pHead.get(), success);
        auto finished = std::move(m_pHead);
        m_pHead = std::move(finished->next);
        m_ActiveTaskID = 0;
    }
    // Tasks whose first query cannot be sent are failed in a loop. With B, C and D waiting and
    // only B's query failing, B is reported as failed, C becomes active and D stays queued.
    while (m_pHead != nullptr)
    {
        if (_StartHead())
            break;
        if (m_pListener != nullptr)
            m_pListener->OnFileDownloadDone(m_pHead.get(), false);
        auto finished = std::move(m_pHead);
        m_pHead = std::move(finished->next);
        m_ActiveTaskID = 0;
    }
    // The last task is gone, and QueueTask would otherwise append through a dangling tail.
    if (m_pHead == nullptr)
        m_pTail = nullptr;
}

void FileDownload::OnFileInfoReply(const InstanceID& source, uint32_t fileID, uint32_t fileSize)
{
    ScopedLock l(m_Lock);
    Task* head = m_pHead.get();
    if (head == nullptr || m_ActiveTaskID != head->id)
        return; // nothing is being pulled: a late answer for a cleared task changes nothing
    if (fileSize == 0xFFFFFFFF || source != head->source || fileSize > kMaxFileSize)
    {
        _Dequeue(false);
        return;
    }
    // 0 means that no file id is known yet. A repeated reply with the known id passes and restarts
    // the transfer from offset 0.
    if (head->fileID != 0 && head->fileID != fileID)
        return;

    m_LastRequestMs = 0;
    head->data.setSize(0);
    head->data.setPosition(0);
    head->fileID = fileID;
    head->fileSize = fileSize;
    head->received = 0;
    head->idleAnswers = 0;
    // Room for the whole file, not cleared: the chunks fill it in order and only what they brought is read.
    if (! head->data.ensureCapacity((int32_t) fileSize))
    {
        _Dequeue(false);
        return;
    }
    if (! m_pEngine->QueryFileChunk(source, fileID, 0))
    {
        _Dequeue(false);
        return;
    }
    m_LastRequestMs = GetMillisecondCounter();
}

void FileDownload::OnFileChunkReply(const InstanceID& source, uint32_t fileID, uint32_t offset,
                                    const MemoryBlock& chunk)
{
    ScopedLock l(m_Lock);
    Task* head = m_pHead.get();
    if (head == nullptr || m_ActiveTaskID != head->id)
        return;
    if (offset == 0xFFFFFFFF)
    {
        _Dequeue(false);
        return;
    }
    if (source != head->source)
        return;

    const uint32_t length = (uint32_t) chunk.getSize();
    // Only the next bytes of the file being pulled are taken, so the file can never end up
    // with holes; the sum is computed wide so it cannot wrap.
    const bool expected = fileID == head->fileID && offset == head->received;
    // With 900 of 1000 bytes received, a 200-byte chunk at offset 900 would end at 1100, so the
    // task fails.
    if (expected && (uint64_t) offset + length > head->fileSize)
    {
        // _Dequeue destroys the task behind head, so nothing may touch head after it.
        _Dequeue(false);
        return;
    }
    if (! expected || length == 0)
    {
        // The eighth such answer in a row ends the task. An empty chunk at the right offset
        // otherwise falls through and the same offset is asked for again.
        if (++head->idleAnswers >= kMaxIdleAnswers)
        {
            _Dequeue(false);
            return;
        }
        if (! expected)
            return; // the time-out keeps running
    }
    else
    {
        head->idleAnswers = 0;
        auto& data = head->data;
        if (! data.ensureCapacity((int32_t) (offset + length)))
        {
            _Dequeue(false);
            return;
        }
        data.setPosition((int32_t) offset);
        data.append(chunk.getData(), (int32_t) length);
        head->received += length;
    }

    m_LastRequestMs = 0;
    // A 3000-byte file sent in 1400-byte chunks is asked for at 0, 1400 and 2800, and the last 200
    // bytes complete it. An empty file completes with its first empty chunk.
    if (head->received < head->fileSize)
    {
        if (! m_pEngine->QueryFileChunk(source, head->fileID, head->received))
        {
            _Dequeue(false);
            return;
        }
        m_LastRequestMs = GetMillisecondCounter();
        return;
    }
    _Dequeue(true);
}

} // namespace CNM
