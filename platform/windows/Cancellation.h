#pragma once

namespace platform
{
/** How CancelThread ends a thread on Windows: it queues a call that marks the thread, and the thread's next
    alertable wait (Event::Wait, SleepMilliseconds, the socket waits) sees the mark and throws ThreadCancelled,
    which unwinds the thread's stack up to its start. */
struct ThreadCancelled
{
};

/** Queued to the thread by CancelThread; runs on that thread inside an alertable wait. */
void __stdcall MarkThreadCancelled(unsigned long long);

/** Throws ThreadCancelled once the calling thread was marked. */
void ThrowIfThreadCancelled();
} // namespace platform
