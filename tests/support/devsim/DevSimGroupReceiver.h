#pragma once

// The discovery group's one receiver for all the devices of a --count process. Each engine would otherwise
// open a receiver thread of its own, and every announcement sent in the namespace would wake all of them:
// with hundreds of devices that fan-out, not the devices, is what costs. Here one thread reads the group on
// every interface and hands each datagram to the engines as their own receivers would (the same records,
// the same interface, the arrival time stamped once). Announcements of simulated devices, of this process
// or another, are dropped: a simulated device never acts on another one, and hearing them all would make the
// cost grow as N² (500 devices, five processes of 100, would handle 200,000 announcements a second).

#include "protocol/CNMEngine.h"
#include "protocol/CNMSockets.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace devsim
{
class GroupReceiver
{
public:
    /** The model name every simulated device announces. */
    static constexpr const char* kModelName = "DevSim";

    GroupReceiver(const CNM::IPAddress& group, int port);
    ~GroupReceiver();

    GroupReceiver(const GroupReceiver&) = delete;
    GroupReceiver& operator=(const GroupReceiver&) = delete;

    /** An engine to feed, told not to listen to the group itself; before it connects. It outlives this. */
    void Add(CNM::Engine& engine);

    /** Joins the group on every non-loopback interface of the list and starts the thread "devsim group";
        false when no interface could be joined. */
    bool Start(CNM::NetworkInterfaceList& interfaces);

private:
    struct Socket
    {
        CNM::IPAddress address; // the interface it is joined on
        std::unique_ptr<CNM::DatagramSocket> socket;
    };

    void Run();
    static bool IsSimulatedAnnouncement(const CNM::MemoryBlock& datagram);
    void Dispatch(const Socket& from, const CNM::MemoryBlock& datagram, const CNM::IPAddress& senderAddress,
                  uint32_t arrivedMs);

    const CNM::IPAddress m_Group;
    const int m_Port;
    std::mutex m_Lock; // guards m_Engines and m_Siblings, which grow while devices start
    std::vector<CNM::Engine*> m_Engines;
    std::set<CNM::InstanceID> m_Siblings; // their instance ids
    std::vector<Socket> m_Sockets;        // fixed once started
    int m_WakeFd = -1;                    // an eventfd that ends the thread's wait
    std::atomic<bool> m_Stop { false };
    std::thread m_Thread;
};
} // namespace devsim
