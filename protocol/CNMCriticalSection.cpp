#include "protocol/CNMCriticalSection.h"

namespace CNM
{

CriticalSection::CriticalSection()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init (&attributes);
    pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
    if (pthread_mutex_init (&m_Mutex, &attributes) != 0)
    {
        // Priority inheritance is optional on some kernels; recursion is not.
        pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_NONE);
        pthread_mutex_init (&m_Mutex, &attributes);
    }
    pthread_mutexattr_destroy (&attributes);
}

CriticalSection::~CriticalSection()
{
    pthread_mutex_destroy (&m_Mutex);
}

void CriticalSection::lock() const noexcept    { pthread_mutex_lock (&m_Mutex); }
void CriticalSection::unlock() const noexcept  { pthread_mutex_unlock (&m_Mutex); }

} // namespace CNM
