#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** The hub's background synchronisation with the maker's download service: one pass at a time on the thread
    "ServerSync", restarted by Sync and every hour. Only the pass's frame is here: start, cancel and the hourly
    restart; the pass waits until it is cancelled. One instance, owned by the tray (m_pInstance).
    Sync, the timer and the destructor run on the message thread. */
class ServerSync : public juce::Thread, private juce::Timer
{
public:
    static constexpr int HourMs = 3600000;
    static constexpr int StopTimeoutMs = 10000;

    /** Passes work in the cache folders of the maker folder; none (an unusable folder) allows no pass. */
    explicit ServerSync(const juce::File& makerFolder);
    ~ServerSync() override;

    /** Cancels a running pass and starts a new one with the folders of the current working mode; the hourly
        restart counts from now. */
    void Sync();

    /** Stops a running pass (logging "Cancel"), killing it after StopTimeoutMs. */
    void Cleanup();

    /** Passes started so far. */
    int GetPassCount() const noexcept { return m_PassCount.load(); }
    const juce::File& GetMakerFolder() const noexcept { return m_MakerFolder; }

    void run() override;

    static ServerSync* m_pInstance;

private:
    void timerCallback() override;

    const juce::File m_MakerFolder;
    std::atomic<int> m_PassCount { 0 };

    JUCE_DECLARE_NON_COPYABLE(ServerSync)
};
