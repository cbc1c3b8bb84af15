#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

/** Watches folders for changes of their entries (files created, written, removed, renamed) and reports them in
    batches: each report names every watched folder that changed since the last one, once. One watch per folder:
    asking again for a folder that is watched keeps the one watch. The watcher owns a thread ("FolderWatcher")
    that makes the reports; the destructor stops it and releases every watch. */
class FolderWatcher
{
public:
    /** Called on the watcher's thread, once per batch of changes, with the changed folders as they were given. */
    using Callback = std::function<void(const std::vector<std::string>& folders)>;

    explicit FolderWatcher(Callback callback);
    ~FolderWatcher();

    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    /** Starts watching an existing folder; true when it is watched (also when it already was). Any thread. */
    bool Watch(const std::string& folder);

    /** The number of folders watched. */
    size_t GetNumWatches() const;

private:
    struct Native;
    std::unique_ptr<Native> m_pNative;
};

} // namespace platform
