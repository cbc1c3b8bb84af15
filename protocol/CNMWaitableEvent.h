#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

namespace CNM
{

/** A signal one thread gives and another waits for; auto-reset unless asked otherwise.
    Built on plain POSIX calls so that a forced cancellation of a waiting thread unwinds cleanly. */
class WaitableEvent
{
public:
    explicit WaitableEvent (bool manualReset = false);
    virtual ~WaitableEvent();

    WaitableEvent (const WaitableEvent&) = delete;
    WaitableEvent& operator= (const WaitableEvent&) = delete;

    /** True when signalled before timeoutMs passed; an auto-reset event consumes the signal. */
    bool wait (uint32_t timeoutMs);
    void signal();
    void reset()                            { m_Signalled = false; }

private:
    const bool m_ManualReset;
    pthread_mutex_t m_Mutex;
    pthread_cond_t m_Condition;
    std::atomic<bool> m_Signalled { false };
};

} // namespace CNM
