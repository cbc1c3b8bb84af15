#pragma once

// A device that stops sending for a while, as when its cable is pulled, and is heard again without a
// restart: interfaces disconnected as the restart does it, then connected again with the same up time,
// values and version. The silence starts right after a discovery record went out, so a listener measures
// it from its last record. Prints "SILENT <ms>" when it goes silent and "HEARD" when it is back.
//
// The thread exists only while a silence runs: a process of many devices keeps no idle thread per device.

#include "protocol/CNMEngine.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace devsim
{
class Silence
{
public:
    Silence(CNM::Engine& engine, CNM::NetworkInterfaceList& interfaces);
    ~Silence();

    /** Starts a silence of ms milliseconds; false while one still runs. */
    bool Start(uint32_t ms);

    /** Ends a running silence at once (the device connects again) and waits for it. */
    void Stop();

private:
    void Run(uint32_t ms);
    void WaitForDiscoverySent();

    CNM::Engine& m_Engine;
    CNM::NetworkInterfaceList& m_Interfaces;
    std::mutex m_Lock; // guards the fields below
    std::condition_variable m_Wake;
    bool m_Running = false, m_Stopping = false;
    std::thread m_Thread; // "devsim silence", while a silence runs (joined by the next Start or by Stop)
};
} // namespace devsim
