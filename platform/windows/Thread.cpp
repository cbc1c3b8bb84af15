#include "platform/Thread.h"

#include "platform/windows/Cancellation.h"
#include "platform/windows/ThreadName.h"
#include "platform/windows/WideText.h"

#include <windows.h>

#include <memory>

namespace platform
{

namespace
{
struct StartRequest
{
    void (*entry)(void*);
    void* argument;
    std::wstring name;
};

DWORD WINAPI ThreadMain(LPVOID request)
{
    // Freed before entry runs, so a thread cancelled later leaves nothing behind.
    std::unique_ptr<StartRequest> start(static_cast<StartRequest*>(request));
    SetCurrentThreadName(start->name.c_str());
    const auto entry = start->entry;
    const auto argument = start->argument;
    start.reset();
    try
    {
        entry(argument);
    }
    catch (const ThreadCancelled&)
    {
        // The stack is unwound: the thread just ends.
    }
    return 0;
}
} // namespace

bool StartDetachedThread(const char* name, void (*entry)(void*), void* argument, ThreadHandle& handle)
{
    auto request = std::make_unique<StartRequest>(StartRequest { entry, argument, Widen(name) });
    DWORD id = 0;
    const HANDLE thread = CreateThread(nullptr, 0, &ThreadMain, request.get(), 0, &id);
    if (thread == nullptr)
        return false;
    request.release(); // the thread owns it now
    // Detached: the id is enough to reach the thread while it runs.
    CloseHandle(thread);
    handle = ThreadHandle {};
    handle.m_Value = id;
    return true;
}

void CancelThread(ThreadHandle handle)
{
    const HANDLE thread = OpenThread(THREAD_SET_CONTEXT, FALSE, (DWORD) handle.m_Value);
    if (thread == nullptr)
        return;
    QueueUserAPC(reinterpret_cast<PAPCFUNC>(&MarkThreadCancelled), thread, 0);
    CloseHandle(thread);
}

uint32_t CurrentThreadId()
{
    return (uint32_t) GetCurrentThreadId();
}

} // namespace platform
