#include "platform/Sockets.h"

#include "platform/windows/Winsock.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <mstcpip.h>
#include <mswsock.h>

namespace platform
{

namespace
{
// TCP options of newer systems that the toolchain's headers may not name yet (their documented numbers).
constexpr int kTcpKeepIdle = 3;
constexpr int kTcpMaxRetransmitSeconds = 5;
constexpr int kTcpKeepCount = 16;
constexpr int kTcpKeepInterval = 17;

SOCKET Native(int handle)
{
    return handle < 0 ? INVALID_SOCKET : (SOCKET) (uintptr_t) (unsigned) handle;
}

/** The system's socket as the int handle of the interface; its handles are small numbers. */
int FromNative(SOCKET s)
{
    if (s == INVALID_SOCKET || s > (SOCKET) 0x7FFFFFFF)
    {
        if (s != INVALID_SOCKET)
            closesocket(s);
        return -1;
    }
    return (int) s;
}

sockaddr_in MakeAddress(uint32_t address, int port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons((u_short) port);
    a.sin_addr.s_addr = address;
    return a;
}

/** A failed call's result from the socket library's last error. */
int FailureFromLastError()
{
    switch (WSAGetLastError())
    {
        case WSAEINTR: return kSocketInterrupted;
        case WSAEWOULDBLOCK:
        case WSAETIMEDOUT: // a receive time-out, which the interface reports as "nothing to read"
            return kSocketWouldBlock;
        default: return kSocketFailed;
    }
}

/** A failed receive's result: one that ShutdownSocket cancelled reads as the end, as a shut-down socket does. */
int ReceiveFailure()
{
    return WSAGetLastError() == WSA_OPERATION_ABORTED ? 0 : FailureFromLastError();
}

bool SetOption(int handle, int level, int option, int value)
{
    return setsockopt(Native(handle), level, option, reinterpret_cast<const char*>(&value), sizeof(value)) == 0;
}

bool HasPendingError(int handle)
{
    int pendingError = 0;
    int length = sizeof(pendingError);
    return getsockopt(Native(handle), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pendingError), &length) != 0
           || pendingError != 0;
}

enum class Readiness
{
    Ready,
    TimedOut,
    Failed,   // the wait itself failed
    Exception // the socket reported an error (a failed connect)
};

/** One wait on one socket; a negative time-out waits without limit. */
Readiness Select(int handle, bool forWrite, int timeoutMs)
{
    fd_set wanted, errors;
    FD_ZERO(&wanted);
    FD_ZERO(&errors);
    FD_SET(Native(handle), &wanted);
    FD_SET(Native(handle), &errors);
    timeval timeout { timeoutMs / 1000, (timeoutMs % 1000) * 1000 };
    const int result = select(0, forWrite ? nullptr : &wanted, forWrite ? &wanted : nullptr, &errors,
                              timeoutMs < 0 ? nullptr : &timeout);
    if (result < 0)
        return Readiness::Failed;
    if (result == 0)
        return Readiness::TimedOut;
    if (FD_ISSET(Native(handle), &errors))
        return Readiness::Exception;
    return Readiness::Ready;
}

bool SetMembership(int handle, uint32_t group, uint32_t interfaceAddress, int option)
{
    ip_mreq request {};
    request.imr_multiaddr.s_addr = group;
    request.imr_interface.s_addr = interfaceAddress;
    return setsockopt(Native(handle), IPPROTO_IP, option, reinterpret_cast<const char*>(&request), sizeof(request))
           == 0;
}
} // namespace

