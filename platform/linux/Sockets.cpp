/*
 * Wraps IPv4 sockets behind plain int handles. Addresses are in network byte order and pass
 * through unchanged, while ports are host-order ints converted here. Servers use CreateListener
 * and AcceptConnection, clients ConnectSocket, and datagram users CreateSocket, BindSocket and
 * perhaps JoinMulticastGroup. Receive, ReceiveFrom, Send and PollReadable turn errno into a
 * kSocket code, whereas the two WaitFor functions retry interrupted polls and answer 1, 0 or -1.
 * The caller owns each returned handle and ends it with CloseSocket.
 */
#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace platform
{

namespace
{
sockaddr_in MakeAddress(uint32_t address, int port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t) port);
    a.sin_addr.s_addr = address;
    return a;
}

/** A failed call's result from errno. */
int FailureFromErrno()
{
    if (errno == EINTR)
        return kSocketInterrupted;
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return kSocketWouldBlock;
    return kSocketFailed;
}

// An interrupted poll starts again with the full timeout: a signal 300 ms into a 1000 ms wait
// allows 1300 ms in all.
int PollRetrying(pollfd& p, int timeoutMs)
{
    int result;
    do
        result = poll(&p, 1, timeoutMs);
    while (result < 0 && errno == EINTR);
    return result;
}

// Reading SO_ERROR also clears it, so a second call no longer sees the same error. A failing
// getsockopt counts as an error too.
bool HasPendingError(int handle)
{
    int pendingError = 0;
    socklen_t length = sizeof(pendingError);
    return getsockopt(handle, SOL_SOCKET, SO_ERROR, &pendingError, &length) != 0 || pendingError != 0;
}

// INADDR_ANY as the interface leaves the choice to the kernel. A drop should pass the same pair as
// its join.
bool SetMembership(int handle, uint32_t group, uint32_t interfaceAddress, int option)
{
    ip_mreq request {};
    request.imr_multiaddr.s_addr = group;
    request.imr_interface.s_addr = interfaceAddress;
    return setsockopt(handle, IPPROTO_IP, option, &request, sizeof(request)) == 0;
}
} // namespace

int CreateSocket(bool datagram)
{
    return socket(AF_INET, (datagram ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
}

void CloseSocket(int handle)
{
    // The shutdown comes first because it wakes threads blocked on the connection, which close
    // alone does not do.
    if (handle >= 0)
    {
        ::shutdown(handle, SHUT_RDWR);
        ::close(handle);
    }
}

// Leaves the handle open, so its number cannot be reused while other threads still hold it;
// CloseSocket must follow.
void ShutdownSocket(int handle)
{
    if (handle >= 0)
        ::shutdown(handle, SHUT_RDWR);
}

bool SetSocketBlocking(int handle, bool blocking)
{
    const int flags = fcntl(handle, F_GETFL, 0);
    if (flags < 0)
        return false;
    // Only the O_NONBLOCK bit changes; the other status flags are written back as read.
    return fcntl(handle, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

bool SetReceiveTimeout(int handle, int timeoutMs)
{
    if (handle < 0 || timeoutMs < 0)
        return false;
    // 1500 ms becomes 1 s and 500000 us. Zero switches the timeout off, so a blocking receive
    // waits without limit. When the time runs out, recv fails with EAGAIN, which Receive reports
    // as kSocketWouldBlock.
    timeval timeout {};
    timeout.tv_sec = timeoutMs / 1000;
    timeout.tv_usec = (timeoutMs % 1000) * 1000;
    return setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout)) == 0;
}

bool SetStandardSocketOptions(int handle, bool isDatagram, bool allowBroadcast)
{
    if (handle < 0)
        return false;
    const int bufferSize = 65536, on = 1;
    if (setsockopt(handle, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize)) != 0
        || setsockopt(handle, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof(bufferSize)) != 0)
        return false;
    // Datagram sockets finish here, since TCP_NODELAY is for TCP alone. There it sends small
    // writes at once instead of holding them until earlier data is acknowledged.
    if (isDatagram)
        return ! allowBroadcast || setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) == 0;
    return setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) == 0;
}

