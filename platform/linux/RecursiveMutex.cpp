/*
 * Wraps a pthread mutex that its owning thread may lock again, with priority inheritance where the
 * system grants it. Each Lock needs its own Unlock on the same thread, and the mutex must be
 * unlocked when it is destroyed.
 */
#include "platform/RecursiveMutex.h"

#include <pthread.h>

namespace platform
{

struct RecursiveMutex::Native
{
    pthread_mutex_t mutex;
};

RecursiveMutex::RecursiveMutex() : m_pNative(std::make_unique<Native>())
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    if (pthread_mutex_init(&m_pNative->mutex, &attributes) != 0)
    {
        // Priority inheritance is optional on some kernels; recursion is not.
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
        pthread_mutex_init(&m_pNative->mutex, &attributes);
    }
    // The mutex keeps no link to the attributes, so they can go once it is initialised.
    pthread_mutexattr_destroy(&attributes);
}

RecursiveMutex::~RecursiveMutex()
{
    pthread_mutex_destroy(&m_pNative->mutex);
}

void RecursiveMutex::Lock() noexcept
{
    pthread_mutex_lock(&m_pNative->mutex);
}
void RecursiveMutex::Unlock() noexcept
{
    pthread_mutex_unlock(&m_pNative->mutex);
}

} // namespace platform
