#include "network/RemoteSystemFileCache.h"

#include "foundation/WorkingModeMonitor.h"

RemoteSystemFileCache* RemoteSystemFileCache::m_Instance = nullptr;

namespace
{
constexpr int kPeriodMs = 1000;

bool mayShareWithAnotherInstance()
{
    const auto* monitor = WorkingModeMonitor::m_pInstance;
    const auto mode = monitor != nullptr ? monitor->GetWorkingMode() : WM_HardProduction;
    return mode == WM_Development || mode == WM_AppCoding;
}
} // namespace

RemoteSystemFileCache::RemoteSystemFileCache() : SharedTimer("RemoteSystemFileCache")
{
    m_Instance = this;
}

RemoteSystemFileCache::~RemoteSystemFileCache()
{
    stop();
    if (m_Instance == this)
        m_Instance = nullptr;
}

void RemoteSystemFileCache::SetFolder(const juce::File& folder, const juce::File& library)
{
    m_Folder = folder;
    if (folder == juce::File())
        return;
    // A recursive delete goes only where it cannot reach anything but our own cache.
    const bool ours = library != juce::File() && juce::File::isAbsolutePath(library.getFullPathName())
                      && folder.isAChildOf(library) && ! folder.isSymbolicLink();
    if (ours && ! mayShareWithAnotherInstance())
        folder.deleteRecursively();
    folder.createDirectory();
}

void RemoteSystemFileCache::Start()
{
    m_Started = true;
    startTimeLoop(kPeriodMs);
}

void RemoteSystemFileCache::Stop()
{
    stop();
    m_Started = false;
}

void RemoteSystemFileCache::ClearEntries()
{
    const juce::ScopedLock sl(m_Lock);
    m_Entries.clear();
}

void RemoteSystemFileCache::sharedTimerCallback() {}
