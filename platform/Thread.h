#pragma once

#include <cstdint>

namespace platform
{

/** The system's handle of a started thread, held opaquely so that no system header is needed
    to keep one. */
struct ThreadHandle
{
    uint64_t m_Value = 0;
};

/** Starts a detached thread that runs entry (argument), named name (cut to what the system
    keeps: 15 characters on Linux). False when the thread could not be created; entry then never
    runs. */
bool StartDetachedThread(const char* name, void (*entry)(void*), void* argument, ThreadHandle& handle);

/** Forces a thread started by StartDetachedThread to end at its next wait, unwinding its stack.
    Only for a thread that no longer answers a stop request. */
void CancelThread(ThreadHandle handle);

/** Runs cleanup (argument) on the calling thread as it ends, after its own code and before the system frees its
    thread-local storage, in the reverse order of registration: for per-thread storage that must not wait for the
    C++ runtime's own thread-local teardown, which some toolchains run after that storage is freed. Any thread;
    false when it cannot be registered (cleanup then never runs). */
bool CallAtThreadExit(void (*cleanup)(void*), void* argument);

/** The system's id of the calling thread, as its tools list it (the kernel's thread id on Linux). */
uint32_t CurrentThreadId();

} // namespace platform
