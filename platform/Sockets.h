#pragma once

#include <cstdint>

namespace platform
{

/** The IPv4 socket calls the protocol engine makes, so that it names no system header. A socket
    is an int handle, -1 when there is none; addresses are IPv4 in network byte order. Calls that
    return a byte count give one of the negative results below when nothing was moved. No call
    raises a signal on a connection the peer has closed. */
enum SocketResult : int
{
    kSocketFailed = -1,
    kSocketInterrupted = -2, // a signal arrived first; call again
    kSocketWouldBlock = -3   // nothing to read, or no room to send, without waiting
};

/** A new socket (datagram or stream) that child processes do not inherit; -1 on failure. */
int CreateSocket(bool datagram);

/** Ends the connection both ways and closes the handle; nothing for a negative handle. */
void CloseSocket(int handle);

/** Ends the connection both ways but keeps the handle open. */
void ShutdownSocket(int handle);

bool SetSocketBlocking(int handle, bool blocking);

/** Makes a receive on a blocking socket give up after timeoutMs (kSocketWouldBlock); 0 waits without limit.
    ShutdownSocket still ends such a wait at once. */
bool SetReceiveTimeout(int handle, int timeoutMs);

/** 64 KB buffers; broadcast on request for datagrams; no-delay for streams.
    False for a negative handle or a failed option. */
bool SetStandardSocketOptions(int handle, bool isDatagram, bool allowBroadcast);

/** Lets several sockets bind the same port (the multicast receivers of several interfaces and instances),
    each still getting every datagram its memberships admit. */
bool SetPortReuse(int handle, bool enable);

/** Binds to address and port; boundPort is the port the system chose (0 when unknown). */
bool BindSocket(int handle, uint32_t address, int port, int& boundPort);

/** Joins a multicast group on one interface; the socket then gets the traffic of only the groups
    it joined itself, on the interface it joined them on. */
bool JoinMulticastGroup(int handle, uint32_t group, uint32_t interfaceAddress);
bool LeaveMulticastGroup(int handle, uint32_t group, uint32_t interfaceAddress);
bool SetMulticastInterface(int handle, uint32_t interfaceAddress);

/** A stream socket bound to address and port and listening with the given backlog; -1 on failure. */
int CreateListener(uint32_t address, int port, int backlog);

/** Accepts one pending connection of a listener: its handle, or -1. */
int AcceptConnection(int listener, uint32_t& peerAddress);

/** Connects a new stream socket within timeoutMs and returns it in blocking mode; -1 on failure. */
int ConnectSocket(uint32_t address, int port, int timeoutMs);

/** One receive: the bytes read, 0 on a closed connection, or a SocketResult. */
int Receive(int handle, void* buffer, int size, bool dontWait);

/** One datagram receive; the sender is set only when bytes arrived. */
int ReceiveFrom(int handle, void* buffer, int size, uint32_t& senderAddress, int& senderPort);

/** One send: the bytes sent or a SocketResult. */
int Send(int handle, const void* data, int size, bool dontWait);

/** Sends one datagram: the bytes sent, or -1 on any failure. */
int SendTo(int handle, const void* data, int size, uint32_t address, int port);

/** One wait for the socket to become readable: above 0 ready, 0 time-out, or a SocketResult. */
int PollReadable(int handle, int timeoutMs);

/** Waits for data, an end or an error, resuming after signals: 1 readable (or ended), 0 time-out,
    -1 on an error, a pending socket error or a negative handle. */
int WaitForReadable(int handle, int timeoutMs);

/** Waits for room to send, resuming after signals: 1 writable, 0 time-out, -1 on an error, a
    hang-up or a negative handle. */
int WaitForWritable(int handle, int timeoutMs);

/** Makes a TCP connection find out by itself that its peer is gone: keep-alive probes after
    idleSeconds of silence, every intervalSeconds, and the connection dropped after probeCount
    unanswered probes or when sent data stays unacknowledged for as long. False when an option
    cannot be set. */
bool EnableTCPKeepAlive(int handle, int idleSeconds, int intervalSeconds, int probeCount);

} // namespace platform
