/*
 * Watches folders through inotify and hands the changed ones to the callback in batches. Watch
 * records a folder in two maps under the mutex; a thread running Run sleeps in poll, lets
 * _ReadEvents turn events into folder names, and calls _Report when the batch closes. The callback
 * therefore runs on that thread. The destructor wakes it through stopFd and joins it before the
 * descriptors are closed.
 */
#include "platform/FolderWatcher.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

namespace platform
{

namespace
{
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
                                | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

// Events that arrive within this time of each other are one batch: a file being written reports many.
constexpr int kSettleMs = 50;
constexpr int kMaxBatchMs = 1000;
} // namespace

struct FolderWatcher::Native
{
    explicit Native(Callback cb) : callback(std::move(cb)) {}

    void Run()
    {
        pthread_setname_np(pthread_self(), "FolderWatcher");
        std::set<std::string> changed;
        auto batchStart = std::chrono::steady_clock::now();
        for (;;)
        {
            int timeoutMs = -1;
            if (! changed.empty())
            {
                // A batch closes when things calm down, or at the latest after a second of steady writing.
                const auto age =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - batchStart)
                        .count();
                // Worked out anew after each event: at age 300 it waits 50 ms, at age 980 only 20,
                // and from 1000 on it does not wait. With nothing collected, -1 sleeps until an
                // event.
                timeoutMs = age >= kMaxBatchMs ? 0 : int(std::min<long long>(kSettleMs, kMaxBatchMs - age));
            }
            pollfd fds[2] = { { stopFd, POLLIN, 0 }, { inotifyFd, POLLIN, 0 } };
            const int ready = poll(fds, 2, timeoutMs);
            if (ready < 0 && errno == EINTR)
                continue;
            // Stop comes first, so a batch still open is dropped and the callback is not called
            // for it.
            if (ready < 0 || (fds[0].revents & POLLIN) != 0)
                return;
            if ((fds[1].revents & POLLIN) != 0)
            {
                // Only the first event of a batch sets the start; if later ones moved it, steady
                // writing would never reach the upper limit.
                if (changed.empty())
                    batchStart = std::chrono::steady_clock::now();
                _ReadEvents(changed);
            }
            // A time-out means quiet. Under steady writing poll may find events even with a
            // timeout of 0, so that case closes the batch too.
            if (ready == 0 || (timeoutMs == 0 && ! changed.empty()))
            {
                _Report(changed);
                changed.clear();
            }
        }
    }

    void _ReadEvents(std::set<std::string>& changed)
    {
        alignas(inotify_event) char buffer[8192];
        for (;;)
        {
            const ssize_t length = read(inotifyFd, buffer, sizeof(buffer));
            if (length <= 0)
                return; // EAGAIN: all read
            // Taken after the read, so that Watch can finish entering a new watch before its
            // events are looked up.
            const std::lock_guard<std::mutex> lock(mutex);
            for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                // Records vary in length, as len counts the name bytes that follow. Stepping on
                // here lets each continue below move to the next record.
                offset += ssize_t(sizeof(inotify_event) + event->len);
                if ((event->mask & IN_Q_OVERFLOW) != 0)
                {
                    // Events were lost: every folder may have changed.
                    for (const auto& entry : folderByWatch)
                        changed.insert(entry.second);
                    continue;
                }
                const auto found = folderByWatch.find(event->wd);
                if (found == folderByWatch.end())
                    continue;
                changed.insert(found->second);
                if ((event->mask & IN_IGNORED) != 0)
                {
                    // The folder went away and the system dropped its watch; a later Watch may add it again.
                    watchByFolder.erase(found->second);
                    // Last, because found->second, used just above, lives in this entry.
                    folderByWatch.erase(found);
                }
            }
        }
    }

    void _Report(const std::set<std::string>& changed)
    {
        // Called without the lock, so that the callback may add watches.
        if (! changed.empty() && callback)
            callback(std::vector<std::string>(changed.begin(), changed.end()));
    }

    Callback callback;
    int inotifyFd = -1;
    int stopFd = -1;
    mutable std::mutex mutex; // guards folderByWatch and watchByFolder
    std::map<int, std::string> folderByWatch;
    std::map<std::string, int> watchByFolder;
    std::thread thread;
};

FolderWatcher::FolderWatcher(Callback callback) : m_pNative(std::make_unique<Native>(std::move(callback)))
{
    // Non-blocking, so that the read loop in _ReadEvents ends once the queue is empty.
    m_pNative->inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_pNative->stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Without both descriptors no thread starts, and the destructor then skips the join.
    if (m_pNative->inotifyFd >= 0 && m_pNative->stopFd >= 0)
        m_pNative->thread = std::thread([native = m_pNative.get()] { native->Run(); });
}

FolderWatcher::~FolderWatcher()
{
    auto& native = *m_pNative;
    if (native.thread.joinable())
    {
        const uint64_t one = 1;
        while (write(native.stopFd, &one, sizeof(one)) < 0 && errno == EINTR)
        {
        }
        // Waits for a callback in progress; after it the thread no longer uses the descriptors.
        native.thread.join();
    }
    {
        const std::lock_guard<std::mutex> lock(native.mutex);
        for (const auto& entry : native.folderByWatch)
            inotify_rm_watch(native.inotifyFd, entry.first);
        native.folderByWatch.clear();
        native.watchByFolder.clear();
    }
    if (native.inotifyFd >= 0)
        close(native.inotifyFd);
    if (native.stopFd >= 0)
        close(native.stopFd);
}

bool FolderWatcher::Watch(const std::string& folder)
{
    auto& native = *m_pNative;
    if (native.inotifyFd < 0 || folder.empty())
        return false;

    const std::lock_guard<std::mutex> lock(native.mutex);
    if (native.watchByFolder.count(folder) != 0)
        return true;
    // IN_ONLYDIR makes this fail for a path that is not a folder.
    const int wd = inotify_add_watch(native.inotifyFd, folder.c_str(), kWatchMask | IN_ONLYDIR);
    if (wd < 0)
        return false;
    // Another spelling of a folder already watched (a link, a trailing slash) gets the same watch back.
    const auto existing = native.folderByWatch.find(wd);
    // The new spelling is not recorded: changes are reported under the first one, and
    // GetNumWatches counts the folder once.
    if (existing != native.folderByWatch.end())
        return true;
    native.folderByWatch[wd] = folder;
    native.watchByFolder[folder] = wd;
    return true;
}

size_t FolderWatcher::GetNumWatches() const
{
    const std::lock_guard<std::mutex> lock(m_pNative->mutex);
    return m_pNative->folderByWatch.size();
}

} // namespace platform
