#include "tool/app/FirstPaintBuffer.h"

#include <pthread.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <unistd.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

// The program is linked with --wrap=shmget and --wrap=shmat (see tool/app/CMakeLists.txt): the toolkit's calls
// come here, and the system's are the __real_ ones.
extern "C"
{
    int __real_shmget(key_t key, size_t size, int flags);
    void* __real_shmat(int id, const void* address, int flags);
    int __wrap_shmget(key_t key, size_t size, int flags);
    void* __wrap_shmat(int id, const void* address, int flags);
}

namespace
{
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

// Pixels added to each side's length: the first paint's area can reach a little past the window (children lying
// partly outside it).
constexpr int kMargin = 64;

/** The one prepared buffer. lock guards every field but maker (message thread only); done is signalled when the
    maker thread has finished. */
struct Prepared
{
    std::mutex lock;
    std::condition_variable done;
    std::thread maker;
    bool making = false;
    size_t planned = 0; // the size being made
    int id = -1;
    void* address = nullptr;
    bool handedOut = false; // shmget gave its id; the next shmat of that id gets the address

    // A process that ends without the release (exit on an error at start) waits for the few milliseconds left.
    ~Prepared()
    {
        if (maker.joinable())
            maker.join();
    }
};

Prepared& State()
{
    static Prepared state;
    return state;
}

void Make(size_t size)
{
    pthread_setname_np(pthread_self(), "FirstPaintBuffer");
    int id = __real_shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    void* address = id >= 0 ? __real_shmat(id, nullptr, 0) : (void*) -1;
    if (id >= 0)
        // Gone with the process even if it crashes; the display server may still attach it (Linux allows that).
        shmctl(id, IPC_RMID, nullptr);
    if (address != (void*) -1)
    {
        // One call that faults every page in, or a write per page on a system without it.
        if (madvise(address, size, MADV_POPULATE_WRITE) != 0)
        {
            const auto page = (size_t) sysconf(_SC_PAGESIZE);
            for (size_t i = 0; i < size; i += page)
                static_cast<volatile char*>(address)[i] = 0;
        }
    }
    else
        address = nullptr;

    auto& state = State();
    const std::lock_guard<std::mutex> l(state.lock);
    state.id = address != nullptr ? id : -1;
    state.address = address;
    state.making = false;
    state.done.notify_all();
}
} // namespace

void PrepareFirstPaintBuffer(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    auto& state = State();
    const std::lock_guard<std::mutex> l(state.lock);
    if (state.maker.joinable())
        return; // only the first window's
    state.making = true;
    state.handedOut = false;
    // Four bytes a pixel, as the toolkit asks for a window on a display of 24 or 32 bits.
    state.planned = (size_t) (width + kMargin) * (size_t) (height + kMargin) * 4;
    state.maker = std::thread(&Make, state.planned);
}

void ReleaseFirstPaintBuffer()
{
    auto& state = State();
    // The maker is started and joined on the message thread only.
    if (state.maker.joinable())
        state.maker.join();
    const std::lock_guard<std::mutex> l(state.lock);
    if (state.address != nullptr)
        shmdt(state.address);
    state.address = nullptr;
    state.id = -1;
}

int __wrap_shmget(key_t key, size_t size, int flags)
{
    auto& state = State();
    {
        std::unique_lock<std::mutex> l(state.lock);
        // Only a new private buffer of about the prepared size: the toolkit's small probe and other windows' buffers
        // are made as they ask.
        const bool fits = key == IPC_PRIVATE && size <= state.planned && size > state.planned / 2;
        if (fits)
            state.done.wait(l, [&] { return ! state.making; });
        if (fits && state.address != nullptr && ! state.handedOut)
        {
            // The rights the toolkit asks for, as a buffer it made itself would have them.
            shmid_ds status {};
            if (shmctl(state.id, IPC_STAT, &status) == 0)
            {
                status.shm_perm.mode = flags & 0777;
                shmctl(state.id, IPC_SET, &status);
            }
            state.handedOut = true;
            return state.id;
        }
    }
    return __real_shmget(key, size, flags);
}

void* __wrap_shmat(int id, const void* address, int flags)
{
    auto& state = State();
    {
        const std::lock_guard<std::mutex> l(state.lock);
        if (state.handedOut && state.address != nullptr && id == state.id && address == nullptr)
        {
            // Attached once already, by the maker; the toolkit detaches it when it lets the buffer go.
            void* prepared = state.address;
            state.address = nullptr;
            state.id = -1;
            return prepared;
        }
    }
    return __real_shmat(id, address, flags);
}
