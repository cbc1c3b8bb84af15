#include "tests/support/devsim/DevSimEngineTimer.h"

#include "protocol/CNMTime.h"

#include <algorithm>
#include <chrono>
#include <pthread.h>

namespace devsim
{
EngineTimer::~EngineTimer()
{
    Stop();
}

void EngineTimer::Add(CNM::Engine& engine)
{
    engine.SetTickedByOwner(true);
    std::lock_guard<std::mutex> l(m_Lock);
    m_Engines.push_back(&engine);
}

void EngineTimer::Start()
{
    m_Thread = std::thread([this] { Run(); });
}

void EngineTimer::Stop()
{
    {
        std::lock_guard<std::mutex> l(m_Lock);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

void EngineTimer::Run()
{
    pthread_setname_np(pthread_self(), "devsim timer");
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    std::vector<CNM::Engine*> engines;
    for (size_t n = 0;; ++n)
    {
        {
            std::unique_lock<std::mutex> lock(m_Lock);
            if (m_Wake.wait_until(lock, next, [this] { return m_Stopping; }))
                return;
            engines = m_Engines;
        }
        // Engine i in slice i mod the slice count: each is ticked once a period. No more slices than engines,
        // so that one device costs one wake-up a period. The lock is not held, so an engine's callbacks may
        // take their time; the list only grows, and Stop comes before any engine goes.
        const size_t slices = std::max<size_t>(1, std::min<size_t>(kSlices, engines.size()));
        n %= slices;
        for (size_t i = n; i < engines.size(); i += slices)
            engines[i]->Tick(CNM::GetMillisecondCounter());
        next += std::chrono::microseconds(kPeriodMs * 1000 / (int) slices);
        // After a stall (a debugger, a loaded machine) the ticks go on from now rather than catching up.
        if (next < Clock::now())
            next = Clock::now();
    }
}
} // namespace devsim
