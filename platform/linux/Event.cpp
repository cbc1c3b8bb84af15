/*
 * Builds an event from a mutex, a condition variable and a flag: Signal sets the flag and wakes
 * the waiters, and Wait returns true once it sees the flag or false at its deadline. A
 * manual-reset event stays signalled until Reset; otherwise the first waiter to take the flag
 * clears it, and the others wait on.
 */
#include "platform/Event.h"

#include <atomic>
#include <ctime>
#include <pthread.h>

namespace platform
{

namespace
{
struct MutexUnlocker
{
    pthread_mutex_t& mutex;
    ~MutexUnlocker() { pthread_mutex_unlock(&mutex); }
};
} // namespace

// Plain POSIX calls, so that a thread cancelled inside Wait unwinds through MutexUnlocker.
struct Event::Native
{
    explicit Native(bool manual) : manualReset(manual) {}

    const bool manualReset;
    pthread_mutex_t mutex;
    pthread_cond_t condition;
    std::atomic<bool> signalled { false };
};

Event::Event(bool manualReset) : m_pNative(std::make_unique<Native>(manualReset))
{
    pthread_mutex_init(&m_pNative->mutex, nullptr);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    // The deadline in Wait is read from this same clock, so changes of the wall time do not
    // stretch or cut a wait.
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&m_pNative->condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

Event::~Event()
{
    pthread_cond_destroy(&m_pNative->condition);
    pthread_mutex_destroy(&m_pNative->mutex);
}

bool Event::Wait(uint32_t timeoutMs)
{
    timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += (time_t) (timeoutMs / 1000);
    deadline.tv_nsec += (long) (timeoutMs % 1000) * 1000000L;
    // At 0.7 s past a second, 1500 ms gives 1200000000 ns, which becomes 200000000 and one more
    // second; pthread_cond_timedwait rejects a tv_nsec of a full second.
    if (deadline.tv_nsec >= 1000000000L)
    {
        deadline.tv_nsec -= 1000000000L;
        ++deadline.tv_sec;
    }

    auto& n = *m_pNative;
    pthread_mutex_lock(&n.mutex);
    MutexUnlocker unlocker { n.mutex };
    while (! n.signalled)
    {
        // Spurious wake-ups loop back; only the deadline ends the wait unsignalled.
        if (pthread_cond_timedwait(&n.condition, &n.mutex, &deadline) != 0 && ! n.signalled)
            return false;
    }
    if (! n.manualReset)
        n.signalled = false;
    return true;
}

void Event::Signal()
{
    auto& n = *m_pNative;
    pthread_mutex_lock(&n.mutex);
    n.signalled = true;
    pthread_cond_broadcast(&n.condition);
    pthread_mutex_unlock(&n.mutex);
}

void Event::Reset() noexcept
{
    m_pNative->signalled = false;
}

} // namespace platform
