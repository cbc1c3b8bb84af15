#pragma once

#include "protocol/CNMBaseSession.h"
#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMFrameBudget.h"
#include "protocol/CNMReferenceCountedObject.h"
#include "protocol/CNMSocketLoop.h"
#include "protocol/CNMSockets.h"
#include "protocol/CNMWorkingThread.h"

#include <atomic>
#include <memory>
#include <vector>

namespace CNM
{

class BaseMsg;
class NetworkInterface;
class TCPServer;

/** One accepted connection with its reader thread "CNM:TCPServerSession": reads frames and
    hands one message per frame to the server's listener; replies go back on the connection.
    Send never waits: what the connection does not take at once is kept and written by the
    session's thread, which reads no further request meanwhile. A peer that stops reading
    its replies, or leaves a frame unfinished, ends its session. */
class TCPServerSession : public BaseSession, public WorkingThread
{
public:
    explicit TCPServerSession(TCPServer* server);
    ~TCPServerSession() override;

    void Stop() override;
    String GetDescription() override;
    String GetHostName() override;
    bool Send(BaseMsg* msg) override;

    bool IsStopped() const noexcept { return m_Stopped.load(); }
    /** True once the reader loop has ended; the thread may still be on its way out. */
    bool HasEnded() const noexcept { return m_Ended.load(); }

    /** Replies waiting for the peer to read are kept up to this many bytes (one reply of any
        size is always taken); beyond it the session ends. */
    static constexpr size_t kMaxPendingOutput = 256 * 1024;
    /** Replies that make no progress for this long end the session. */
    static constexpr uint32_t kSendStallMs = 3000;

protected:
    void run() override;

private:
    friend class TCPServer;
    bool _FlushPendingOutput(int waitMs);
    bool _HasPendingOutput() const;
    void _EndConnection();

    TCPServer* m_pServer;
    bool m_Counted = false;
    std::unique_ptr<StreamingSocket> m_pSocket;
    std::atomic<bool> m_Stopped { false };
    std::atomic<bool> m_Ended { false };
    std::atomic<bool> m_Evicted { false };
    std::atomic<uint32_t> m_LastFrameMs { 0 }; // accept time until the first frame
    mutable CriticalSection m_SendLock;
    std::vector<uint8_t> m_PendingOutput; // guarded by m_SendLock
    size_t m_PendingOffset = 0;           // guarded by m_SendLock
    uint32_t m_LastSendProgressMs = 0;    // guarded by m_SendLock
};

/** The TCP server of one interface: the listening socket and its accept thread
    "CNM:TCPServer", owning its sessions. Stopped in two phases: StopAsync(), then
    FinishStop() until it returns true. The engine timer runs Housekeeping() every tick.
    Messages of all sessions are handled one at a time under the delivery lock; the timer's
    listener calls take only the listener lock, so a slow handler never holds up the timer. Given a socket
    loop, it accepts on the loop's thread instead of a thread of its own. */
class TCPServer : public ReferenceCountedObject, public WorkingThread, public SocketLoop::Client
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnTCPServerStarted() = 0;
        virtual void OnTCPServerConnectionChange() = 0;
        virtual void OnTCPServerMessage_NetworkThread(NetworkInterface* itf, TCPServerSession* session,
                                                      BaseMsg* msg) = 0;
    };

    explicit TCPServer(NetworkInterface* itf);
    ~TCPServer() override;

    /** Stops what ran before and listens on the interface address and port. */
    bool Open(int port);
    void StopAsync();
    bool FinishStop();

    /** Reports start and connection changes to the listener and removes ended sessions. */
    void Housekeeping(uint32_t nowMs);

    void SetListener(Listener* listener);
    /** Before Open: the loop that accepts connections instead of a thread of its own. */
    void SetLoop(SocketLoop* loop) { m_pLoop = loop; }
    int GetPort() const noexcept { return m_Port; }
    int GetSessionCount() const;
    NetworkInterface* GetInterface() const noexcept { return m_pInterface; }
    const CriticalSection& GetListenerLock() const noexcept { return m_ListenerLock; }
    /** The bytes the sessions hold for incoming frames right now. */
    int64_t GetFrameBytesHeld() const noexcept { return m_FrameBudget.GetInUse(); }

    /** Connections beyond this many live sessions are refused, unless a session has sent
        nothing for kEvictableAfterMs: the one silent longest then makes room. */
    static constexpr int kMaxSessions = 32;
    static constexpr uint32_t kEvictableAfterMs = 10000;
    static constexpr uint32_t kStopTimeoutMs = 8000;
    /** All sessions together hold at most this many bytes of incoming frames: two of the
        largest frames. */
    static constexpr int64_t kFrameBudgetBytes = 2 * (8 + 0x3FFFFF);

    // SocketLoop::Client
    int GetLoopHandle() const override;
    void OnReadable() override;

protected:
    void run() override;

private:
    friend class TCPServerSession;
    /** A connection that was accepted: its session, unless the server stops or holds its maximum. */
    void _AddSession(int handle, const IPAddress& peer, bool stopping);
    void _Log(const String& text) const;
    void _DeliverMessage(TCPServerSession* session, BaseMsg* msg);
    void _SessionEnded();
    /** With m_SessionsLock held: whether a session may be added, making room when it can. */
    bool _MakeRoomLocked(int& live);

    NetworkInterface* m_pInterface;
    CriticalSection m_DeliveryLock; // held while the listener handles a message
    CriticalSection m_ListenerLock;
    Listener* m_pListener = nullptr; // guarded by m_ListenerLock; changed under both locks
    int m_Port = 0;
    std::unique_ptr<StreamingSocket> m_pListeningSocket;
    mutable CriticalSection m_SessionsLock;
    std::vector<std::unique_ptr<TCPServerSession>> m_Sessions; // guarded by m_SessionsLock
    std::atomic<int32_t> m_SessionEndMarker { -1 };
    std::atomic<bool> m_LoopEnded { false };
    SocketLoop* m_pLoop = nullptr;
    std::atomic<bool> m_InLoop { false };
    std::atomic<uint32_t> m_StopTimeMs { 0 };
    std::atomic<bool> m_Started { false };
    std::atomic<bool> m_ConnectionChange { false };
    FrameBudget m_FrameBudget { kFrameBudgetBytes };
};

} // namespace CNM
