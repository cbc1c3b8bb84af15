#include "platform/FolderWatcher.h"

#include "platform/windows/ThreadName.h"
#include "platform/windows/WideText.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <thread>
#include <windows.h>

namespace platform
{
namespace
{
// Notifications that arrive within this time of each other are one batch: a file being written gives many.
constexpr DWORD kSettleMs = 50;
constexpr ULONGLONG kMaxBatchMs = 1000;
constexpr DWORD kFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE
                          | FILE_NOTIFY_CHANGE_LAST_WRITE;
constexpr size_t kLongestPlainPath = MAX_PATH - 1;

/** The absolute path to hand to the system: over the plain limit in its long form, never cut to another one. */
std::wstring SystemPath(const std::string& folder)
{
    std::wstring path = Widen(folder);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return {};
    full.resize(length);
    if (full.size() <= kLongestPlainPath || full.rfind(L"\\\\?\\", 0) == 0)
        return full;
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring Key(std::wstring path)
{
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    CharLowerBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}
} // namespace

/** One watched folder: its change notification and the thread that waits on it. */
struct FolderWatch
{
    std::string folder; // as it was given, for the reports
    HANDLE change = INVALID_HANDLE_VALUE;
    HANDLE stop = nullptr; // manual-reset: once set, every wait sees it
    std::thread thread;

    ~FolderWatch()
    {
        if (thread.joinable())
        {
            SetEvent(stop);
            thread.join();
        }
        if (stop != nullptr)
            CloseHandle(stop);
        if (change != INVALID_HANDLE_VALUE)
            FindCloseChangeNotification(change);
    }

    void Run(const FolderWatcher::Callback& callback)
    {
        SetCurrentThreadName(L"FolderWatcher");
        const HANDLE handles[2] = { stop, change };
        for (;;)
        {
            const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
            if (woke != WAIT_OBJECT_0 + 1)
                break; // stopped, or the wait failed
            const ULONGLONG batchStart = GetTickCount64();
            bool rearmed = true;
            for (;;)
            {
                if (! FindNextChangeNotification(change))
                {
                    rearmed = false;
                    break;
                }
                const DWORD next = WaitForMultipleObjects(2, handles, FALSE, kSettleMs);
                if (next == WAIT_OBJECT_0)
                    return; // stopped with a change pending: nothing is reported after the stop
                // Calm again (or steady writing for a second): the batch is complete. A change still signalled
                // then starts the next batch at once.
                if (next != WAIT_OBJECT_0 + 1 || GetTickCount64() - batchStart >= kMaxBatchMs)
                    break;
            }
            if (WaitForSingleObject(stop, 0) == WAIT_OBJECT_0)
                return;
            if (callback)
                callback({ folder });
            if (! rearmed)
                break;
        }
        // A notification the system no longer serves, or a wait that failed: idle until stopped, never spin.
        WaitForSingleObject(stop, INFINITE);
    }
};

struct FolderWatcher::Native
{
    explicit Native(Callback cb) : callback(std::move(cb)) {}

    Callback callback;
    mutable std::mutex mutex; // guards watches
    std::map<std::wstring, std::unique_ptr<FolderWatch>> watches;
};

FolderWatcher::FolderWatcher(Callback callback) : m_pNative(std::make_unique<Native>(std::move(callback))) {}

FolderWatcher::~FolderWatcher()
{
    std::map<std::wstring, std::unique_ptr<FolderWatch>> watches;
    {
        const std::lock_guard<std::mutex> lock(m_pNative->mutex);
        watches.swap(m_pNative->watches);
    }
    // Each watch's destructor stops and joins its thread, outside the lock that Watch takes.
    watches.clear();
}

bool FolderWatcher::Watch(const std::string& folder)
{
    if (folder.empty())
        return false;
    const std::wstring path = SystemPath(folder);
    if (path.empty())
        return false;

    auto& native = *m_pNative;
    const std::lock_guard<std::mutex> lock(native.mutex);
    const std::wstring key = Key(path);
    if (native.watches.count(key) != 0)
        return true;

    auto watch = std::make_unique<FolderWatch>();
    watch->folder = folder;
    // Only the folder's own entries: a change inside a subfolder is not this folder's.
    watch->change = FindFirstChangeNotificationW(path.c_str(), FALSE, kFilter);
    if (watch->change == INVALID_HANDLE_VALUE)
        return false;
    watch->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (watch->stop == nullptr)
        return false;
    auto* raw = watch.get();
    watch->thread = std::thread([raw, &callback = native.callback] { raw->Run(callback); });
    native.watches.emplace(key, std::move(watch));
    return true;
}

size_t FolderWatcher::GetNumWatches() const
{
    const std::lock_guard<std::mutex> lock(m_pNative->mutex);
    return m_pNative->watches.size();
}
} // namespace platform
