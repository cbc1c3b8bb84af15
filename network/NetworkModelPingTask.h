#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

/** Asks hosts whether something answers ICMP echo at their address, for the advanced network settings
    popup, which owns one task. `Ping` queues a host on the message thread; the thread "NetworkModelPingTask"
    pings the queued hosts in order and sends a change message after each one, on which listeners read the
    results with `GetHosts`. When the system gives this process no ICMP socket at all, hosts get
    Result_CannotPing and `GetError` says why: a host is never reported silent when it could not be asked. */
class NetworkModelPingTask : public juce::ChangeBroadcaster, public juce::Thread
{
public:
    enum Result
    {
        Result_NotPinged = 0,
        Result_Pinging = 1,
        Result_NoAnswer = 2,
        Result_Answered = 3,
        Result_CannotPing = 4
    };

    struct HostResult
    {
        juce::String host;
        int result = Result_NotPinged;
        bool pending = false;
    };

    NetworkModelPingTask();
    /** Stops the thread and waits for it before the hosts go. */
    ~NetworkModelPingTask() override;

    /** Queues `host` (an address or a name); a host queued again keeps its entry and is pinged again.
        Message thread; returns at once. */
    void Ping(const juce::String& host);

    /** A copy of every host queued so far, in the order first queued. Any thread. */
    std::vector<HostResult> GetHosts() const;
    /** Why the last host could not be pinged at all; empty otherwise. Any thread. */
    juce::String GetError() const;

    void run() override;

    /** Time allowed for each echo reply, and the pause between the two requests. */
    static constexpr int ReplyTimeoutMs = 1000;
    static constexpr int PauseBetweenRequestsMs = 1000;

private:
    struct Host
    {
        explicit Host(const juce::String& h) : host(h) {}
        const juce::String host;
        std::atomic<int> result { Result_NotPinged };
        std::atomic<int> pending { 1 };
    };

    Result _PingHost(const juce::String& host);

    mutable juce::CriticalSection m_Lock; // guards m_Hosts (the list; an entry's fields are atomic) and m_Error
    juce::OwnedArray<Host> m_Hosts;
    juce::String m_Error;
    bool m_Started = false; // message thread only

    JUCE_DECLARE_NON_COPYABLE(NetworkModelPingTask)
};
