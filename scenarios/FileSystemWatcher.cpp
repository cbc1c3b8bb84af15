/*
 * Collects folder reports from the platform watcher's thread into a set under a lock, then passes
 * them to the listeners from one asynchronous update on the message thread. Since the set merges
 * repeats, a folder reported ten times before that update runs is announced once.
 */
#include "scenarios/FileSystemWatcher.h"

#include "platform/FolderWatcher.h"

FileSystemWatcher::FileSystemWatcher()
{
    m_pWatcher = std::make_unique<platform::FolderWatcher>([this](const std::vector<std::string>& folders) {
        {
            const juce::ScopedLock sl(m_PendingLock);
            for (const auto& folder : folders)
                m_Pending.insert(juce::String::fromUTF8(folder.c_str()));
        }
        triggerAsyncUpdate();
    });
}

FileSystemWatcher::~FileSystemWatcher()
{
    // The watcher's thread ends first, so no report arrives while the rest goes.
    m_pWatcher.reset();
    cancelPendingUpdate();
}

bool FileSystemWatcher::WatchFolder(const juce::File& folder)
{
    return m_pWatcher->Watch(folder.getFullPathName().toStdString());
}

int FileSystemWatcher::GetNumWatches() const
{
    return int(m_pWatcher->GetNumWatches());
}

void FileSystemWatcher::addListener(Listener* listener)
{
    m_Listeners.add(listener);
}

void FileSystemWatcher::removeListener(Listener* listener)
{
    m_Listeners.remove(listener);
}

void FileSystemWatcher::handleAsyncUpdate()
{
    std::set<juce::String> changed;
    {
        const juce::ScopedLock sl(m_PendingLock);
        // Swapping the set out frees the lock before the listeners run, so a slow listener cannot
        // hold up the watcher's thread.
        changed.swap(m_Pending);
    }
    for (const auto& path : changed)
    {
        const juce::File folder(path);
        m_Listeners.call([&folder](Listener& l) { l.folderChanged(folder); });
    }
}