int CreateSocket(bool datagram)
{
    if (! StartWinsock())
        return -1;
    const int handle =
        FromNative(WSASocketW(AF_INET, datagram ? SOCK_DGRAM : SOCK_STREAM, datagram ? IPPROTO_UDP : IPPROTO_TCP,
                              nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
    if (handle >= 0 && datagram)
    {
        // Otherwise an earlier datagram's "port unreachable" fails the next receive, which elsewhere never sees it.
        BOOL report = FALSE;
        DWORD returned = 0;
        WSAIoctl(Native(handle), SIO_UDP_CONNRESET, &report, sizeof(report), nullptr, 0, &returned, nullptr, nullptr);
    }
    return handle;
}

void CloseSocket(int handle)
{
    if (handle >= 0)
    {
        ::shutdown(Native(handle), SD_BOTH);
        ::closesocket(Native(handle));
    }
}

void ShutdownSocket(int handle)
{
    if (handle < 0)
        return;
    ::shutdown(Native(handle), SD_BOTH);
    // A shutdown alone does not end a receive that another thread waits in (a datagram socket's least of
    // all): cancelling the socket's pending operations does, and that receive then reads as the end.
    CancelIoEx(reinterpret_cast<HANDLE>(Native(handle)), nullptr);
}

bool SetSocketBlocking(int handle, bool blocking)
{
    u_long nonBlocking = blocking ? 0 : 1;
    return handle >= 0 && ioctlsocket(Native(handle), FIONBIO, &nonBlocking) == 0;
}

bool SetReceiveTimeout(int handle, int timeoutMs)
{
    if (handle < 0 || timeoutMs < 0)
        return false;
    const DWORD timeout = (DWORD) timeoutMs;
    return setsockopt(Native(handle), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout))
           == 0;
}

bool SetStandardSocketOptions(int handle, bool isDatagram, bool allowBroadcast)
{
    if (handle < 0)
        return false;
    if (! SetOption(handle, SOL_SOCKET, SO_RCVBUF, 65536) || ! SetOption(handle, SOL_SOCKET, SO_SNDBUF, 65536))
        return false;
    if (isDatagram)
        return ! allowBroadcast || SetOption(handle, SOL_SOCKET, SO_BROADCAST, 1);
    return SetOption(handle, IPPROTO_TCP, TCP_NODELAY, 1);
}

bool SetPortReuse(int handle, bool enable)
{
    // Every socket bound with SO_REUSEADDR gets each multicast and broadcast datagram its memberships admit.
    return handle >= 0 && SetOption(handle, SOL_SOCKET, SO_REUSEADDR, enable ? 1 : 0);
}

bool BindSocket(int handle, uint32_t address, int port, int& boundPort)
{
    if (handle < 0)
        return false;
    auto a = MakeAddress(address, port);
    if (bind(Native(handle), reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != 0)
        return false;
    sockaddr_in bound {};
    int length = sizeof(bound);
    boundPort =
        getsockname(Native(handle), reinterpret_cast<sockaddr*>(&bound), &length) == 0 ? ntohs(bound.sin_port) : 0;
    return true;
}

bool JoinMulticastGroup(int handle, uint32_t group, uint32_t interfaceAddress)
{
    // A socket here gets only the groups it joined itself.
    return handle >= 0 && SetMembership(handle, group, interfaceAddress, IP_ADD_MEMBERSHIP);
}

bool LeaveMulticastGroup(int handle, uint32_t group, uint32_t interfaceAddress)
{
    return handle >= 0 && SetMembership(handle, group, interfaceAddress, IP_DROP_MEMBERSHIP);
}

bool SetMulticastInterface(int handle, uint32_t interfaceAddress)
{
    in_addr a {};
    a.s_addr = interfaceAddress;
    return handle >= 0
           && setsockopt(Native(handle), IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&a), sizeof(a))
                  == 0;
}

int CreateListener(uint32_t address, int port, int backlog)
{
    const int handle = CreateSocket(false);
    if (handle < 0)
        return -1;
    // SO_REUSEADDR would let another program take the port from under us here; exclusive use keeps it ours,
    // and a restarted server still gets its port back while old connections linger.
    SetOption(handle, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, 1);
    auto a = MakeAddress(address, port);
    if (bind(Native(handle), reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != 0
        || listen(Native(handle), backlog) != 0)
    {
        closesocket(Native(handle));
        return -1;
    }
    return handle;
}

int AcceptConnection(int listener, uint32_t& peerAddress)
{
    if (listener < 0)
        return -1;
    sockaddr_in from {};
    int length = sizeof(from);
    const SOCKET accepted = accept(Native(listener), reinterpret_cast<sockaddr*>(&from), &length);
    if (accepted == INVALID_SOCKET)
        return -1;
    // Child processes must not inherit the connection.
    SetHandleInformation(reinterpret_cast<HANDLE>(accepted), HANDLE_FLAG_INHERIT, 0);
    const int handle = FromNative(accepted);
    if (handle >= 0)
        peerAddress = from.sin_addr.s_addr;
    return handle;
}

int ConnectSocket(uint32_t address, int port, int timeoutMs)
{
    const int handle = CreateSocket(false);
    if (handle < 0)
        return -1;
    SetSocketBlocking(handle, false);
    auto target = MakeAddress(address, port);
    bool ok = ::connect(Native(handle), reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0;
    if (! ok && WSAGetLastError() == WSAEWOULDBLOCK)
        // A refused or failed connect shows in the error set, not as writable.
        ok = Select(handle, true, timeoutMs) == Readiness::Ready && ! HasPendingError(handle);
    if (! ok || ! SetSocketBlocking(handle, true))
    {
        closesocket(Native(handle));
        return -1;
    }
    return handle;
}

int Receive(int handle, void* buffer, int size, bool dontWait)
{
    if (handle < 0)
        return kSocketFailed;
    // No per-call "don't wait" flag here: ask first whether there is anything to read.
    if (dontWait)
    {
        const auto readiness = Select(handle, false, 0);
        if (readiness == Readiness::TimedOut)
            return kSocketWouldBlock;
        if (readiness == Readiness::Failed)
            return FailureFromLastError();
    }
    const int n = recv(Native(handle), static_cast<char*>(buffer), size, 0);
    return n >= 0 ? n : ReceiveFailure();
}

int ReceiveFrom(int handle, void* buffer, int size, uint32_t& senderAddress, int& senderPort)
{
    if (handle < 0)
        return kSocketFailed;
    sockaddr_in from {};
    int fromLength = sizeof(from);
    const int n =
        recvfrom(Native(handle), static_cast<char*>(buffer), size, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0)
    {
        // A datagram larger than the buffer arrives cut, as elsewhere; an earlier send's "port unreachable"
        // is no failure of this socket.
        const int error = WSAGetLastError();
        if (error == WSAEMSGSIZE)
        {
            senderAddress = from.sin_addr.s_addr;
            senderPort = ntohs(from.sin_port);
            return size;
        }
        if (error == WSAECONNRESET)
            return kSocketWouldBlock;
        return ReceiveFailure();
    }
    if (n > 0)
    {
        senderAddress = from.sin_addr.s_addr;
        senderPort = ntohs(from.sin_port);
    }
    return n;
}

int Send(int handle, const void* data, int size, bool dontWait)
{
    if (handle < 0)
        return kSocketFailed;
    if (dontWait)
    {
        const auto readiness = Select(handle, true, 0);
        if (readiness == Readiness::TimedOut)
            return kSocketWouldBlock;
        if (readiness != Readiness::Ready)
            return kSocketFailed;
    }
    // No signal is raised here on a closed connection: the failure is the result.
    const int n = send(Native(handle), static_cast<const char*>(data), size, 0);
    return n >= 0 ? n : FailureFromLastError();
}

int SendTo(int handle, const void* data, int size, uint32_t address, int port)
{
    if (handle < 0)
        return -1;
    auto a = MakeAddress(address, port);
    const int n = sendto(Native(handle), static_cast<const char*>(data), size, 0, reinterpret_cast<const sockaddr*>(&a),
                         sizeof(a));
    return n >= 0 ? n : -1;
}

int PollReadable(int handle, int timeoutMs)
{
    if (handle < 0)
        return kSocketFailed;
    switch (Select(handle, false, timeoutMs))
    {
        case Readiness::Ready:
        case Readiness::Exception: return 1;
        case Readiness::TimedOut: return 0;
        case Readiness::Failed: break;
    }
    return FailureFromLastError();
}

namespace
{
int WaitFor(int handle, bool writable, int timeoutMs)
{
    if (handle < 0)
        return -1;
    for (;;)
    {
        const auto readiness = Select(handle, writable, timeoutMs);
        if (readiness == Readiness::Failed && WSAGetLastError() == WSAEINTR)
            continue;
        if (readiness == Readiness::Failed || readiness == Readiness::Exception)
            return -1;
        if (readiness == Readiness::TimedOut)
            return 0;
        return HasPendingError(handle) ? -1 : 1;
    }
}
} // namespace

int WaitForReadable(int handle, int timeoutMs)
{
    return WaitFor(handle, false, timeoutMs);
}

int WaitForWritable(int handle, int timeoutMs)
{
    return WaitFor(handle, true, timeoutMs);
}

bool EnableTCPKeepAlive(int handle, int idleSeconds, int intervalSeconds, int probeCount)
{
    if (handle < 0 || ! SetOption(handle, SOL_SOCKET, SO_KEEPALIVE, 1))
        return false;
    // Idle time and interval as options where the system has them, else in one call (older systems, Wine).
    if (! (SetOption(handle, IPPROTO_TCP, kTcpKeepIdle, idleSeconds)
           && SetOption(handle, IPPROTO_TCP, kTcpKeepInterval, intervalSeconds)))
    {
        tcp_keepalive values {};
        values.onoff = 1;
        values.keepalivetime = (ULONG) idleSeconds * 1000u;
        values.keepaliveinterval = (ULONG) intervalSeconds * 1000u;
        DWORD returned = 0;
        if (WSAIoctl(Native(handle), SIO_KEEPALIVE_VALS, &values, sizeof(values), nullptr, 0, &returned, nullptr,
                     nullptr)
            != 0)
            return false;
    }
    // Systems without the probe count send ten.
    if (! SetOption(handle, IPPROTO_TCP, kTcpKeepCount, probeCount) && WSAGetLastError() != WSAENOPROTOOPT)
        return false;
    // Unacknowledged data gives up on the same schedule as the probes, where the system has that limit (Wine
    // lacks it: there only the probes end a silent connection).
    return SetOption(handle, IPPROTO_TCP, kTcpMaxRetransmitSeconds, idleSeconds + intervalSeconds * probeCount)
           || WSAGetLastError() == WSAENOPROTOOPT;
}

} // namespace platform
