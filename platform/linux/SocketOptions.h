#pragma once

namespace platform
{

/** Makes a multicast receiving socket get only the groups it joined itself, on the interface
    it joined them on (by default Linux hands every socket on the port the traffic of every
    group any socket of the host joined). False when the option cannot be set. */
bool ReceiveOnlyJoinedMulticastGroups (int socketHandle);

/** Makes a TCP connection find out by itself that its peer is gone: keep-alive probes after
    idleSeconds of silence, every intervalSeconds, and the connection dropped after probeCount
    unanswered probes or when sent data stays unacknowledged for as long. False when an option
    cannot be set. */
bool EnableTCPKeepAlive (int socketHandle, int idleSeconds, int intervalSeconds, int probeCount);

} // namespace platform
