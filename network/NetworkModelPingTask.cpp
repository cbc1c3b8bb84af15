/*
 * Pings hosts one after the other on a background thread that starts with the first request and
 * sleeps while nothing is pending. Ping only marks a host and wakes the thread; run works through
 * the marked hosts, stores each result and announces it with a change message. m_Lock guards the
 * host list and the error text, while the thread uses a host's result and pending flag without it.
 */
#include "network/NetworkModelPingTask.h"

#include "platform/IcmpEcho.h"

NetworkModelPingTask::NetworkModelPingTask() : juce::Thread("NetworkModelPingTask") {}

NetworkModelPingTask::~NetworkModelPingTask()
{
    signalThreadShouldExit();
    notify();
    // Waits without a timeout, so destruction can last as long as the current step of a ping.
    stopThread(-1);
}

void NetworkModelPingTask::Ping(const juce::String& host)
{
    {
        const juce::ScopedLock sl(m_Lock);
        Host* entry = nullptr;
        for (auto* h : m_Hosts)
            if (h->host == host)
                entry = h;
        if (entry != nullptr)
            entry->pending = 1;
        else
            m_Hosts.add(new Host(host));
    }
    if (! m_Started)
    {
        m_Started = true;
        startThread();
    }
    else
    {
        // The event stays set until it is waited on, so a Ping just before run goes to sleep is
        // not missed.
        notify();
    }
}

std::vector<NetworkModelPingTask::HostResult> NetworkModelPingTask::GetHosts() const
{
    const juce::ScopedLock sl(m_Lock);
    std::vector<HostResult> hosts;
    for (auto* h : m_Hosts)
        hosts.push_back({ h->host, h->result.load(), h->pending.load() != 0 });
    return hosts;
}

juce::String NetworkModelPingTask::GetError() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Error;
}

void NetworkModelPingTask::run()
{
    while (! threadShouldExit())
    {
        // Passes repeat until one finds nothing pending, since a host already passed may have been
        // requested again meanwhile.
        for (bool pinged = true; pinged && ! threadShouldExit();)
        {
            pinged = false;
            for (int i = 0; ! threadShouldExit(); ++i)
            {
                Host* entry = nullptr;
                {
                    const juce::ScopedLock sl(m_Lock);
                    if (i >= m_Hosts.size())
                        break;
                    // The ping itself runs without the lock, so callers of GetHosts don't wait for
                    // the network.
                    entry = m_Hosts[i]; // entries live as long as the task
                }
                if (entry->pending.load() != 1)
                    continue;
                pinged = true;
                entry->result = Result_Pinging;
                entry->result = _PingHost(entry->host);
                // A Ping of this host while it was being pinged is answered by this result.
                entry->pending = 0;
                sendChangeMessage();
            }
        }
        wait(-1);
    }
}

NetworkModelPingTask::Result NetworkModelPingTask::_PingHost(const juce::String& host)
{
    uint32_t address = 0;
    if (! platform::IcmpEchoSocket::Resolve(host.toStdString(), address))
        return Result_NoAnswer;

    platform::IcmpEchoSocket socket;
    {
        const juce::ScopedLock sl(m_Lock);
        // An open socket clears the error of an earlier ping.
        m_Error = socket.IsOpen() ? juce::String() : juce::String(socket.GetError());
    }
    if (! socket.IsOpen())
        return Result_CannotPing;

    // Both requests must be answered: a reply to sequence 0 and none to 1 gives Result_NoAnswer.
    for (uint16_t sequence = 0; sequence < 2; ++sequence)
    {
        // Slept in steps rather than waited on the event: a Ping meanwhile must not cut the pause.
        for (int slept = 0; sequence > 0 && slept < PauseBetweenRequestsMs && ! threadShouldExit(); slept += 50)
            juce::Thread::sleep(50);
        if (threadShouldExit() || ! socket.SendRequest(address, sequence))
            return Result_NoAnswer;
        if (socket.WaitForReply(address, sequence, ReplyTimeoutMs) != platform::IcmpEchoSocket::kReplied)
            return Result_NoAnswer;
    }
    return Result_Answered;
}
