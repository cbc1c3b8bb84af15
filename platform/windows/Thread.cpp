#include "platform/Thread.h"

#include "platform/windows/Cancellation.h"
#include "platform/windows/ThreadName.h"
#include "platform/windows/WideText.h"

#include <windows.h>

#include <memory>
#include <utility>
#include <vector>

namespace platform
{

namespace
{
using ExitCalls = std::vector<std::pair<void (*)(void*), void*>>;

void WINAPI RunExitCalls(void* list)
{
    std::unique_ptr<ExitCalls> calls(static_cast<ExitCalls*>(list));
    if (calls == nullptr)
        return;
    for (auto call = calls->rbegin(); call != calls->rend(); ++call)
        call->first(call->second);
}

/** One fiber-local slot for every thread's list. Its callback runs a thread's list as the thread ends, before
    the MinGW runtime frees the thread's emulated thread-local storage (its C++ destructors can run after that). */
DWORD ExitCallsSlot()
{
    static const DWORD slot = FlsAlloc(&RunExitCalls);
    return slot;
}

/** A thread of ours runs its list as soon as its entry returns, which does not depend on the order of the
    system's thread-end steps. */
void RunExitCallsNow()
{
    const DWORD slot = ExitCallsSlot();
    if (slot == FLS_OUT_OF_INDEXES)
        return;
    void* list = FlsGetValue(slot);
    FlsSetValue(slot, nullptr);
    RunExitCalls(list);
}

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
    RunExitCallsNow();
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

bool CallAtThreadExit(void (*cleanup)(void*), void* argument)
{
    const DWORD slot = ExitCallsSlot();
    if (slot == FLS_OUT_OF_INDEXES)
        return false;
    auto* calls = static_cast<ExitCalls*>(FlsGetValue(slot));
    if (calls == nullptr)
    {
        auto fresh = std::make_unique<ExitCalls>();
        if (! FlsSetValue(slot, fresh.get()))
            return false;
        calls = fresh.release();
    }
    calls->emplace_back(cleanup, argument);
    return true;
}

uint32_t CurrentThreadId()
{
    return (uint32_t) GetCurrentThreadId();
}

} // namespace platform
