#pragma once

// The simulated device's restart: on a reset request it goes silent (disconnects every interface), comes back
// after a set time with its up time starting again from 0 and, when told, with a new address, as a device does
// after a reset. It answers the up-time query (0x800010B) with the milliseconds since it last started.
// Prints "RESET" when it goes silent and "BACK" when it is heard again.

#include "protocol/CNMEngine.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct DevSimResetOptions
{
    uint32_t backAfterMs = 12000; // a device's reboot outlasts a tool's 9 s before it counts the device lost
    bool neverBack = false;
    std::string newAddressInterface; // with newAddress: the interface whose address changes
    std::string newAddress;          // IPv4/prefix, e.g. 10.77.1.50/24
};

extern const char* const kDevSimResetUsage;

/** 1 when the option is one of the reset options and was read, 0 when it is not one, -1 when its value is bad. */
int ParseResetOption(const std::string& arg, const std::string& value, DevSimResetOptions& options);

/** Connects the engine again on the interfaces as they are now, retrying for up to 10 s, as a device does once
    it is back; false when it never could. */
bool ReconnectDevSimEngine(CNM::Engine& engine, CNM::NetworkInterfaceList& interfaces);

class DevSimReset
{
public:
    DevSimReset(CNM::Engine& engine, CNM::NetworkInterfaceList& interfaces, DevSimResetOptions options);
    ~DevSimReset();

    /** From the engine's reset hook, on an engine thread: the restart happens on the simulator's own thread. */
    void OnResetRequest();

    /** Called on the restart thread while the device is silent, before it connects again; set it before the
        first reset request. */
    void SetBeforeReconnect(std::function<void()> hook) { m_BeforeReconnect = std::move(hook); }

private:
    void Run();
    bool ChangeAddress();

    CNM::Engine& m_Engine;
    CNM::NetworkInterfaceList& m_Interfaces;
    const DevSimResetOptions m_Options;
    std::function<void()> m_BeforeReconnect;

    std::mutex m_Lock; // guards the fields below
    std::condition_variable m_Wake;
    bool m_Requested = false, m_Stopping = false;

    std::thread m_Thread; // "devsim reset": from the first request, restarts on each, until m_Stopping
};
