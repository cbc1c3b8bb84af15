#pragma once

#include "protocol/CNMIPAddress.h"
#include "protocol/CNMInstanceID.h"
#include "protocol/CNMMemoryBlock.h"
#include "protocol/CNMReferenceCountedObject.h"
#include "protocol/CNMSocketLoop.h"
#include "protocol/CNMSockets.h"
#include "protocol/CNMWorkingThread.h"

#include <atomic>
#include <memory>

namespace CNM
{

class BaseMsg;
class NetworkInterface;

/** A thread "CNM:MCReceiver" that reads datagrams on one UDP socket of one interface, splits
    them into records and hands every decoded message to its listener (the interface's port).
    Each interface has two: one joined to the discovery group, one on the unicast port.
    Stopped in two phases: RequestStop(), then FinishStop() until it returns true. Given a socket loop, it
    starts no thread and reads on the loop's. */
class MulticastReceiver : public ReferenceCountedObject, public WorkingThread, public SocketLoop::Client
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnMulticastReceived_NetworkThread(NetworkInterface* itf, BaseMsg* msg,
                                                       const IPAddress& senderAddress, const InstanceID& sender,
                                                       uint32_t sequence) = 0;
    };

    MulticastReceiver();
    ~MulticastReceiver() override;

    /** Joins the group on the interface's address and listens on the group port. */
    bool StartListeningMultiCast(NetworkInterface* itf, const IPAddress& group, int port, const InstanceID& own);

    /** Listens on the interface's own address and the given unicast port. */
    bool StartListeningUnicast(NetworkInterface* itf, int port, const InstanceID& own);

    void RequestStop();
    bool FinishStop();

    void SetListener(Listener* listener) { m_pListener = listener; }
    /** Before listening: the loop that reads the socket instead of a thread of its own. */
    void SetLoop(SocketLoop* loop) { m_pLoop = loop; }

    // SocketLoop::Client
    int GetLoopHandle() const override;
    void OnReadable() override;
    int GetPort() const noexcept { return m_Port; }

    static constexpr uint32_t kStopTimeoutMs = 4000;
    /** How long one wait for a datagram lasts before the thread pauses 100 ms. */
    static constexpr int kWaitMs = 200;

protected:
    void run() override;

private:
    bool _Open(NetworkInterface* itf, int port, const InstanceID& own, const IPAddress* group);
    void _Log(const String& text) const;
    void _LeaveLoop();
    /** Splits the n bytes in the buffer into records and hands them to the listener. */
    void _Dispatch(int n, const IPAddress& senderAddress);

    std::atomic<Listener*> m_pListener { nullptr };
    std::unique_ptr<DatagramSocket> m_pSocket;
    NetworkInterface* m_pInterface = nullptr;
    IPAddress m_Group;
    int m_Port = 0;
    InstanceID m_OwnID;
    MemoryBlock m_Buffer;
    uint32_t m_ArrivedMs = 0; // the current datagram's arrival; receive thread only
    std::atomic<bool> m_Stop { false };
    SocketLoop* m_pLoop = nullptr;
    std::atomic<bool> m_InLoop { false };
    std::atomic<uint32_t> m_StopTimeMs { 0 };
};

} // namespace CNM