// Call this before BindSocket, because bind is where the system checks for a port conflict.
bool SetPortReuse(int handle, bool enable)
{
    // SO_REUSEADDR, not SO_REUSEPORT: with the latter the system hands each datagram to one socket of the
    // group by a hash of its sender, so the group receiver of one interface would get (and be credited with)
    // another interface's traffic. With SO_REUSEADDR every socket gets what its own memberships admit.
    const int value = enable ? 1 : 0;
    return handle >= 0 && setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &value, sizeof(value)) == 0;
}

bool BindSocket(int handle, uint32_t address, int port, int& boundPort)
{
    auto a = MakeAddress(address, port);
    if (bind(handle, (sockaddr*) &a, sizeof(a)) != 0)
        return false;
    // Port 0 lets the system pick a free port, so the real number is read back from the socket.
    // When bind fails, boundPort keeps its old value.
    sockaddr_in bound {};
    socklen_t length = sizeof(bound);
    getsockname(handle, (sockaddr*) &bound, &length);
    boundPort = ntohs(bound.sin_port);
    return true;
}

bool JoinMulticastGroup(int handle, uint32_t group, uint32_t interfaceAddress)
{
    // By default Linux hands every socket on the port the traffic of every group that any socket
    // of the host joined.
    const int off = 0;
    setsockopt(handle, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof(off));
    // The result reflects the membership call alone.
    return SetMembership(handle, group, interfaceAddress, IP_ADD_MEMBERSHIP);
}

bool LeaveMulticastGroup(int handle, uint32_t group, uint32_t interfaceAddress)
{
    return SetMembership(handle, group, interfaceAddress, IP_DROP_MEMBERSHIP);
}

// Chooses where outgoing multicast leaves; the memberships of the socket only govern what it
// receives.
bool SetMulticastInterface(int handle, uint32_t interfaceAddress)
{
    in_addr a {};
    a.s_addr = interfaceAddress;
    return setsockopt(handle, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof(a)) == 0;
}

int CreateListener(uint32_t address, int port, int backlog)
{
    const int handle = CreateSocket(false);
    if (handle < 0)
        return -1;
    // Lets a restarted server take its port back while old connections linger in TIME_WAIT;
    // it never lets two listeners share a port.
    const int on = 1;
    setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    auto a = MakeAddress(address, port);
    if (bind(handle, (sockaddr*) &a, sizeof(a)) != 0 || listen(handle, backlog) != 0)
    {
        ::close(handle);
        return -1;
    }
    return handle;
}

int AcceptConnection(int listener, uint32_t& peerAddress)
{
    sockaddr_in from {};
    socklen_t length = sizeof(from);
    // The accepted socket does not inherit close-on-exec from the listener, so the flag is given
    // again.
    const int accepted = accept4(listener, (sockaddr*) &from, &length, SOCK_CLOEXEC);
    if (accepted < 0)
        return -1;
    peerAddress = from.sin_addr.s_addr;
    return accepted;
}

// Connects in non-blocking mode so that timeoutMs limits the wait, then puts the socket back into
// blocking mode for the caller.
int ConnectSocket(uint32_t address, int port, int timeoutMs)
{
    const int handle = CreateSocket(false);
    if (handle < 0)
        return -1;
    SetSocketBlocking(handle, false);
    auto target = MakeAddress(address, port);
    bool ok = ::connect(handle, (sockaddr*) &target, sizeof(target)) == 0;
    if (! ok && errno == EINPROGRESS)
    {
        // The handshake is still under way. The socket turns writable when it ends, whether it
        // succeeded or failed, so the pending error decides which. A poll result of 0 means the
        // time ran out.
        pollfd p { handle, POLLOUT, 0 };
        const int result = PollRetrying(p, timeoutMs);
        ok = result == 1 && ! HasPendingError(handle);
    }
    if (! ok || ! SetSocketBlocking(handle, true))
    {
        ::close(handle);
        return -1;
    }
    return handle;
}

