/*
 * Wraps the platform's socket calls in a datagram and a streaming socket that report failure
 * through return values. Methods load the shared handle into a local and work on that, while
 * closing swaps in -1 so that a descriptor is handed to one closer only. The two kinds close
 * differently: the datagram socket wakes its receiver and then waits for the read lock, the
 * streaming socket takes no lock. Interrupted calls are repeated, and the timed stream loops
 * measure all their waits from one start time.
 */
#include "protocol/CNMSockets.h"

#include "platform/Sockets.h"
#include "protocol/CNMTime.h"

#include <algorithm>

namespace CNM
{

namespace
{
/** What is left of timeoutMs since start, never below 0. */
int TimeLeft(uint32_t start, int timeoutMs)
{
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32 ms,
    // which leaves 468 of 500. timeoutMs must not be negative, as the cast would turn it into a
    // huge limit; the streaming read and write raise it to 0 first.
    const uint32_t elapsed = GetMillisecondCounter() - start;
    return elapsed >= (uint32_t) timeoutMs ? 0 : timeoutMs - (int) elapsed;
}
} // namespace

bool SocketHelpers::resetSocketOptions(int handle, bool isDatagram, bool allowBroadcast)
{
    return platform::SetStandardSocketOptions(handle, isDatagram, allowBroadcast);
}

// The lock is held for one receive at a time, not for the whole loop. With blockUntilAll, an end
// after 4 of 10 bytes returns 4 and an end before the first byte returns -1, so a caller that
// needs all bytes must compare the count. Without it the first successful receive returns, and a
// receive that brings nothing gives 0.
int SocketHelpers::readSocket(int handle, void* buffer, int maxBytes, bool blockUntilAll,
                              const CriticalSection& readLock, IPAddress* senderAddress, int* senderPort)
{
    int done = 0;
    while (done < maxBytes)
    {
        int n;
        {
            ScopedLock l(readLock);
            if (senderAddress != nullptr && senderPort != nullptr)
            {
                uint32_t from = 0;
                n = platform::ReceiveFrom(handle, (char*) buffer + done, maxBytes - done, from, *senderPort);
                if (n > 0)
                    *senderAddress = IPAddress::fromNetworkOrder(from);
            }
            else
            {
                n = platform::Receive(handle, (char*) buffer + done, maxBytes - done, false);
            }
        }
        if (n == platform::kSocketInterrupted)
            continue;
        if (n <= 0)
            return done != 0 ? done : (blockUntilAll ? -1 : 0);
        done += n;
        if (! blockUntilAll)
            return done;
    }
    return done;
}

int SocketHelpers::readSocketWithin(int handle, void* buffer, int maxBytes, bool blockUntilAll,
                                    const CriticalSection& readLock, int timeoutMs)
{
    const uint32_t start = GetMillisecondCounter();
    int done = 0;
    while (done < maxBytes)
    {
        // Taken anew on each pass, so data that trickles in cannot stretch the limit. At 0 the
        // poll still runs once, which lets a timeout of 0 collect what has already arrived.
        const int left = TimeLeft(start, timeoutMs);
        const int ready = platform::PollReadable(handle, left);
        if (ready == platform::kSocketInterrupted)
            continue;
        if (ready <= 0)
            break;
        int n;
        {
            ScopedLock l(readLock);
            n = platform::Receive(handle, (char*) buffer + done, maxBytes - done, true);
        }
        // Readiness was seen before the lock was taken, so another reader may have emptied the
        // socket since. That is no error: the wait goes on while time is left.
        if (n == platform::kSocketInterrupted || n == platform::kSocketWouldBlock)
        {
            if (left == 0)
                break;
            continue;
        }
        if (n <= 0)
            break;
        done += n;
        if (! blockUntilAll)
            break;
    }
    // Running out of time looks the same as a closed peer: the bytes so far, or with none -1 for
    // blockUntilAll and 0 otherwise.
    return done != 0 ? done : (blockUntilAll ? -1 : 0);
}

int SocketHelpers::waitForWritable(int handle, int timeoutMs)
{
    return platform::WaitForWritable(handle, timeoutMs);
}

// Keep-alive probes let an idle connection notice a peer that vanished without closing.
bool SocketHelpers::enableKeepAlive(int handle)
{
    return handle >= 0
           && platform::EnableTCPKeepAlive(handle, kKeepAliveIdleSeconds, kKeepAliveIntervalSeconds, kKeepAliveProbes);
}

int SocketHelpers::waitForReadable(int handle, int timeoutMs)
{
    return platform::WaitForReadable(handle, timeoutMs);
}

// --- DatagramSocket ---------------------------------------------------------------------------

DatagramSocket::DatagramSocket(bool allowBroadcast)
{
    const int handle = platform::CreateSocket(true);
    if (handle < 0)
        return;
    m_Handle = handle;
    SocketHelpers::resetSocketOptions(handle, true, allowBroadcast);
    // Port reuse has to be set before bindToPort, since it affects the bind itself.
    setEnablePortReuse(true);
}

DatagramSocket::~DatagramSocket()
{
    shutdown();
}

bool DatagramSocket::setEnablePortReuse(bool enable)
{
    return platform::SetPortReuse(m_Handle.load(), enable);
}

bool DatagramSocket::bindToPort(int port, const IPAddress& localAddress)
{
    const int handle = m_Handle.load();
    if (handle < 0)
        return false;
    // The port is taken from the bind rather than from the argument, because asking for port 0
    // lets the system choose one.
    int boundPort = 0;
    if (! platform::BindSocket(handle, localAddress.toNetworkOrder(), port, boundPort))
        return false;
    m_Bound = true;
    m_BoundAddress = localAddress;
    m_BoundPort = boundPort;
    return true;
}

bool DatagramSocket::joinMulticast(const IPAddress& group, const IPAddress& interfaceAddress)
{
    const int handle = m_Handle.load();
    if (handle < 0)
        return false;
    // Only the traffic of the groups joined here, on this interface, reaches this socket.
    return platform::JoinMulticastGroup(handle, group.toNetworkOrder(), interfaceAddress.toNetworkOrder());
}

bool DatagramSocket::leaveMulticast(const IPAddress& group, const IPAddress& interfaceAddress)
{
    const int handle = m_Handle.load();
    if (handle < 0)
        return false;
    return platform::LeaveMulticastGroup(handle, group.toNetworkOrder(), interfaceAddress.toNetworkOrder());
}

bool DatagramSocket::setMulticastInterface(const IPAddress& interfaceAddress)
{
    const int handle = m_Handle.load();
    if (handle < 0)
        return false;
    return platform::SetMulticastInterface(handle, interfaceAddress.toNetworkOrder());
}

int DatagramSocket::waitUntilReady(bool, int timeoutMs)
{
    return SocketHelpers::waitForReadable(m_Handle.load(), timeoutMs);
}

int DatagramSocket::read(void* buffer, int maxBytes, IPAddress& senderAddress, int& senderPort)
{
    const int handle = m_Handle.load();
    if (handle < 0 || ! m_Bound)
        return -1;
    {
        // read() needs a non-blocking socket and receive() a blocking one. Each switches the mode
        // only when the other left it different, and the flag changes under the read lock. The
        // lock is released before readSocket, which takes it itself.
        ScopedLock l(m_ReadLock);
        if (! m_NonBlocking)
            m_NonBlocking = platform::SetSocketBlocking(handle, false);
    }
    return SocketHelpers::readSocket(handle, buffer, maxBytes, false, m_ReadLock, &senderAddress, &senderPort);
}

// Waits for one datagram and returns its size, which is 0 for an empty one. kNothingArrived means
// the time ran out, and -1 that the socket is unbound, closed, shut down or failed. senderAddress
// is written only when bytes arrived.
int DatagramSocket::receive(void* buffer, int maxBytes, IPAddress& senderAddress, int& senderPort, int timeoutMs)
{
    if (! m_Bound || maxBytes < 0)
        return -1;
    // The handle is taken under the read lock, which the close also holds, so a receive never reaches a
    // descriptor that was closed (and perhaps reused) meanwhile; shutdown() wakes it without the lock.
    ScopedLock l(m_ReadLock);
    const int handle = m_Handle.load();
    if (handle < 0 || m_ShutDown.load())
        return -1;
    if (m_NonBlocking)
    {
        if (! platform::SetSocketBlocking(handle, true))
            return -1;
        m_NonBlocking = false;
    }
    timeoutMs = std::max(timeoutMs, 1); // 0 would wait without limit
    // The last limit is remembered, so repeated receives with the same timeout skip the system
    // call. It is stored only after success, so a failed change is tried again.
    if (m_ReceiveTimeoutMs != timeoutMs)
    {
        if (! platform::SetReceiveTimeout(handle, timeoutMs))
            return -1;
        m_ReceiveTimeoutMs = timeoutMs;
    }
    for (;;)
    {
        uint32_t from = 0;
        const int n = platform::ReceiveFrom(handle, buffer, maxBytes, from, senderPort);
        if (n == platform::kSocketInterrupted)
            continue;
        // On a blocking socket with a receive timeout, an expired wait is reported as would-block.
        if (n == platform::kSocketWouldBlock)
            return kNothingArrived;
        if (n < 0 || (n == 0 && m_ShutDown.load()))
            return -1;
        if (n > 0)
            senderAddress = IPAddress::fromNetworkOrder(from);
        return n;
    }
}

int DatagramSocket::write(const IPAddress& destination, int port, const void* data, int size)
{
    const int handle = m_Handle.load();
    if (handle < 0 || size < 0)
        return -1;
    return platform::SendTo(handle, data, size, destination.toNetworkOrder(), port);
}

void DatagramSocket::shutdown()
{
    // A second caller waits here and then finds the handle at -1. This lock is taken before the
    // read lock, and receive() takes only the read lock, so the two cannot deadlock.
    ScopedLock s(m_ShutdownLock);
    const int handle = m_Handle.load();
    if (handle == -1)
        return;
    // Ending both directions first releases a thread blocked in receive(), which holds the read lock;
    // the flag makes that receive report the end instead of an empty datagram.
    m_ShutDown = true;
    platform::ShutdownSocket(handle);
    ScopedLock l(m_ReadLock);
    // Holding the read lock means no receive is using the descriptor when its number becomes free
    // for reuse.
    platform::CloseSocket(m_Handle.exchange(-1));
}

// --- StreamingSocket --------------------------------------------------------------------------

StreamingSocket::StreamingSocket(const IPAddress& peer, int port, int acceptedHandle)
    : m_IsListener(false), m_Address(peer)
{
    m_Port = port;
    // The object takes over the accepted descriptor and closes it in its destructor.
    m_Handle = acceptedHandle;
}

StreamingSocket::~StreamingSocket()
{
    close();
}

bool StreamingSocket::createListener(const IPAddress& localAddress, int port)
{
    close();
    const int handle = platform::CreateListener(localAddress.toNetworkOrder(), port, 128);
    if (handle < 0)
        return false;
    m_IsListener = true;
    m_Address = localAddress;
    m_Port = port;
    // Stored last, so a thread that sees the new handle also sees the listener flag, address and
    // port that belong to it.
    m_Handle = handle;
    return true;
}

// Returns a bare descriptor that the caller must own, for instance by giving it to the accepting
// constructor. A time-out and a failure both give -1, and peer is written only on success.
int StreamingSocket::acceptConnection(int timeoutMs, IPAddress& peer)
{
    const int handle = m_Handle.load();
    if (handle < 0 || ! m_IsListener)
        return -1;
    if (SocketHelpers::waitForReadable(handle, timeoutMs) != 1)
        return -1;
    uint32_t from = 0;
    const int accepted = platform::AcceptConnection(handle, from);
    if (accepted < 0)
        return -1;
    peer = IPAddress::fromNetworkOrder(from);
    return accepted;
}

bool StreamingSocket::connect(const IPAddress& address, int port, int timeoutMs)
{
    // Any earlier connection ends first, even if the new one then fails.
    close();
    const int handle = platform::ConnectSocket(address.toNetworkOrder(), port, timeoutMs);
    if (handle < 0)
        return false;
    if (! SocketHelpers::resetSocketOptions(handle, false, false) || ! SocketHelpers::enableKeepAlive(handle))
    {
        // The handle is not yet stored in m_Handle, so close() would not find it and it has to be
        // closed here.
        platform::CloseSocket(handle);
        return false;
    }
    m_IsListener = false;
    m_Address = address;
    m_Port = port;
    m_Handle = handle;
    return true;
}

int StreamingSocket::waitUntilReady(bool readyForReading, int timeoutMs)
{
    return readyForReading ? SocketHelpers::waitForReadable(m_Handle.load(), timeoutMs)
                           : SocketHelpers::waitForWritable(m_Handle.load(), timeoutMs);
}

int StreamingSocket::read(void* buffer, int maxBytes, bool blockUntilAll, int timeoutMs)
{
    const int handle = m_Handle.load();
    if (handle < 0)
        return -1;
    return SocketHelpers::readSocketWithin(handle, buffer, maxBytes, blockUntilAll, m_ReadLock, std::max(timeoutMs, 0));
}

// Sends first and waits only when the socket takes no more. If 600 of 1000 bytes went out before
// the time limit or an error, the result is 600; -1 means that nothing was sent. Callers must
// compare the result with size, and a size of 0 gives 0.
int StreamingSocket::write(const void* data, int size, int timeoutMs)
{
    const int handle = m_Handle.load();
    if (handle < 0 || size < 0)
        return -1;
    const uint32_t start = GetMillisecondCounter();
    int done = 0;
    while (done < size)
    {
        const int n = platform::Send(handle, (const char*) data + done, size - done, true);
        if (n > 0)
        {
            done += n;
            continue;
        }
        if (n == platform::kSocketInterrupted)
            continue;
        if (n != platform::kSocketWouldBlock)
            break;
        // A peer that stops reading holds the sender no longer than the time limit.
        const int left = TimeLeft(start, std::max(timeoutMs, 0));
        // A wait that merely times out returns to one more send attempt, after which no time is
        // left and the loop ends.
        if (left == 0 || SocketHelpers::waitForWritable(handle, left) < 0)
            break;
    }
    return done > 0 || size == 0 ? done : -1;
}

// Makes a single attempt without waiting. The result may be less than size, and 0 also means the
// socket takes nothing now, so the caller keeps the rest for later.
int StreamingSocket::trySend(const void* data, int size)
{
    const int handle = m_Handle.load();
    if (handle < 0 || size < 0)
        return -1;
    int n;
    do
        n = platform::Send(handle, data, size, true);
    while (n == platform::kSocketInterrupted);
    if (n < 0)
        return n == platform::kSocketWouldBlock ? 0 : -1;
    return n;
}

void StreamingSocket::shutdownConnection()
{
    // The descriptor stays open, so its number cannot be reused while other threads still hold it;
    // close() is still needed.
    platform::ShutdownSocket(m_Handle.load());
}

void StreamingSocket::close()
{
    // No read lock: shutting the descriptor down is what releases a reader blocked on it.
    m_Port = 0;
    // The exchange hands the descriptor to one caller, so two racing closes cannot both close the
    // same number.
    platform::CloseSocket(m_Handle.exchange(-1));
}

} // namespace CNM
