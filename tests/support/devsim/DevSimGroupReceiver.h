#pragma once

// The discovery group's one receiver for all the devices of a --count process. Each engine would otherwise
// open a receiver of its own, and every announcement sent in the namespace would be read by all of them:
// with hundreds of devices that fan-out, not the devices, is what costs. Here one socket per interface, read
// on the process's receive loop (DevSimReceiveLoop.h), hands each datagram to the engines as their own
// receivers would (the same records, the same interface, the arrival time stamped once). Announcements of
// simulated devices, of this process or another, are dropped: a simulated device never acts on another one,
// and hearing them all would make the cost grow as N² (500 devices, five processes of 100, would handle
// 200,000 announcements a second).

#include "protocol/CNMEngine.h"
#include "protocol/CNMSocketLoop.h"
#include "protocol/CNMSockets.h"

#include <memory>
#include <mutex>
#include <set>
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

    /** Joins the group on every non-loopback interface of the list and reads it on the loop, which outlives
        this; false when no interface could be joined. */
    bool Start(CNM::NetworkInterfaceList& interfaces, CNM::SocketLoop& loop);

private:
    struct Socket : CNM::SocketLoop::Client
    {
        GroupReceiver* owner = nullptr;
        CNM::IPAddress address; // the interface it is joined on
        std::unique_ptr<CNM::DatagramSocket> socket;

        int GetLoopHandle() const override { return socket->getHandle(); }
        void OnReadable() override { owner->Read(*this); }
    };

    /** On the loop's thread: everything that waits on the socket, so that a burst costs one wake-up. */
    void Read(const Socket& from);
    static bool IsSimulatedAnnouncement(const CNM::MemoryBlock& datagram);
    void Dispatch(const Socket& from, const CNM::MemoryBlock& datagram, const CNM::IPAddress& senderAddress,
                  uint32_t arrivedMs);

    const CNM::IPAddress m_Group;
    const int m_Port;
    std::mutex m_Lock; // guards m_Engines and m_Siblings, which grow while devices start
    std::vector<CNM::Engine*> m_Engines;
    std::set<CNM::InstanceID> m_Siblings;           // their instance ids
    std::vector<std::unique_ptr<Socket>> m_Sockets; // fixed once started
    CNM::SocketLoop* m_pLoop = nullptr;
    CNM::MemoryBlock m_Buffer { 64 }; // the loop's thread only
};
} // namespace devsim
