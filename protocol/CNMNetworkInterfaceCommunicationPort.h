#pragma once

#include "protocol/CNMMulticastReceiver.h"
#include "protocol/CNMReferenceCountedObject.h"
#include "protocol/CNMTCPServer.h"
#include "protocol/CNMUDPSender.h"

#include <atomic>
#include <cstdint>

namespace CNM
{

class IncomingMessageListener;
class NetworkInterfaceCommunicationPortCollection;

/** Everything the engine runs on one interface: the TCP server, the UDP sender and the
    multicast and unicast receivers, with traffic counters. Received messages go to the
    engine on the receiving thread; a stopped port ignores everything. */
class NetworkInterfaceCommunicationPort : public ReferenceCountedObject,
                                          public MulticastReceiver::Listener,
                                          public TCPServer::Listener
{
public:
    using Ptr = ReferenceCountedObjectPointer<NetworkInterfaceCommunicationPort>;

    static constexpr int kFirstTCPPort = 10210;

    NetworkInterfaceCommunicationPort(IncomingMessageListener* engine, NetworkInterface* itf, UDPSender* sender,
                                      TCPServer* server, MulticastReceiver* multicastReceiver,
                                      MulticastReceiver* unicastReceiver,
                                      NetworkInterfaceCommunicationPortCollection* collection);
    ~NetworkInterfaceCommunicationPort() override;

    /** Opens everything on one interface: a TCP server on the first free port from firstTcpPort
        (steps of 2, at most 100 tries), the sender on the group, the group receiver, and the
        unicast receiver on the TCP port + 1. Null when the sender cannot be opened; otherwise
        the port, added to the collection, with connected telling whether both receivers run. Without
        listenToGroup the group receiver is not started: the owner hands the group's records to
        OnMulticastReceived_NetworkThread itself. With a loop, the server and the receivers run on the loop's
        thread rather than threads of their own. */
    static Ptr Open(IncomingMessageListener* engine, NetworkInterface* itf, const IPAddress& group, int groupPort,
                    const InstanceID& own, NetworkInterfaceCommunicationPortCollection* collection, bool& connected,
                    int firstTcpPort = kFirstTCPPort, bool listenToGroup = true, SocketLoop* loop = nullptr);

    /** First phase of a stop: stop requests to the server and both receivers. */
    void RequestStop();
    /** Second phase: true once all three have finished; then the port is marked stopped. */
    bool TryFinishStop();

    bool IsStopped() const noexcept { return m_Stopped.load(); }
    NetworkInterface* GetInterface() const noexcept { return m_pInterface; }
    int GetTCPPort() const;
    int GetUnicastPort() const;

    /** Once a second: switch the arrival histogram bank. */
    void UpdateStatistics(uint32_t nowMs);

    // MulticastReceiver::Listener
    void OnMulticastReceived_NetworkThread(NetworkInterface* itf, BaseMsg* msg, const IPAddress& senderAddress,
                                           const InstanceID& sender, uint32_t sequence) override;
    // TCPServer::Listener
    void OnTCPServerStarted() override;
    void OnTCPServerConnectionChange() override;
    void OnTCPServerMessage_NetworkThread(NetworkInterface* itf, TCPServerSession* session, BaseMsg* msg) override;

    IncomingMessageListener* m_pEngine;
    NetworkInterface* m_pInterface;
    ReferenceCountedObjectPointer<UDPSender> m_pSender;
    ReferenceCountedObjectPointer<TCPServer> m_pServer;
    ReferenceCountedObjectPointer<MulticastReceiver> m_pMulticastReceiver;
    ReferenceCountedObjectPointer<MulticastReceiver> m_pUnicastReceiver;
    NetworkInterfaceCommunicationPortCollection* m_pCollection;

    std::atomic<bool> m_Stopped { false };
    std::atomic<uint64_t> m_ReceivedCount { 0 };
    std::atomic<uint64_t> m_SentCount { 0 };
    // Written by both receive threads and cleared by the timer thread: atomic cells, relaxed, as only the
    // counts matter.
    std::atomic<uint32_t> m_Histogram[2000] {};
    std::atomic<bool> m_CurrentBank { false };
    std::atomic<uint32_t> m_BankStartMs { 0 };

private:
    void _CountArrival(BaseMsg* msg);
    void _DetachAndMarkStopped();
};

} // namespace CNM
