#pragma once

#include <juce_core/juce_core.h>

#include "foundation/SharedTimer.h"

/** The configuration files that online devices announce, cached in the "RemoteConfigCache" folder of the
    library. The folder is emptied when the cache is set up, so no copy outlives a run; the network model starts
    the 1000 ms timer on its first successful connect. One cache per process (m_Instance). Message thread. */
class RemoteSystemFileCache : public SharedTimer
{
public:
    RemoteSystemFileCache();
    ~RemoteSystemFileCache() override;

    /** Uses `folder` and empties it, but only when it is an absolute folder inside the absolute `library`
        and no other tool instance may share it (working modes 3 and 4 allow several). Else the folder is
        only created when missing. */
    void SetFolder(const juce::File& folder, const juce::File& library);
    const juce::File& GetFolder() const noexcept { return m_Folder; }

    /** Starts or stops the timer and the started flag. */
    void Start();
    void Stop();
    bool IsStarted() const noexcept { return m_Started; }

    /** Forgets every cached entry. */
    void ClearEntries();

    void sharedTimerCallback() override;

    static RemoteSystemFileCache* m_Instance;

private:
    juce::File m_Folder;
    bool m_Started = false;
    juce::CriticalSection m_Lock; // guards m_Entries
    juce::StringArray m_Entries;

    JUCE_DECLARE_NON_COPYABLE(RemoteSystemFileCache)
};
