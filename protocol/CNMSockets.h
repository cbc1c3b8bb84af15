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
    static bool resetSocketOptions (int handle, bool isDatagram, bool allowBroadcast);

    /** Reads until maxBytes arrived (blockUntilAll) or after the first successful read.
        Returns the bytes read; a read that ends with nothing gives -1 (blockUntilAll) or 0. */
    static int readSocket (int handle, void* buffer, int maxBytes, bool blockUntilAll, const CriticalSection& readLock,
                           IPAddress* senderAddress = nullptr, int* senderPort = nullptr);

    /** 1 readable, 0 time-out, -1 error or closed descriptor. */
    static int waitForReadable (int handle, int timeoutMs);
};

/** An IPv4 UDP socket. Reads happen under the read lock; shutdown closes under it. */
class DatagramSocket
{
public:
    explicit DatagramSocket (bool allowBroadcast);
    ~DatagramSocket();

    DatagramSocket (const DatagramSocket&) = delete;
    DatagramSocket& operator= (const DatagramSocket&) = delete;

    bool setEnablePortReuse (bool enable);
    bool bindToPort (int port, const IPAddress& localAddress = {});
    bool joinMulticast (const IPAddress& group, const IPAddress& interfaceAddress);
    bool leaveMulticast (const IPAddress& group, const IPAddress& interfaceAddress);
    bool setMulticastInterface (const IPAddress& interfaceAddress);

    /** 1 readable, 0 time-out, -1 error or closed. */
    int waitUntilReady (bool readyForReading, int timeoutMs);

    /** Reads one datagram (switching to non-blocking mode first); 0 when there was none, -1 on a closed socket. */
    int read (void* buffer, int maxBytes, IPAddress& senderAddress, int& senderPort);

    /** Sends one datagram; the number of bytes sent or -1. */
    int write (const IPAddress& destination, int port, const void* data, int size);

    void shutdown();

    int getHandle() const noexcept              { return m_Handle.load(); }
    bool isBound() const noexcept               { return m_Bound; }
    IPAddress getBoundAddress() const noexcept  { return m_BoundAddress; }
    int getBoundPort() const noexcept           { return m_BoundPort; }

private:
    CriticalSection m_ReadLock;
    bool m_Bound = false;
    IPAddress m_BoundAddress;
    int m_BoundPort = 0;
    bool m_PendingNonBlocking = true;
    std::atomic<int> m_Handle { -1 };
};

/** A TCP socket: a listener or one connection. close() releases a thread blocked in a read. */
class StreamingSocket
{
public:
    /** A connection that wraps an accepted descriptor. */
    StreamingSocket (const IPAddress& peer, int port, int acceptedHandle);
    StreamingSocket() = default;
    ~StreamingSocket();

    StreamingSocket (const StreamingSocket&) = delete;
    StreamingSocket& operator= (const StreamingSocket&) = delete;

    /** Binds to the address and port and listens with a backlog of 128. */
    bool createListener (const IPAddress& localAddress, int port);

    /** Waits up to timeoutMs for one connection; its descriptor (-1 when none) and peer address. */
    int acceptConnection (int timeoutMs, IPAddress& peer);

    /** Connects with a time-out, then returns to blocking mode with the stream options. */
    bool connect (const IPAddress& address, int port, int timeoutMs);

    int waitUntilReady (bool readyForReading, int timeoutMs);
    int read (void* buffer, int maxBytes, bool blockUntilAll);
    int write (const void* data, int size);
    void close();

    bool isListener() const noexcept            { return m_IsListener; }
    bool isConnected() const noexcept           { return m_Handle.load() >= 0; }
    int getHandle() const noexcept              { return m_Handle.load(); }
    IPAddress getAddress() const noexcept       { return m_Address; }
    int getPort() const noexcept                { return m_Port.load(); }

private:
    bool m_IsListener = false;
    IPAddress m_Address;
    std::atomic<int> m_Port { 0 };
    CriticalSection m_ReadLock;
    std::atomic<int> m_Handle { -1 };
};

} // namespace CNM
