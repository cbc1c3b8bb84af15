#include "platform/Event.h"

#include "platform/windows/Cancellation.h"

#include <windows.h>

namespace platform
{

// A system event needs no lock of ours, so a cancelled waiter has nothing to release.
struct Event::Native
{
    HANDLE event = nullptr;
};

Event::Event(bool manualReset) : m_pNative(std::make_unique<Native>())
{
    m_pNative->event = CreateEventW(nullptr, manualReset ? TRUE : FALSE, FALSE, nullptr);
}

Event::~Event()
{
    if (m_pNative->event != nullptr)
        CloseHandle(m_pNative->event);
}

bool Event::Wait(uint32_t timeoutMs)
{
    if (m_pNative->event == nullptr)
        return false;
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;)
    {
        const ULONGLONG now = GetTickCount64();
        // INFINITE is the largest time-out: a wait that long never ends unsignalled.
        const DWORD left = timeoutMs == INFINITE ? INFINITE : now >= deadline ? 0 : (DWORD) (deadline - now);
        const DWORD result = WaitForSingleObjectEx(m_pNative->event, left, TRUE);
        if (result == WAIT_OBJECT_0)
            return true;
        if (result != WAIT_IO_COMPLETION)
            return false;
        ThrowIfThreadCancelled();
    }
}

void Event::Signal()
{
    if (m_pNative->event != nullptr)
        SetEvent(m_pNative->event);
}

void Event::Reset() noexcept
{
    if (m_pNative->event != nullptr)
        ResetEvent(m_pNative->event);
}

} // namespace platform
