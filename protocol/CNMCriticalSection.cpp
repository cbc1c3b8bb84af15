/*
 * Forwards locking and unlocking to the platform's recursive mutex, so one thread may nest them.
 */
#include "protocol/CNMCriticalSection.h"

namespace CNM
{

CriticalSection::CriticalSection() = default;
CriticalSection::~CriticalSection() = default;

void CriticalSection::lock() const noexcept
{
    m_Mutex.Lock();
}
void CriticalSection::unlock() const noexcept
{
    m_Mutex.Unlock();
}

} // namespace CNM
