#pragma once

#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMIPAddress.h"

#include <atomic>
#include <cstdint>

namespace CNM
{

/** The socket options and the read loop that the transport relies on. */
struct SocketHelpers
{
    /** 64 KB buffers; broadcast on request for datagrams; no-delay for streams.
        False for an invalid descriptor (negative; 0 is a valid one) or a failed option. */
    static bool resetSocketOptions(int handle, bool isDatagram, bool allowBroadcast);

    /** Reads until maxBytes arrived (blockUntilAll) or after the first successful read.
        Returns the bytes read; a read that ends with nothing gives -1 (blockUntilAll) or 0. */
    static int readSocket(int handle, void* buffer, int maxBytes, bool blockUntilAll, const CriticalSection& readLock,
                          IPAddress* senderAddress = nullptr, int* senderPort = nullptr);

    /** Like readSocket, but gives up timeoutMs after the call: the bytes read by then
        (0 when none) are returned. */
    static int readSocketWithin(int handle, void* buffer, int maxBytes, bool blockUntilAll,
                                const CriticalSection& readLock, int timeoutMs);

    /** 1 readable, 0 time-out, -1 error or closed descriptor. */
    static int waitForReadable(int handle, int timeoutMs);

    /** 1 writable, 0 time-out, -1 error or closed descriptor. */
    static int waitForWritable(int handle, int timeoutMs);

    /** Short keep-alive probes, so a connection whose peer lost power ends by itself. */
    static bool enableKeepAlive(int handle);

    static constexpr int kKeepAliveIdleSeconds = 10;
    static constexpr int kKeepAliveIntervalSeconds = 2;
    static constexpr int kKeepAliveProbes = 3;
};

/** An IPv4 UDP socket. Reads happen under the read lock; shutdown closes under it, after waking
    a thread blocked in receive(). */
class DatagramSocket
{
public:
    explicit DatagramSocket(bool allowBroadcast);
    ~DatagramSocket();

    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    bool setEnablePortReuse(bool enable);
    bool bindToPort(int port, const IPAddress& localAddress = {});
    bool joinMulticast(const IPAddress& group, const IPAddress& interfaceAddress);
    bool leaveMulticast(const IPAddress& group, const IPAddress& interfaceAddress);
    bool setMulticastInterface(const IPAddress& interfaceAddress);

    /** 1 readable, 0 time-out, -1 error or closed. */
    int waitUntilReady(bool readyForReading, int timeoutMs);

    /** Reads one datagram (switching to non-blocking mode first); 0 when there was none, -1 on a closed socket. */
    int read(void* buffer, int maxBytes, IPAddress& senderAddress, int& senderPort);

    /** Waits up to timeoutMs for one datagram and reads it, in one blocking call: its size (0 for an empty
        one), kNothingArrived when none came in time, -1 on a closed, shut down or failed socket. shutdown()
        from another thread ends the wait at once. */
    int receive(void* buffer, int maxBytes, IPAddress& senderAddress, int& senderPort, int timeoutMs);

    static constexpr int kNothingArrived = -2;

    /** Sends one datagram; the number of bytes sent or -1. */
    int write(const IPAddress& destination, int port, const void* data, int size);

    void shutdown();

    int getHandle() const noexcept { return m_Handle.load(); }
    bool isBound() const noexcept { return m_Bound; }
    IPAddress getBoundAddress() const noexcept { return m_BoundAddress; }
    int getBoundPort() const noexcept { return m_BoundPort; }

private:
    CriticalSection m_ReadLock;
    CriticalSection m_ShutdownLock; // one shutdown at a time, so none wakes a descriptor another one closed
    bool m_Bound = false;
    IPAddress m_BoundAddress;
    int m_BoundPort = 0;
    bool m_NonBlocking = false;  // guarded by m_ReadLock
    int m_ReceiveTimeoutMs = -1; // the time limit set on the socket; guarded by m_ReadLock
    std::atomic<bool> m_ShutDown { false };
    std::atomic<int> m_Handle { -1 };
};

/** A TCP socket: a listener or one connection. close() releases a thread blocked in a read.
    Reads and writes that wait do so within a time limit, so no peer can hold a thread. */
class StreamingSocket
{
public:
    /** A connection that wraps an accepted descriptor. */
    StreamingSocket(const IPAddress& peer, int port, int acceptedHandle);
    StreamingSocket() = default;
    ~StreamingSocket();

    StreamingSocket(const StreamingSocket&) = delete;
    StreamingSocket& operator=(const StreamingSocket&) = delete;

    /** Binds to the address and port and listens with a backlog of 128. */
    bool createListener(const IPAddress& localAddress, int port);

    /** Waits up to timeoutMs for one connection; its descriptor (-1 when none) and peer address. */
    int acceptConnection(int timeoutMs, IPAddress& peer);

    /** Connects with a time-out, then returns to blocking mode with the stream options
        and keep-alive. */
    bool connect(const IPAddress& address, int port, int timeoutMs);

    int waitUntilReady(bool readyForReading, int timeoutMs);

    /** Reads up to maxBytes (all of them with blockUntilAll) within timeoutMs. Returns the bytes
        read; a read that ends with nothing gives -1 (blockUntilAll) or 0, as a time-out does. */
    int read(void* buffer, int maxBytes, bool blockUntilAll, int timeoutMs = kDefaultTimeoutMs);

    /** Sends all bytes within timeoutMs; the number sent (fewer on a time-out), -1 when nothing
        could be sent. */
    int write(const void* data, int size, int timeoutMs = kDefaultTimeoutMs);

    /** Sends what the connection takes now without waiting: the bytes sent (0 when it takes
        none), -1 on a failed connection. */
    int trySend(const void* data, int size);

    /** Ends the connection for both sides but keeps the descriptor until close(), so a thread
        still using it can never reach a descriptor that was reused meanwhile. */
    void shutdownConnection();
    void close();

    static constexpr int kDefaultTimeoutMs = 5000;

    bool isListener() const noexcept { return m_IsListener; }
    bool isConnected() const noexcept { return m_Handle.load() >= 0; }
    int getHandle() const noexcept { return m_Handle.load(); }
    IPAddress getAddress() const noexcept { return m_Address; }
    int getPort() const noexcept { return m_Port.load(); }

private:
    bool m_IsListener = false;
    IPAddress m_Address;
    std::atomic<int> m_Port { 0 };
    CriticalSection m_ReadLock;
    std::atomic<int> m_Handle { -1 };
};

} // namespace CNM