// On a stream, 0 for a non-zero size means that the peer has finished sending.
int Receive(int handle, void* buffer, int size, bool dontWait)
{
    const ssize_t n = recv(handle, buffer, (size_t) size, dontWait ? MSG_DONTWAIT : 0);
    return n >= 0 ? (int) n : FailureFromErrno();
}

int ReceiveFrom(int handle, void* buffer, int size, uint32_t& senderAddress, int& senderPort)
{
    sockaddr_in from {};
    socklen_t fromLength = sizeof(from);
    const ssize_t n = recvfrom(handle, buffer, (size_t) size, 0, (sockaddr*) &from, &fromLength);
    if (n < 0)
        return FailureFromErrno();
    // An empty datagram returns 0 and leaves both sender outputs as they were.
    if (n > 0)
    {
        senderAddress = from.sin_addr.s_addr;
        senderPort = ntohs(from.sin_port);
    }
    return (int) n;
}

int Send(int handle, const void* data, int size, bool dontWait)
{
    // MSG_NOSIGNAL turns a write to a broken connection into an EPIPE failure instead of SIGPIPE,
    // which ends the process by default. The count may be less than size, and the caller then
    // sends the rest.
    const ssize_t n = send(handle, data, (size_t) size, MSG_NOSIGNAL | (dontWait ? MSG_DONTWAIT : 0));
    return n >= 0 ? (int) n : FailureFromErrno();
}

// Unlike Send, this passes on the plain result of sendto: -1 on failure, with the reason in errno.
int SendTo(int handle, const void* data, int size, uint32_t address, int port)
{
    auto a = MakeAddress(address, port);
    return (int) sendto(handle, data, (size_t) size, MSG_NOSIGNAL, (sockaddr*) &a, sizeof(a));
}

int PollReadable(int handle, int timeoutMs)
{
    pollfd p { handle, POLLIN, 0 };
    // Not retried, so a signal reaches the caller as kSocketInterrupted. An error or hang-up also
    // makes the result 1, and the next receive shows which it was.
    const int ready = poll(&p, 1, timeoutMs);
    return ready >= 0 ? ready : FailureFromErrno();
}

int WaitForReadable(int handle, int timeoutMs)
{
    if (handle < 0)
        return -1;
    pollfd p { handle, POLLIN, 0 };
    if (PollRetrying(p, timeoutMs) < 0)
        return -1;
    // A pending error always shows as POLLERR: the extra system call is needed only then.
    if ((p.revents & (POLLERR | POLLNVAL)) != 0 && HasPendingError(handle))
        return -1;
    if ((p.revents & POLLNVAL) != 0)
        return -1;
    // A hang-up counts as readable, so that the caller still receives the remaining data and then
    // the end of the stream.
    return (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0 ? 1 : 0;
}

int WaitForWritable(int handle, int timeoutMs)
{
    if (handle < 0)
        return -1;
    pollfd p { handle, POLLOUT, 0 };
    const int result = PollRetrying(p, timeoutMs);
    // A hang-up is a failure here, unlike in WaitForReadable, because nothing more can be sent. On
    // a timeout revents stays 0 and the answer is 0.
    if (result < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
        return -1;
    return (p.revents & POLLOUT) != 0 ? 1 : 0;
}

bool EnableTCPKeepAlive(int handle, int idleSeconds, int intervalSeconds, int probeCount)
{
    const int on = 1;
    // Unacknowledged data gives up on the same schedule as the probes.
    const unsigned int userTimeoutMs = (unsigned int) (idleSeconds + intervalSeconds * probeCount) * 1000u;
    // With 60 s idle, a 10 s interval and 5 probes, the timeout above is 110000 ms.
    return setsockopt(handle, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) == 0
           && setsockopt(handle, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof(idleSeconds)) == 0
           && setsockopt(handle, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof(intervalSeconds)) == 0
           && setsockopt(handle, IPPROTO_TCP, TCP_KEEPCNT, &probeCount, sizeof(probeCount)) == 0
           && setsockopt(handle, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof(userTimeoutMs)) == 0;
}

} // namespace platform
