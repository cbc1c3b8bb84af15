/*
 * Starts detached pthreads, cancels them and runs cleanup calls as they end. StartDetachedThread
 * hands a heap-allocated StartRequest to ThreadMain, which calls the entry function.
 * CallAtThreadExit collects calls in a list for the calling thread, stored under one shared
 * pthread key, and RunExitCalls works through it when that thread returns or is cancelled.
 */
#include "platform/Thread.h"

#include <cstring>
#include <memory>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform
{

namespace
{
static_assert(sizeof(pthread_t) <= sizeof(ThreadHandle::m_Value), "a pthread_t must fit the opaque handle");

struct StartRequest
{
    void (*entry)(void*);
    void* argument;
};

void* ThreadMain(void* request)
{
    // Freed before entry runs, so a thread cancelled later leaves nothing behind.
    std::unique_ptr<StartRequest> start(static_cast<StartRequest*>(request));
    const StartRequest copy = *start;
    start.reset();
    copy.entry(copy.argument);
    return nullptr;
}

using ExitCalls = std::vector<std::pair<void (*)(void*), void*>>;

void RunExitCalls(void* list)
{
    std::unique_ptr<ExitCalls> calls(static_cast<ExitCalls*>(list));
    // The last call registered runs first, so a cleanup can still use what earlier registrations
    // will release.
    for (auto call = calls->rbegin(); call != calls->rend(); ++call)
        call->first(call->second);
}

/** One key for every thread's list: its destructor runs the list as the thread ends. */
pthread_key_t ExitCallsKey(bool& ok)
{
    static pthread_key_t key;
    static const bool created = pthread_key_create(&key, &RunExitCalls) == 0;
    ok = created;
    return key;
}

pthread_t ToNative(ThreadHandle handle)
{
    pthread_t native {};
    std::memcpy(&native, &handle.m_Value, sizeof(native));
    return native;
}
} // namespace

bool StartDetachedThread(const char* name, void (*entry)(void*), void* argument, ThreadHandle& handle)
{
    auto request = std::make_unique<StartRequest>(StartRequest { entry, argument });
    pthread_t native;
    // Until the thread exists, request still owns the memory, so a failed start frees it.
    if (pthread_create(&native, nullptr, &ThreadMain, request.get()) != 0)
        return false;
    request.release(); // the thread owns it now
    pthread_detach(native);

    // The system keeps at most 15 characters of a thread name.
    char osName[16] {};
    std::strncpy(osName, name, 15);
    pthread_setname_np(native, osName);

    handle = ThreadHandle {};
    std::memcpy(&handle.m_Value, &native, sizeof(native));
    return true;
}

// This only asks: under the default deferred mode the thread ends at its next cancellation point.
// The thread must not have ended yet, because the system may reuse the id of a detached thread.
void CancelThread(ThreadHandle handle)
{
    pthread_cancel(ToNative(handle));
}

bool CallAtThreadExit(void (*cleanup)(void*), void* argument)
{
    bool ok = false;
    const pthread_key_t key = ExitCallsKey(ok);
    if (! ok)
        return false;
    auto* calls = static_cast<ExitCalls*>(pthread_getspecific(key));
    if (calls == nullptr)
    {
        auto fresh = std::make_unique<ExitCalls>();
        // If the key cannot take the list, fresh frees it on return.
        if (pthread_setspecific(key, fresh.get()) != 0)
            return false;
        calls = fresh.release();
    }
    calls->emplace_back(cleanup, argument);
    return true;
}

uint32_t CurrentThreadId()
{
    return (uint32_t)::syscall(SYS_gettid);
}

} // namespace platform
