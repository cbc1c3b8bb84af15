/*
 * Sets Linux options on a caller's multicast or TCP socket and reports whether the system accepted
 * them.
 */
#include "platform/linux/SocketOptions.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace platform
{

bool ReceiveOnlyJoinedMulticastGroups (int socketHandle)
{
    const int off = 0;
    return setsockopt (socketHandle, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof (off)) == 0;
}

bool EnableTCPKeepAlive (int socketHandle, int idleSeconds, int intervalSeconds, int probeCount)
{
    const int on = 1;
    // Unacknowledged data gives up on the same schedule as the probes.
    const unsigned int userTimeoutMs = (unsigned int) (idleSeconds + intervalSeconds * probeCount) * 1000u;
    // With 10 s idle, a 5 s interval and 3 probes, the timeout above is (10 + 5 * 3) * 1000 =
    // 25000 ms. The chain stops at the first refusal, and options set before it stay in force.
    return setsockopt (socketHandle, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof (on)) == 0
        && setsockopt (socketHandle, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof (idleSeconds)) == 0
        && setsockopt (socketHandle, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof (intervalSeconds)) == 0
        && setsockopt (socketHandle, IPPROTO_TCP, TCP_KEEPCNT, &probeCount, sizeof (probeCount)) == 0
        && setsockopt (socketHandle, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof (userTimeoutMs)) == 0;
}

} // namespace platform
