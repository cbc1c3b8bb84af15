#include "protocol/CNMSockets.h"

#include "platform/linux/SocketOptions.h"
#include "protocol/CNMTime.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace CNM
{

namespace
{
    sockaddr_in MakeAddress (const IPAddress& address, int port)
    {
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons ((uint16_t) port);
        a.sin_addr.s_addr = address.toNetworkOrder();
        return a;
    }

    bool SetBlocking (int handle, bool blocking)
    {
        const int flags = fcntl (handle, F_GETFL, 0);
        if (flags < 0)
            return false;
        return fcntl (handle, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
    }

    /** What is left of timeoutMs since start, never below 0. */
    int TimeLeft (uint32_t start, int timeoutMs)
    {
        const uint32_t elapsed = GetMillisecondCounter() - start;
        return elapsed >= (uint32_t) timeoutMs ? 0 : timeoutMs - (int) elapsed;
    }

    void CloseHandle (int handle)
    {
        if (handle >= 0)
        {
            ::shutdown (handle, SHUT_RDWR);
            ::close (handle);
        }
    }
}

bool SocketHelpers::resetSocketOptions (int handle, bool isDatagram, bool allowBroadcast)
{
    if (handle < 0)
        return false;
    const int bufferSize = 65536, on = 1;
    if (setsockopt (handle, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof (bufferSize)) != 0
        || setsockopt (handle, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof (bufferSize)) != 0)
        return false;
    if (isDatagram)
        return ! allowBroadcast || setsockopt (handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof (on)) == 0;
    return setsockopt (handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof (on)) == 0;
}

int SocketHelpers::readSocket (int handle, void* buffer, int maxBytes, bool blockUntilAll, const CriticalSection& readLock,
                               IPAddress* senderAddress, int* senderPort)
{
    int done = 0;
    while (done < maxBytes)
    {
        ssize_t n;
        {
            ScopedLock l (readLock);
            if (senderAddress != nullptr && senderPort != nullptr)
            {
                sockaddr_in from {};
                socklen_t fromLength = sizeof (from);
                n = recvfrom (handle, (char*) buffer + done, (size_t) (maxBytes - done), 0, (sockaddr*) &from, &fromLength);
                if (n > 0)
                {
                    *senderAddress = IPAddress::fromNetworkOrder (from.sin_addr.s_addr);
                    *senderPort = ntohs (from.sin_port);
                }
            }
            else
            {
                n = recv (handle, (char*) buffer + done, (size_t) (maxBytes - done), 0);
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done != 0 ? done : (blockUntilAll ? -1 : 0);
        done += (int) n;
        if (! blockUntilAll)
            return done;
    }
    return done;
}

int SocketHelpers::readSocketWithin (int handle, void* buffer, int maxBytes, bool blockUntilAll, const CriticalSection& readLock,
                                     int timeoutMs)
{
    const uint32_t start = GetMillisecondCounter();
    int done = 0;
    while (done < maxBytes)
    {
        const int left = TimeLeft (start, timeoutMs);
        pollfd p { handle, POLLIN, 0 };
        const int ready = poll (&p, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        ssize_t n;
        {
            ScopedLock l (readLock);
            n = recv (handle, (char*) buffer + done, (size_t) (maxBytes - done), MSG_DONTWAIT);
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        {
            if (left == 0)
                break;
            continue;
        }
        if (n <= 0)
            break;
        done += (int) n;
        if (! blockUntilAll)
            break;
    }
    return done != 0 ? done : (blockUntilAll ? -1 : 0);
}

int SocketHelpers::waitForWritable (int handle, int timeoutMs)
{
    if (handle < 0)
        return -1;
    pollfd p { handle, POLLOUT, 0 };
    int result;
    do
        result = poll (&p, 1, timeoutMs);
    while (result < 0 && errno == EINTR);
    if (result < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return -1;
    return (p.revents & POLLOUT) != 0 ? 1 : 0;
}

bool SocketHelpers::enableKeepAlive (int handle)
{
    return handle >= 0 && platform::EnableTCPKeepAlive (handle, kKeepAliveIdleSeconds, kKeepAliveIntervalSeconds, kKeepAliveProbes);
}

int SocketHelpers::waitForReadable (int handle, int timeoutMs)
{
    if (handle < 0)
        return -1;
    pollfd p { handle, POLLIN, 0 };
    int result;
    do
        result = poll (&p, 1, timeoutMs);
    while (result < 0 && errno == EINTR);
    if (result < 0)
        return -1;

    int pendingError = 0;
    socklen_t length = sizeof (pendingError);
    if (getsockopt (handle, SOL_SOCKET, SO_ERROR, &pendingError, &length) != 0 || pendingError != 0)
        return -1;
    return (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0 ? 1 : 0;
}

// --- DatagramSocket ---------------------------------------------------------------------------

DatagramSocket::DatagramSocket (bool allowBroadcast)
{
    const int handle = socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return;
    m_Handle = handle;
    SocketHelpers::resetSocketOptions (handle, true, allowBroadcast);
    setEnablePortReuse (true);
}

DatagramSocket::~DatagramSocket()
{
    shutdown();
}

bool DatagramSocket::setEnablePortReuse (bool enable)
{
    const int handle = m_Handle.load();
    const int value = enable ? 1 : 0;
    return handle >= 0 && setsockopt (handle, SOL_SOCKET, SO_REUSEPORT, &value, sizeof (value)) == 0;
}

bool DatagramSocket::bindToPort (int port, const IPAddress& localAddress)
{
    const int handle = m_Handle.load();
    if (handle < 0)
        return false;
    auto address = MakeAddress (localAddress, port);
    if (bind (handle, (sockaddr*) &address, sizeof (address)) != 0)
        return false;
    sockaddr_in bound {};
    socklen_t length = sizeof (bound);
    getsockname (handle, (sockaddr*) &bound, &length);
    m_Bound = true;
    m_BoundAddress = localAddress;
    m_BoundPort = ntohs (bound.sin_port);
    return true;
}

bool DatagramSocket::joinMulticast (const IPAddress& group, const IPAddress& interfaceAddress)
{
    const int handle = m_Handle.load();
    if (handle < 0)
        return false;
    ip_mreq request {};
    request.imr_multiaddr.s_addr = group.toNetworkOrder();
    request.imr_interface.s_addr = interfaceAddress.toNetworkOrder();
    // Only the traffic of the groups joined here, on this interface, reaches this socket.
    platform::ReceiveOnlyJoinedMulticastGroups (handle);
    return setsockopt (handle, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof (request)) == 0;
}

bool DatagramSocket::leaveMulticast (const IPAddress& group, const IPAddress& interfaceAddress)
{
    const int handle = m_Handle.load();
    if (handle < 0)
        return false;
    ip_mreq request {};
    request.imr_multiaddr.s_addr = group.toNetworkOrder();
    request.imr_interface.s_addr = interfaceAddress.toNetworkOrder();
    return setsockopt (handle, IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof (request)) == 0;
}

bool DatagramSocket::setMulticastInterface (const IPAddress& interfaceAddress)
{
    const int handle = m_Handle.load();
    if (handle < 0)
        return false;
    in_addr a {};
    a.s_addr = interfaceAddress.toNetworkOrder();
    return setsockopt (handle, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof (a)) == 0;
}

int DatagramSocket::waitUntilReady (bool, int timeoutMs)
{
    return SocketHelpers::waitForReadable (m_Handle.load(), timeoutMs);
}

int DatagramSocket::read (void* buffer, int maxBytes, IPAddress& senderAddress, int& senderPort)
{
    const int handle = m_Handle.load();
    if (handle < 0 || ! m_Bound)
        return -1;
    if (m_PendingNonBlocking)
    {
        SetBlocking (handle, false);
        m_PendingNonBlocking = false;
    }
    return SocketHelpers::readSocket (handle, buffer, maxBytes, false, m_ReadLock, &senderAddress, &senderPort);
}

int DatagramSocket::write (const IPAddress& destination, int port, const void* data, int size)
{
    const int handle = m_Handle.load();
    if (handle < 0 || size < 0)
        return -1;
    auto address = MakeAddress (destination, port);
    const ssize_t n = sendto (handle, data, (size_t) size, MSG_NOSIGNAL, (sockaddr*) &address, sizeof (address));
    return (int) n;
}

void DatagramSocket::shutdown()
{
    if (m_Handle.load() == -1)
        return;
    ScopedLock l (m_ReadLock);
    CloseHandle (m_Handle.exchange (-1));
}

// --- StreamingSocket --------------------------------------------------------------------------

StreamingSocket::StreamingSocket (const IPAddress& peer, int port, int acceptedHandle)
    : m_IsListener (false), m_Address (peer)
{
    m_Port = port;
    m_Handle = acceptedHandle;
}

StreamingSocket::~StreamingSocket()
{
    close();
}

bool StreamingSocket::createListener (const IPAddress& localAddress, int port)
{
    close();
    const int handle = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return false;
    // Lets a restarted server take its port back while old connections linger in TIME_WAIT;
    // it never lets two listeners share a port.
    const int on = 1;
    setsockopt (handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on));
    auto address = MakeAddress (localAddress, port);
    if (bind (handle, (sockaddr*) &address, sizeof (address)) != 0 || listen (handle, 128) != 0)
    {
        ::close (handle);
        return false;
    }
    m_IsListener = true;
    m_Address = localAddress;
    m_Port = port;
    m_Handle = handle;
    return true;
}

int StreamingSocket::acceptConnection (int timeoutMs, IPAddress& peer)
{
    const int handle = m_Handle.load();
    if (handle < 0 || ! m_IsListener)
        return -1;
    if (SocketHelpers::waitForReadable (handle, timeoutMs) != 1)
        return -1;
    sockaddr_in from {};
    socklen_t length = sizeof (from);
    const int accepted = accept4 (handle, (sockaddr*) &from, &length, SOCK_CLOEXEC);
    if (accepted < 0)
        return -1;
    char text[INET_ADDRSTRLEN] {};
    inet_ntop (AF_INET, &from.sin_addr, text, sizeof (text));
    peer = IPAddress (String (text));
    return accepted;
}

bool StreamingSocket::connect (const IPAddress& address, int port, int timeoutMs)
{
    close();
    const int handle = socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (handle < 0)
        return false;
    SetBlocking (handle, false);
    auto target = MakeAddress (address, port);
    bool ok = ::connect (handle, (sockaddr*) &target, sizeof (target)) == 0;
    if (! ok && errno == EINPROGRESS)
    {
        pollfd p { handle, POLLOUT, 0 };
        int result;
        do
            result = poll (&p, 1, timeoutMs);
        while (result < 0 && errno == EINTR);
        int pendingError = 0;
        socklen_t length = sizeof (pendingError);
        ok = result == 1 && getsockopt (handle, SOL_SOCKET, SO_ERROR, &pendingError, &length) == 0 && pendingError == 0;
    }
    ok = ok && SetBlocking (handle, true) && SocketHelpers::resetSocketOptions (handle, false, false)
            && SocketHelpers::enableKeepAlive (handle);
    if (! ok)
    {
        ::close (handle);
        return false;
    }
    m_IsListener = false;
    m_Address = address;
    m_Port = port;
    m_Handle = handle;
    return true;
}

int StreamingSocket::waitUntilReady (bool readyForReading, int timeoutMs)
{
    return readyForReading ? SocketHelpers::waitForReadable (m_Handle.load(), timeoutMs)
                           : SocketHelpers::waitForWritable (m_Handle.load(), timeoutMs);
}

int StreamingSocket::read (void* buffer, int maxBytes, bool blockUntilAll, int timeoutMs)
{
    const int handle = m_Handle.load();
    if (handle < 0)
        return -1;
    return SocketHelpers::readSocketWithin (handle, buffer, maxBytes, blockUntilAll, m_ReadLock, std::max (timeoutMs, 0));
}

int StreamingSocket::write (const void* data, int size, int timeoutMs)
{
    const int handle = m_Handle.load();
    if (handle < 0 || size < 0)
        return -1;
    const uint32_t start = GetMillisecondCounter();
    int done = 0;
    while (done < size)
    {
        const ssize_t n = send (handle, (const char*) data + done, (size_t) (size - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
        {
            done += (int) n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            break;
        // A peer that stops reading holds the sender no longer than the time limit.
        const int left = TimeLeft (start, std::max (timeoutMs, 0));
        if (left == 0 || SocketHelpers::waitForWritable (handle, left) < 0)
            break;
    }
    return done > 0 || size == 0 ? done : -1;
}

int StreamingSocket::trySend (const void* data, int size)
{
    const int handle = m_Handle.load();
    if (handle < 0 || size < 0)
        return -1;
    ssize_t n;
    do
        n = send (handle, data, (size_t) size, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    return (int) n;
}

void StreamingSocket::shutdownConnection()
{
    const int handle = m_Handle.load();
    if (handle >= 0)
        ::shutdown (handle, SHUT_RDWR);
}

void StreamingSocket::close()
{
    // No read lock: shutting the descriptor down is what releases a reader blocked on it.
    m_Port = 0;
    CloseHandle (m_Handle.exchange (-1));
}

} // namespace CNM
