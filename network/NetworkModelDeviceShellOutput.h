#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <optional>

class NetworkModelDevice;

/** Fetches one device's shell log ("/shell_log.txt" over HTTP) on demand and hands it to its listeners.
    Each NetworkModelDevice owns one. A user adds itself as listener and starts the timer; when it fires the
    output fetches the log once on its own thread, at least 501 ms after the start, and tells every listener
    on the message thread, so that two users of one device (the diagnostics shell and a support request) each
    get every fetch. The listeners, the timer, Cleanup and the listener calls run on the message thread;
    ClearLog may also come from the support request's collection thread. */
class NetworkModelDeviceShellOutput : public juce::Timer
{
public:
    /** Told on the message thread after each fetch, with the owning device. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onDeviceShellOutputChange(NetworkModelDevice* device) = 0;
    };

    /** The fetch gives up when the device does not connect or answer within this time. */
    static constexpr int FetchTimeoutMs = 1000;
    /** A log longer than this is cut: a device's log is a few kilobytes. */
    static constexpr int MaxLogBytes = 1024 * 1024;
    static constexpr juce::uint32 GPSID_ClearShellLog = 0x800020C;

    explicit NetworkModelDeviceShellOutput(NetworkModelDevice* device);
    ~NetworkModelDeviceShellOutput() override;

    /** Adds a listener once; message thread. */
    void AddListener(Listener* listener);
    /** Removes a listener; once this returns it is not called again. Message thread. */
    void RemoveListener(Listener* listener);
    bool HasListener(Listener* listener) const { return m_Listeners.contains(listener); }
    int GetNumListeners() const { return m_Listeners.size(); }

    /** The last fetched log, copied under the lock; empty before a fetch and after clearing. */
    juce::String GetText() const;

    /** Removes the listener; when it was the last one, also stops the timer and any fetch and forgets the
        text. Another user's fetch goes on. */
    void Cleanup(Listener* leaving);
    /** Asks the device to clear its log and forgets the local copy. */
    void ClearLog();

    void timerCallback() override;

    /** The thread of one fetch. */
    class ListeningThread : public juce::Thread, private juce::AsyncUpdater
    {
    public:
        explicit ListeningThread(NetworkModelDeviceShellOutput* owner);
        ~ListeningThread() override;

        void run() override;
        /** Ends a fetch at once: the HTTP request is cancelled rather than waited for. */
        void StopFetch();
        void StartFetch(const juce::URL& url);

        juce::String GetText() const;
        void SetText(const juce::String& text);

    private:
        void handleAsyncUpdate() override;
        juce::String _Read();

        NetworkModelDeviceShellOutput* const m_pOwner;
        std::atomic<juce::int64> m_StartTime { 0 };
        juce::CriticalSection m_Lock; // guards m_Text and m_URL
        juce::String m_Text;
        std::optional<juce::URL> m_URL;
        juce::CriticalSection m_StreamLock; // guards m_pStream, the request a stop cancels
        juce::WebInputStream* m_pStream = nullptr;
    };

private:
    NetworkModelDevice* const m_pDevice;
    juce::ListenerList<Listener> m_Listeners; // message thread only
    ListeningThread m_Thread;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDeviceShellOutput)
};
