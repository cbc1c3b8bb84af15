#include "platform/RecursiveMutex.h"

#include <windows.h>

namespace platform
{

// A critical section is recursive by nature; the system lends no priority through it, but boosts starved
// waiters by itself.
struct RecursiveMutex::Native
{
    CRITICAL_SECTION section;
};

RecursiveMutex::RecursiveMutex() : m_pNative(std::make_unique<Native>())
{
    InitializeCriticalSection(&m_pNative->section);
}

RecursiveMutex::~RecursiveMutex()
{
    DeleteCriticalSection(&m_pNative->section);
}

void RecursiveMutex::Lock() noexcept
{
    EnterCriticalSection(&m_pNative->section);
}

void RecursiveMutex::Unlock() noexcept
{
    LeaveCriticalSection(&m_pNative->section);
}

} // namespace platform
