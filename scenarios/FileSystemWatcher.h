#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <set>

namespace platform
{
class FolderWatcher;
}

/** Watches folders and tells its listeners on the message thread, once per batch of changes, which watched
    folder changed (not how). Keeps one watch per folder: watching a folder again adds nothing. Every watch is
    released when the watcher is destroyed. Construct, watch and destroy on the message thread. */
class FileSystemWatcher : private juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void folderChanged(const juce::File& folder) = 0;
    };

    FileSystemWatcher();
    ~FileSystemWatcher() override;

    /** Starts a watch of an existing folder, unless it is watched already; false when it cannot be watched. */
    bool WatchFolder(const juce::File& folder);

    /** The number of folders watched. */
    int GetNumWatches() const;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

private:
    void handleAsyncUpdate() override;

    juce::ListenerList<Listener> m_Listeners;
    juce::CriticalSection m_PendingLock; // guards m_Pending, filled on the watcher's thread
    std::set<juce::String> m_Pending;
    std::unique_ptr<platform::FolderWatcher> m_pWatcher;

    JUCE_DECLARE_NON_COPYABLE(FileSystemWatcher)
};
