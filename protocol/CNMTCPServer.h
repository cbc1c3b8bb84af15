#pragma once

#include "protocol/CNMBaseSession.h"
#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMReferenceCountedObject.h"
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
    hands one message per frame to the server's listener; replies go back on the connection. */
class TCPServerSession : public BaseSession, public WorkingThread
{
public:
    explicit TCPServerSession (TCPServer* server);
    ~TCPServerSession() override;

    void Stop() override;
    String GetDescription() override;
    String GetHostName() override;
    bool Send (BaseMsg* msg) override;

    bool IsStopped() const noexcept      { return m_Stopped.load(); }
    /** True once the reader loop has ended; the thread may still be on its way out. */
    bool HasEnded() const noexcept       { return m_Ended.load(); }

protected:
    void run() override;

private:
    friend class TCPServer;
    TCPServer* m_pServer;
    bool m_Counted = false;
    std::unique_ptr<StreamingSocket> m_pSocket;
    std::atomic<bool> m_Stopped { false };
    std::atomic<bool> m_Ended { false };
};

/** The TCP server of one interface: the listening socket and its accept thread
    "CNM:TCPServer", owning its sessions. Stopped in two phases: StopAsync(), then
    FinishStop() until it returns true. The engine timer runs Housekeeping() every tick. */
class TCPServer : public ReferenceCountedObject, public WorkingThread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnTCPServerStarted() = 0;
        virtual void OnTCPServerConnectionChange() = 0;
        virtual void OnTCPServerMessage_NetworkThread (NetworkInterface* itf, TCPServerSession* session, BaseMsg* msg) = 0;
    };

    explicit TCPServer (NetworkInterface* itf);
    ~TCPServer() override;

    /** Stops what ran before and listens on the interface address and port. */
    bool Open (int port);
    void StopAsync();
    bool FinishStop();

    /** Reports start and connection changes to the listener and removes ended sessions. */
    void Housekeeping (uint32_t nowMs);

    void SetListener (Listener* listener);
    int GetPort() const noexcept              { return m_Port; }
    int GetSessionCount() const;
    NetworkInterface* GetInterface() const noexcept { return m_pInterface; }
    const CriticalSection& GetListenerLock() const noexcept { return m_ListenerLock; }

    /** Connections beyond this many live sessions are refused. */
    static constexpr int kMaxSessions = 32;
    static constexpr uint32_t kStopTimeoutMs = 8000;

protected:
    void run() override;

private:
    friend class TCPServerSession;
    void _Log (const String& text) const;
    void _DeliverMessage (TCPServerSession* session, BaseMsg* msg);
    void _SessionEnded();

    NetworkInterface* m_pInterface;
    CriticalSection m_ListenerLock;
    Listener* m_pListener = nullptr;                            // guarded by m_ListenerLock
    int m_Port = 0;
    std::unique_ptr<StreamingSocket> m_pListeningSocket;
    mutable CriticalSection m_SessionsLock;
    std::vector<std::unique_ptr<TCPServerSession>> m_Sessions;  // guarded by m_SessionsLock
    std::atomic<int32_t> m_SessionEndMarker { -1 };
    std::atomic<bool> m_LoopEnded { false };
    std::atomic<uint32_t> m_StopTimeMs { 0 };
    std::atomic<bool> m_Started { false };
    std::atomic<bool> m_ConnectionChange { false };
};

} // namespace CNM
