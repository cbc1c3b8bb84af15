#pragma once

// The one engine timer of a devsim process ("devsim timer"): it ticks every engine every 100 ms, as each
// engine's own timer thread would, in up to ten slices spread over the period so that the devices' announcements
// do not all leave at once. The engines are told to start no timer of their own; they outlive its Stop.

#include "protocol/CNMEngine.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace devsim
{
class EngineTimer
{
public:
    static constexpr int kPeriodMs = 100, kSlices = 10;

    EngineTimer() = default;
    ~EngineTimer();

    EngineTimer(const EngineTimer&) = delete;
    EngineTimer& operator=(const EngineTimer&) = delete;

    /** An engine to tick, made to start no timer thread; before it connects. */
    void Add(CNM::Engine& engine);
    void Start();
    /** Ends the ticks; none runs once it returns. */
    void Stop();

private:
    void Run();

    std::mutex m_Lock; // guards m_Engines and m_Stopping
    std::condition_variable m_Wake;
    std::vector<CNM::Engine*> m_Engines;
    bool m_Stopping = false;
    std::thread m_Thread;
};
} // namespace devsim
