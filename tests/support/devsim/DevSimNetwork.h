#pragma once

// The simulated device's network settings, as a device keeps them: a tool writes new settings (the
// general-purpose string 0x8000002, "1" for DHCP or "0" for a fixed address, then address, mask and gateway,
// joined by ","); they take effect when the device restarts, and the device reports the settings it runs
// with from then on. A fixed address replaces the address of the device's interface; DHCP gives back the
// address the device started with (the test network has no DHCP server: that address stands for the lease).
//
// Only with --network-settings apply, which a test gives to a devsim it runs in a network namespace of its
// own: the addresses change there and nowhere else. All devices of one process share that interface.
// Prints "NETWORK SETTINGS <text>" when settings arrive and "NETWORK APPLIED <text>" once they run.

#include "protocol/CNMString.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace devsim
{
class Network
{
public:
    static constexpr uint32_t GPSID_NetworkSettings = 0x8000002;

    /** The interface the device is heard on now: its name, address and mask. */
    struct Interface
    {
        std::string name, address, mask;
    };

    /** 1 when the option is --network-settings and was read, 0 when it is another, -1 when its value is bad. */
    static int ParseOption(const std::string& arg, const std::string& value, bool& apply);
    static const char* Usage();

    explicit Network(std::function<Interface()> current);

    /** Notes the interface and address the device starts with; call once it is connected. */
    void Remember();
    /** A written string; true when it was the network settings (kept for the restart). */
    bool OnGeneralPurposeString(uint32_t id, const std::string& text);
    /** The network-settings answer; false for any other id. */
    bool Answer(uint32_t id, CNM::String& text);
    /** From the restart, while the device is silent: the written settings take effect. */
    void ApplyOnRestart();

    /** Splits "D,IP,MASK,GW"; false unless D is 0 or 1 and the three are dotted IPv4 addresses. */
    static bool Parse(const std::string& text, bool& dhcp, std::string& ip, std::string& mask, std::string& gateway);
    /** The prefix length of a contiguous mask; -1 for any other. */
    static int PrefixLength(const std::string& mask);

private:
    const std::function<Interface()> m_Current;

    std::mutex m_Lock; // guards the fields below
    bool m_Started = false;
    std::string m_Interface, m_StartAddress, m_StartMask; // as the device started: the "lease"
    bool m_DHCP = false;
    std::string m_Gateway = "0.0.0.0";
    bool m_Pending = false;
    std::string m_PendingText;
};
} // namespace devsim
