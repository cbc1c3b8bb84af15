#include "protocol/CNMWaitableEvent.h"

#include <ctime>

namespace CNM
{

namespace
{
    struct MutexUnlocker
    {
        pthread_mutex_t& mutex;
        ~MutexUnlocker() { pthread_mutex_unlock (&mutex); }
    };
}

WaitableEvent::WaitableEvent (bool manualReset)
    : m_ManualReset (manualReset)
{
    pthread_mutex_init (&m_Mutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init (&attributes);
    pthread_condattr_setclock (&attributes, CLOCK_MONOTONIC);
    pthread_cond_init (&m_Condition, &attributes);
    pthread_condattr_destroy (&attributes);
}

WaitableEvent::~WaitableEvent()
{
    pthread_cond_destroy (&m_Condition);
    pthread_mutex_destroy (&m_Mutex);
}

bool WaitableEvent::wait (uint32_t timeoutMs)
{
    timespec deadline {};
    clock_gettime (CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += (time_t) (timeoutMs / 1000);
    deadline.tv_nsec += (long) (timeoutMs % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }

    pthread_mutex_lock (&m_Mutex);
    MutexUnlocker unlocker { m_Mutex };
    while (! m_Signalled)
    {
        // Spurious wake-ups loop back; only the deadline ends the wait unsignalled.
        if (pthread_cond_timedwait (&m_Condition, &m_Mutex, &deadline) != 0 && ! m_Signalled)
            return false;
    }
    if (! m_ManualReset)
        m_Signalled = false;
    return true;
}

void WaitableEvent::signal()
{
    pthread_mutex_lock (&m_Mutex);
    m_Signalled = true;
    pthread_cond_broadcast (&m_Condition);
    pthread_mutex_unlock (&m_Mutex);
}

} // namespace CNM
