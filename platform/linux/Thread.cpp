#include "platform/Thread.h"

#include <cstring>
#include <memory>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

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

void CancelThread(ThreadHandle handle)
{
    pthread_cancel(ToNative(handle));
}

uint32_t CurrentThreadId()
{
    return (uint32_t)::syscall(SYS_gettid);
}

} // namespace platform
