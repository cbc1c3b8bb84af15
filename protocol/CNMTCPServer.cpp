/*
 * Accepts TCP connections and runs one thread for each, which reads frames and hands them to a
 * single listener. Connections are accepted either by the server's own thread or, when a loop is
 * set, through OnReadable; both lead to _AddSession. Answers are sent directly as far as the
 * socket takes them, and the session thread flushes the rest. Ended sessions stay in m_Sessions
 * until Housekeeping removes them. Stopping has two steps: StopAsync signals, then FinishStop
 * stops the sessions and frees the listening socket.
 */
#include "protocol/CNMTCPServer.h"

#include "protocol/CNMFraming.h"
#include "protocol/CNMNetworkInterface.h"
#include "protocol/CNMTime.h"

namespace CNM
{

namespace Texts
{
static const char* const tcpOpen = "TCP: Open";
static const char* const tcpFailed = "TCP: Failed to open";
static const char* const tcpStop = "TCP: Stop";
static const char* const sessionCreated = "TCP: Session created - Session count ";
static const char* const sessionLost = "TCP: Session lost - Session count ";
static const char* const sessionRefused = "TCP: Session refused - Session count ";
} // namespace Texts

// --- TCPServerSession -------------------------------------------------------------------------

TCPServerSession::TCPServerSession(TCPServer* server)
    : BaseSession(kTCP), WorkingThread("CNM:TCPServerSession"), m_pServer(server)
{
}

TCPServerSession::~TCPServerSession()
{
    // Shutting down first releases a blocked read, so stopThread need not wait out its 5 seconds.
    _EndConnection();
    stopThread(5000);
    if (m_pSocket != nullptr)
        m_pSocket->close();
    m_pSocket.reset();
}

void TCPServerSession::Stop()
{
    // Shut down, not closed, while the session may still read: a closed descriptor's number can be
    // handed to the next connection before the reader has let go of it.
    _EndConnection();
    stopThread(5000);
    if (m_pSocket != nullptr)
        m_pSocket->close();
    m_pSocket.reset();
    m_Stopped = true;
}

String TCPServerSession::GetDescription()
{
    const String peer = m_pSocket != nullptr ? m_pSocket->getAddress().toString() : String("127.0.0.1");
    return "TCPSession " + peer + (isThreadRunning() ? " - running" : " - down");
}

String TCPServerSession::GetHostName()
{
    return m_pSocket != nullptr ? m_pSocket->getAddress().toString() : String();
}

// True means the frame was sent or queued, not that the peer has received it. False after a failed
// send or a full queue also ends the connection.
bool TCPServerSession::Send(BaseMsg* msg)
{
    StreamingSocket* socket = m_pSocket.get();
    if (! isThreadRunning() || socket == nullptr || msg == nullptr || ! Framing::CodeFrame(*msg))
        return false;
    const uint8_t* data = msg->GetCodedBlock().getData();
    const size_t size = (size_t) msg->GetCodedSize();

    ScopedLock l(m_SendLock);
    size_t sent = 0;
    // Once bytes are queued, a new frame must go behind them, or it would land in the middle of an
    // unfinished one. The call takes m_SendLock again on the same thread, so the lock has to be
    // recursive.
    if (! _HasPendingOutput())
    {
        const int n = socket->trySend(data, (int) size);
        if (n < 0)
        {
            _EndConnection();
            return false;
        }
        sent = (size_t) n;
        if (sent == size)
            return true;
        // The stall time starts when a rest is first queued; _FlushPendingOutput measures from
        // here.
        m_LastSendProgressMs = GetMillisecondCounter();
    }
    else if (m_PendingOutput.size() - m_PendingOffset + (size - sent) > kMaxPendingOutput)
    {
        // The peer asks and does not read the answers: the session ends rather than keep them.
        _EndConnection();
        return false;
    }
    // Queues only what the socket did not take: of 1000 bytes with 400 sent, the last 600. Behind
    // an existing queue sent is 0 and the whole frame is added.
    m_PendingOutput.insert(m_PendingOutput.end(), data + sent, data + size);
    return true;
}

bool TCPServerSession::_HasPendingOutput() const
{
    ScopedLock l(m_SendLock);
    return m_PendingOffset < m_PendingOutput.size();
}

// False tells run() to end the session: the socket failed or the peer took nothing for
// kSendStallMs. The wait happens before the lock is taken, so Send is not held up by it.
bool TCPServerSession::_FlushPendingOutput(int waitMs)
{
    StreamingSocket* socket = m_pSocket.get();
    if (socket == nullptr || socket->waitUntilReady(false, waitMs) < 0)
        return false;

    ScopedLock l(m_SendLock);
    // Read under the lock: Send stamps m_LastSendProgressMs under it too, so that stamp is not
    // later than now and the difference below does not wrap.
    const uint32_t now = GetMillisecondCounter();
    if (m_PendingOffset < m_PendingOutput.size())
    {
        const int n =
            socket->trySend(m_PendingOutput.data() + m_PendingOffset, (int) (m_PendingOutput.size() - m_PendingOffset));
        if (n < 0)
            return false;
        if (n > 0)
        {
            m_PendingOffset += (size_t) n;
            m_LastSendProgressMs = now;
        }
    }
    if (m_PendingOffset >= m_PendingOutput.size())
    {
        // The swap gives the memory back, which clear() would not; a large backlog leaves nothing
        // behind.
        std::vector<uint8_t>().swap(m_PendingOutput);
        m_PendingOffset = 0;
        return true;
    }
    return now - m_LastSendProgressMs < kSendStallMs;
}

// Leaves the descriptor open, so other threads may call it while the session thread still reads;
// that thread then finds the connection ended and closes the socket itself.
void TCPServerSession::_EndConnection()
{
    if (m_pSocket != nullptr)
        m_pSocket->shutdownConnection();
}

void TCPServerSession::run()
{
    MemoryBlock buffer(64);
    FrameBudget::Hold hold(m_pServer->m_FrameBudget);
    auto shouldStop = [this] { return threadShouldExit(); };

    while (! threadShouldExit())
    {
        setHeartbeatNow();
        setStateCode(1);
        StreamingSocket* socket = m_pSocket.get();
        if (socket == nullptr)
            break;

        // No further request is read while the answers to the last ones wait for the peer.
        if (_HasPendingOutput())
        {
            if (! _FlushPendingOutput(200))
                break;
            continue;
        }

        // The short wait lets the loop look at the exit flag and at output queued by other
        // threads. With no frame arriving, such output waits about 300 ms at most: 200 here and
        // 100 in the sleep below.
        const int ready = socket->waitUntilReady(true, 200);
        if (ready < 0)
        {
            getWakeEvent().wait(1);
            break;
        }
        if (ready == 0)
        {
            SleepMs(100);
            continue;
        }

        std::unique_ptr<BaseMsg> msg;
        const auto result = Framing::ReadFrame(*socket, buffer, shouldStop, msg, Framing::kFrameTimeoutMs, &hold);
        // The stream is not searched for a next frame: any result but kFrameOK ends the session.
        if (result != Framing::kFrameOK)
            break;
        // Stamped for complete frames only, so a peer that sends mere fragments still ages towards
        // eviction in _MakeRoomLocked.
        m_LastFrameMs = GetMillisecondCounter();
        // The listener runs on this thread and the message is freed right after, so it must not
        // keep the pointer.
        m_pServer->_DeliverMessage(this, msg.get());
        msg.reset();
        // A large frame's buffer is not kept while the connection idles.
        if (buffer.getCapacity() > 64 * 1024)
            buffer = MemoryBlock(64);
        // Reset after the message and an oversized buffer are gone, so the hold lasts as long as
        // they do.
        hold.Reset();
    }
    hold.Reset();

    setHeartbeatNow();
    setStateCode(2);
    // The peer learns at once that its connection is over, not only when the session is deleted.
    if (m_pSocket != nullptr)
        m_pSocket->close();
    // Set by _AddSession before the thread starts and cleared here, so an end is reported once.
    if (m_Counted)
    {
        m_Counted = false;
        m_pServer->_SessionEnded();
    }
    // Comes last: from here on Housekeeping may take the session out and delete it.
    m_Ended = true;
}

// --- TCPServer ----------------------------------------------------------------------------------

TCPServer::TCPServer(NetworkInterface* itf) : WorkingThread("CNM:TCPServer"), m_pInterface(itf) {}

TCPServer::~TCPServer()
{
    if (m_InLoop.exchange(false))
        m_pLoop->Remove(*this);
    if (m_pListeningSocket != nullptr)
        m_pListeningSocket->close();
    signalThreadShouldExit();
    stopThread((int32_t) kStopTimeoutMs);
    std::vector<std::unique_ptr<TCPServerSession>> sessions;
    {
        ScopedLock l(m_SessionsLock);
        sessions.swap(m_Sessions);
    }
    // Destroyed outside the lock: the destructor waits for a thread that may itself need
    // m_SessionsLock in _SessionEnded.
    sessions.clear();
    m_pListeningSocket.reset();
}

void TCPServer::_Log(const String& text) const
{
    if (m_pInterface != nullptr)
        m_pInterface->Monitor_Log(text);
}

void TCPServer::SetListener(Listener* listener)
{
    // Waits for a message being handled, so no message reaches a listener once it is detached.
    ScopedLock d(m_DeliveryLock);
    // Delivery lock first, then listener lock, the same order as in _DeliverMessage; the reverse
    // could deadlock.
    ScopedLock l(m_ListenerLock);
    m_pListener = listener;
}

int TCPServer::GetSessionCount() const
{
    ScopedLock l(m_SessionsLock);
    return (int) m_Sessions.size();
}

bool TCPServer::Open(int port)
{
    // Takes down an earlier run first. stopThread waits for the accept thread, so that FinishStop
    // can go on to the old sessions instead of returning early.
    StopAsync();
    stopThread((int32_t) kStopTimeoutMs);
    FinishStop();

    m_pListeningSocket = std::make_unique<StreamingSocket>();
    if (m_pInterface == nullptr || ! m_pListeningSocket->createListener(m_pInterface->m_Address, port))
    {
        m_pListeningSocket.reset();
        _Log(Texts::tcpFailed);
        return false;
    }
    m_Port = port;
    m_LoopEnded = false;
    // The marker is -1 while no ended session waits for removal, -2 once one has ended, and then
    // the time at which Housekeeping noticed it.
    m_SessionEndMarker = -1;
    const bool running = m_pLoop != nullptr ? m_pLoop->Add(*this) : startThread();
    if (m_pLoop != nullptr)
        m_InLoop = running;
    if (! running)
    {
        m_pListeningSocket.reset();
        _Log(Texts::tcpFailed);
        return false;
    }
    _Log(Texts::tcpOpen);
    // Only a flag: the listener is told by the next Housekeeping call, on that caller's thread.
    m_Started = true;
    return true;
}

// Does not wait for the accept thread and leaves the sessions running; FinishStop completes the
// stop.
void TCPServer::StopAsync()
{
    if (m_InLoop.exchange(false))
    {
        m_pLoop->Remove(*this);
        _Log(Texts::tcpStop);
        if (m_pListeningSocket != nullptr)
            m_pListeningSocket->close();
        // In loop mode no run() exists to set this, so it is set here.
        m_LoopEnded = true;
        return;
    }
    if (! isThreadRunning())
        return;
    _Log(Texts::tcpStop);
    if (m_pListeningSocket != nullptr)
        m_pListeningSocket->close();
    signalThreadShouldExit();
    m_StopTimeMs = GetMillisecondCounter();
}

// False means the accept thread is still ending and the call should be repeated. After
// kStopTimeoutMs it goes ahead regardless.
bool TCPServer::FinishStop()
{
    if (isThreadRunning() && GetMillisecondCounter() - m_StopTimeMs.load() < kStopTimeoutMs)
        return false;
    stopThread((int32_t) kStopTimeoutMs);
    // The listening socket also marks a stop as unfinished; once it is reset, a further call does
    // nothing here.
    if (m_pListeningSocket != nullptr)
    {
        // Stopped outside the lock: an ending session takes it to log the count.
        std::vector<std::unique_ptr<TCPServerSession>> ended;
        {
            ScopedLock l(m_SessionsLock);
            ended.swap(m_Sessions);
        }
        for (auto& s : ended)
            s->Stop();
        ended.clear();
        m_pListeningSocket.reset();
    }
    return true;
}

void TCPServer::_DeliverMessage(TCPServerSession* session, BaseMsg* msg)
{
    // Held during the listener call, so messages of different sessions are handled one at a time
    // and a slow listener delays them all.
    ScopedLock d(m_DeliveryLock);
    Listener* listener;
    {
        ScopedLock l(m_ListenerLock);
        listener = m_pListener;
    }
    // The listener cannot change while the delivery lock is held (SetListener takes it).
    if (listener != nullptr)
        listener->OnTCPServerMessage_NetworkThread(m_pInterface, session, msg);
}

// Needs m_SessionsLock held by the caller. live returns the number of running sessions, without
// one evicted here.
bool TCPServer::_MakeRoomLocked(int& live)
{
    live = 0;
    TCPServerSession* quietest = nullptr;
    const uint32_t now = GetMillisecondCounter();
    for (auto& s : m_Sessions)
    {
        // An evicted session stays in the array until its thread has ended; skipping it keeps it
        // from being counted or chosen twice.
        if (s->HasEnded() || s->IsStopped() || s->m_Evicted)
            continue;
        ++live;
        // Compares ages, not time stamps, so a counter wrap does no harm: with now 10, a stamp of
        // 4294967290 is 16 ms old and one of 5 is 5 ms old.
        if (quietest == nullptr || now - s->m_LastFrameMs.load() > now - quietest->m_LastFrameMs.load())
            quietest = s.get();
    }
    if (live < kMaxSessions)
        return true;
    // Silent peers cannot keep the cap filled: the one silent longest gives way.
    if (quietest == nullptr || now - quietest->m_LastFrameMs.load() < kEvictableAfterMs)
        return false;
    quietest->m_Evicted = true;
    // Only shuts the connection down. Waiting for the thread here could block, as it takes
    // m_SessionsLock on its way out.
    quietest->_EndConnection();
    --live;
    return true;
}

void TCPServer::_SessionEnded()
{
    // Every further end sets -2 again and so restarts the wait in Housekeeping.
    m_SessionEndMarker = -2;
    _Log(Texts::sessionLost + String::_CreateFromInteger(GetSessionCount()));
    m_ConnectionChange = true;
}

void TCPServer::run()
{
    while (! threadShouldExit() && m_pListeningSocket != nullptr)
    {
        setHeartbeatNow();
        setStateCode(1);
        StreamingSocket* listening = m_pListeningSocket.get();
        if (! listening->isListener() || ! listening->isConnected())
        {
            SleepMs(10);
            continue;
        }

        IPAddress peer;
        // The 100 ms limit is how often the exit flag is looked at while nobody connects.
        const int handle = listening->acceptConnection(100, peer);
        if (handle >= 0)
            _AddSession(handle, peer, false);
    }
    setHeartbeatNow();
    setStateCode(2);
    // Housekeeping removes no sessions from now on; they are left to FinishStop.
    m_LoopEnded = true;
}

int TCPServer::GetLoopHandle() const
{
    return m_pListeningSocket != nullptr ? m_pListeningSocket->getHandle() : -1;
}

void TCPServer::OnReadable()
{
    StreamingSocket* listening = m_pListeningSocket.get();
    if (listening == nullptr || ! listening->isListener() || ! listening->isConnected())
        return;
    IPAddress peer;
    // No waiting here, since the loop's thread calls this; a connection that is already gone gives
    // -1 and is ignored.
    const int handle = listening->acceptConnection(0, peer);
    // Once StopAsync has cleared m_InLoop, a late connection counts as stopping and _AddSession
    // drops it.
    if (handle >= 0)
        _AddSession(handle, peer, ! m_InLoop.load());
}

void TCPServer::_AddSession(int handle, const IPAddress& peer, bool stopping)
{
    // Owns the descriptor from the start, so each early return below closes it.
    auto socket = std::make_unique<StreamingSocket>(peer, m_Port, handle);
    SocketHelpers::resetSocketOptions(handle, false, false);
    // A peer that lost power is noticed by the probes; its session ends.
    SocketHelpers::enableKeepAlive(handle);

    TCPServerSession* session = nullptr;
    {
        ScopedLock l(m_SessionsLock);
        if (stopping || threadShouldExit())
            return; // the socket closes as it goes out of scope

        // A peer that reconnects in a loop must not grow threads and memory without bound.
        int live = 0;
        if (! _MakeRoomLocked(live))
        {
            _Log(Texts::sessionRefused + String::_CreateFromInteger(live));
            return;
        }
        m_Sessions.push_back(std::make_unique<TCPServerSession>(this));
        session = m_Sessions.back().get();
        // A new connection counts as just heard from, which gives it kEvictableAfterMs to send its
        // first frame.
        session->m_LastFrameMs = GetMillisecondCounter();
        _Log(Texts::sessionCreated + String::_CreateFromInteger((int) m_Sessions.size()));
    }

    // Socket and m_Counted must be set before startThread: run() ends at once without a socket and
    // reports its end only when counted.
    session->m_pSocket = std::move(socket);
    session->m_Counted = true;
    m_ConnectionChange = true;
    session->startThread();
}

void TCPServer::Housekeeping(uint32_t nowMs)
{
    if (m_Started.exchange(false))
    {
        ScopedLock l(m_ListenerLock);
        if (m_pListener != nullptr)
            m_pListener->OnTCPServerStarted();
    }
    // Several changes between two calls reach the listener as one.
    if (m_ConnectionChange.exchange(false))
    {
        ScopedLock l(m_ListenerLock);
        if (m_pListener != nullptr)
            m_pListener->OnTCPServerConnectionChange();
    }

    if (m_LoopEnded || m_SessionEndMarker.load() == -1)
        return;
    if (m_SessionEndMarker.load() == -2)
    {
        m_SessionEndMarker = (int32_t) nowMs;
        return;
    }
    // A session sets the marker before m_Ended, so the delay gives its thread time to finish.
    // Noticed at 1000, it is removed from 1501 on.
    if (nowMs - (uint32_t) m_SessionEndMarker.load() >= 501)
    {
        // Sessions whose thread has ended are removed too, not only stopped ones, so the
        // array holds live connections only.
        std::vector<std::unique_ptr<TCPServerSession>> ended;
        {
            ScopedLock l(m_SessionsLock);
            for (auto it = m_Sessions.begin(); it != m_Sessions.end();)
            {
                if ((*it)->IsStopped() || (*it)->HasEnded())
                {
                    // Moved out so that the destructors, which wait for the threads, run after the
                    // lock is released.
                    ended.push_back(std::move(*it));
                    it = m_Sessions.erase(it);
                }
                else
                {
                    ++it;
                }
            }
        }
        m_SessionEndMarker = -1;
    }
}

} // namespace CNM
