/*
 * Takes the engine off the network for a set time on a short-lived thread, then connects it again.
 * Start launches Run, which waits for a send, disconnects, sleeps until the time is up or a stop
 * comes, and reconnects before it clears m_Running. Stop is final: m_Stopping stays set, so later
 * calls of Start return false.
 */
#include "tests/support/devsim/DevSimSilence.h"

#include "tests/support/devsim/DevSimReset.h"

#include "protocol/CNMNetworkInterfaceCommunicationPort.h"
#include "protocol/CNMTime.h"

#include <chrono>
#include <cstdio>
#include <pthread.h>

namespace devsim
{
Silence::Silence(CNM::Engine& engine, CNM::NetworkInterfaceList& interfaces)
    : m_Engine(engine), m_Interfaces(interfaces)
{
}

Silence::~Silence()
{
    Stop();
}

bool Silence::Start(uint32_t ms)
{
    std::lock_guard<std::mutex> l(m_Lock);
    if (m_Running || m_Stopping)
        return false;
    // Run clears m_Running as its last step under this lock, so the thread joined here no longer
    // needs it.
    if (m_Thread.joinable())
        m_Thread.join(); // the last silence is over: its thread only returns
    m_Running = true;
    m_Thread = std::thread([this, ms] { Run(ms); });
    return true;
}

void Silence::Stop()
{
    {
        std::lock_guard<std::mutex> l(m_Lock);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

namespace
{
uint64_t SentCount(CNM::Engine& engine)
{
    uint64_t sent = 0;
    for (int i = 0;; ++i)
    {
        auto port = engine.GetPorts().GetPort(i);
        if (port == nullptr)
            break;
        sent += port->m_SentCount.load();
    }
    return sent;
}
} // namespace

void Silence::WaitForDiscoverySent()
{
    // A fresh announcement goes out on the engine's next tick; the silence starts once it went.
    const uint64_t before = SentCount(m_Engine);
    m_Engine.SetDiscoveryUpdateFlag();
    // Gives up after 200 x 5 ms, 1 s, so an engine that sends nothing still goes silent.
    for (int i = 0; i < 200 && SentCount(m_Engine) == before; ++i)
        CNM::SleepMs(5);
}

void Silence::Run(uint32_t ms)
{
    pthread_setname_np(pthread_self(), "devsim silence");
    WaitForDiscoverySent();
    m_Engine.Disconnect();
    std::printf("SILENT %u\n", ms);
    std::fflush(stdout);
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // The condition is tested first, so a stop that came during the discovery wait ends the
        // silence at once.
        m_Wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Stopping; });
    }
    const bool connected = ReconnectDevSimEngine(m_Engine, m_Interfaces);
    std::printf(connected ? "HEARD\n" : "HEARD FAILED\n");
    std::fflush(stdout);
    std::lock_guard<std::mutex> l(m_Lock);
    m_Running = false;
}
} // namespace devsim
