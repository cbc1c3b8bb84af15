// The socket calls' contract, the same cases against each system's half, between sockets of this host on its
// loopback address: results and error mapping, time-outs, waits, and what a port may be shared by.
#include "platform/Sockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

namespace
{
// Bounds that only tell "never" from "late".
constexpr int kForeverMs = 20000;
// The bound again as a chrono duration, which is what the waits on a std::future take.
constexpr auto kForever = std::chrono::milliseconds(kForeverMs);

/** An IPv4 address in network byte order. */
uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    // Copying the bytes in the order written gives network order on either kind of host: 127, 0,
    // 0, 1 lies in memory as 7f 00 00 01, whatever integer that reads as. No conversion call is
    // needed, and results can be compared with == directly.
    const uint8_t bytes[4] = { a, b, c, d };
    uint32_t address = 0;
    std::memcpy(&address, bytes, sizeof(address));
    return address;
}

const uint32_t kLoopback = Address(127, 0, 0, 1);
// Zero reads the same in both byte orders; as a bind address it is the IPv4 wildcard, every local
// interface.
const uint32_t kAny = 0;

/** Closes a handle however the case ends. */
struct Socket
{
    int handle = -1;
    explicit Socket(int h = -1) : handle(h) {}
    // Runs on the early return of a failed ASSERT too. An unused Socket passes -1 on, so
    // CloseSocket has to accept that value.
    ~Socket() { platform::CloseSocket(handle); }
    // A copy would close the same number twice, and by the second close the system may have given
    // it to another socket.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    // Lets a Socket stand where a platform call or an ASSERT wants the number; ownership stays
    // with the object.
    operator int() const { return handle; }
};

/** A datagram socket bound to the loopback address on a port the system chooses. */
int BoundDatagramSocket(int& port)
{
    // Port 0 leaves the choice to the system and the bind reports the chosen number through port.
    // The caller owns the returned handle; after a failed bind it is closed here and -1 comes
    // back.
    const int handle = platform::CreateSocket(true);
    if (handle >= 0 && ! platform::BindSocket(handle, kLoopback, 0, port))
    {
        platform::CloseSocket(handle);
        return -1;
    }
    return handle;
}

/** A port nobody listens on at the moment. */
int FreePort()
{
    // The probe is bound but does not listen, and its destructor closes it on return, so the
    // caller can bind the number itself. Should the bind fail, the result depends on what
    // BindSocket left in port, which starts at 0.
    int port = 0;
    Socket probe(platform::CreateSocket(false));
    platform::BindSocket(probe, kLoopback, 0, port);
    return port;
}

/** A connected pair of stream sockets: the connecting end and the accepted one. */
struct Connection
{
    Socket listener, client, server;
    uint32_t peer = 0;

    // One thread can play both ends because the system completes the handshake for a listening
    // socket before accept is called. The order is therefore listen, connect, wait, accept.
    bool Open()
    {
        const int port = FreePort();
        listener.handle = platform::CreateListener(kLoopback, port, 4);
        if (listener < 0)
            return false;
        client.handle = platform::ConnectSocket(kLoopback, port, kForeverMs);
        // Waiting for the listener to become readable first puts a time limit on the accept, which
        // takes none of its own.
        if (client < 0 || platform::WaitForReadable(listener, kForeverMs) != 1)
            return false;
        server.handle = platform::AcceptConnection(listener, peer);
        return server >= 0;
    }
};
} // namespace

TEST(SocketsContract, DatagramsCarryTheirSenderAndAReceiveTimeOutIsWouldBlock)
{
    int receiverPort = 0, senderPort = 0;
    Socket receiver(BoundDatagramSocket(receiverPort));
    Socket sender(BoundDatagramSocket(senderPort));
    ASSERT_GE(receiver, 0);
    ASSERT_GE(sender, 0);
    EXPECT_NE(receiverPort, 0);
    ASSERT_TRUE(platform::SetStandardSocketOptions(receiver, true, true));

    const std::string message = "hello";
    ASSERT_EQ(platform::SendTo(sender, message.data(), (int) message.size(), kLoopback, receiverPort),
              (int) message.size());
    ASSERT_EQ(platform::PollReadable(receiver, kForeverMs), 1);
    char buffer[64] = {};
    uint32_t from = 0;
    int fromPort = 0;
    ASSERT_EQ(platform::ReceiveFrom(receiver, buffer, sizeof(buffer), from, fromPort), (int) message.size());
    EXPECT_EQ(std::string(buffer, message.size()), message);
    EXPECT_EQ(from, kLoopback);
    // The sender's port was picked by the system at its bind, so a match shows that the number
    // came with the datagram.
    EXPECT_EQ(fromPort, senderPort);

    // A datagram to a port nobody has does not fail the sender's next receive: the answer still arrives.
    int closedPort = 0;
    // The inner call fills closedPort before the outer one closes the handle, which leaves the
    // number of a port that was just given up.
    platform::CloseSocket(BoundDatagramSocket(closedPort));
    // The receiver itself sends to the closed port, so that an "unreachable" report, which some
    // systems hand to a socket's next receive, would land on the very socket that is read below.
    ASSERT_EQ(platform::SendTo(receiver, message.data(), (int) message.size(), kLoopback, closedPort),
              (int) message.size());
    ASSERT_EQ(platform::SendTo(sender, message.data(), (int) message.size(), kLoopback, receiverPort),
              (int) message.size());
    ASSERT_EQ(platform::PollReadable(receiver, kForeverMs), 1);
    EXPECT_EQ(platform::ReceiveFrom(receiver, buffer, sizeof(buffer), from, fromPort), (int) message.size());

    // Nothing to read: "would block", never a failure, with or without a receive time-out.
    EXPECT_EQ(platform::PollReadable(receiver, 50), 0);
    // This case has set no receive time-out yet and the socket still blocks, so the true in the
    // last argument is what makes the call come back without data.
    EXPECT_EQ(platform::Receive(receiver, buffer, sizeof(buffer), true), platform::kSocketWouldBlock);
    ASSERT_TRUE(platform::SetReceiveTimeout(receiver, 150));
    // With false the call waits out the 150 ms set above. An expired wait has to map to the same
    // result as an empty non-blocking read, and for both receive calls.
    EXPECT_EQ(platform::Receive(receiver, buffer, sizeof(buffer), false), platform::kSocketWouldBlock);
    EXPECT_EQ(platform::ReceiveFrom(receiver, buffer, sizeof(buffer), from, fromPort), platform::kSocketWouldBlock);
    // A non-blocking socket says the same at once.
    ASSERT_TRUE(platform::SetSocketBlocking(receiver, false));
    EXPECT_EQ(platform::ReceiveFrom(receiver, buffer, sizeof(buffer), from, fromPort), platform::kSocketWouldBlock);
}

// For each socket kind a second thread blocks in Receive with no time-out, and the test thread
// shuts the handle down under it. Code that stops a reader thread this way depends on the receive
// coming back.
TEST(SocketsContract, ShutdownEndsAReceiveThatWaitsWithoutLimit)
{
    for (const bool datagram : { true, false })
    {
        SCOPED_TRACE(datagram ? "datagram" : "stream");
        // Both holders exist in each pass but one is opened; the other keeps its handles at -1.
        Connection connection;
        int port = 0;
        Socket socket(datagram ? BoundDatagramSocket(port) : -1);
        if (! datagram)
        {
            ASSERT_TRUE(connection.Open());
        }
        const int waiting = datagram ? socket.handle : connection.server.handle;
        ASSERT_GE(waiting, 0);
        // A time-out of 0 means no limit, so nothing but the shutdown is left to end the receive.
        ASSERT_TRUE(platform::SetReceiveTimeout(waiting, 0));
        // The async policy forces a real thread; a deferred task would not start before get(). The
        // future is declared after the sockets, so its destructor, which waits for the task, runs
        // while the handle is still open.
        auto received = std::async(std::launch::async, [waiting] {
            char buffer[16];
            return platform::Receive(waiting, buffer, sizeof(buffer), false);
        });
        // Still running after 200 ms shows that the receive is really waiting and did not fail at
        // once.
        EXPECT_EQ(received.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        // Shutdown leaves the handle number taken. Closing it here would free the number while the
        // other thread still uses it.
        platform::ShutdownSocket(waiting);
        ASSERT_EQ(received.wait_for(kForever), std::future_status::ready) << "the receive never ended";
        // Both an end of stream (0) and a negative result are accepted; what matters is that no
        // data is claimed.
        EXPECT_LE(received.get(), 0);
    }
}

TEST(SocketsContract, AStreamCarriesBytesBothWaysAndReportsItsEnd)
{
    Connection connection;
    ASSERT_TRUE(connection.Open());
    EXPECT_EQ(connection.peer, kLoopback);
    for (const int handle : { connection.client.handle, connection.server.handle })
    {
        EXPECT_TRUE(platform::SetStandardSocketOptions(handle, false, false));
        EXPECT_TRUE(platform::EnableTCPKeepAlive(handle, 10, 2, 3));
        // A fresh connection has room to send, so it is writable at once, and nothing to read, so
        // the readable wait runs its 50 ms and gives 0.
        EXPECT_EQ(platform::WaitForWritable(handle, kForeverMs), 1);
        EXPECT_EQ(platform::WaitForReadable(handle, 50), 0);
    }

    const std::string request = "request", reply = "a longer reply";
    ASSERT_EQ(platform::Send(connection.client, request.data(), (int) request.size(), false), (int) request.size());
    ASSERT_EQ(platform::WaitForReadable(connection.server, kForeverMs), 1);
    char buffer[64] = {};
    ASSERT_EQ(platform::Receive(connection.server, buffer, sizeof(buffer), false), (int) request.size());
    EXPECT_EQ(std::string(buffer, request.size()), request);
    // The request is used up but the client is still connected: that is "would block", which must
    // stay distinct from the 0 that marks the end below.
    EXPECT_EQ(platform::Receive(connection.server, buffer, sizeof(buffer), true), platform::kSocketWouldBlock);
    ASSERT_EQ(platform::Send(connection.server, reply.data(), (int) reply.size(), true), (int) reply.size());
    ASSERT_EQ(platform::WaitForReadable(connection.client, kForeverMs), 1);
    ASSERT_EQ(platform::Receive(connection.client, buffer, sizeof(buffer), false), (int) reply.size());
    EXPECT_EQ(std::string(buffer, reply.size()), reply);

    // The peer's end is readable, and reads as 0 bytes.
    platform::CloseSocket(connection.client.handle);
    // The handle was closed by hand, so the destructor must not close that number again.
    connection.client.handle = -1;
    ASSERT_EQ(platform::WaitForReadable(connection.server, kForeverMs), 1);
    EXPECT_EQ(platform::Receive(connection.server, buffer, sizeof(buffer), false), 0);
}

TEST(SocketsContract, FailuresAreResultsNotHangs)
{
    // Nobody listens: the connect fails well within its time-out.
    EXPECT_EQ(platform::ConnectSocket(kLoopback, FreePort(), kForeverMs), -1);

    // A port has one listener: a second one is refused, not sharing it.
    const int port = FreePort();
    Socket first(platform::CreateListener(kLoopback, port, 4));
    ASSERT_GE(first, 0);
    EXPECT_EQ(platform::CreateListener(kLoopback, port, 4), -1);
    // The wildcard address includes the loopback one, so this listener collides with the first
    // although the addresses differ.
    EXPECT_EQ(platform::CreateListener(kAny, port, 4), -1);

    // A negative handle is a failure everywhere.
    char buffer[4] = {};
    uint32_t address = 0;
    int boundPort = 0;
    // The wait calls answer 0 for a time-out, so a bad handle needs its own value, -1.
    EXPECT_EQ(platform::WaitForReadable(-1, 10), -1);
    EXPECT_EQ(platform::WaitForWritable(-1, 10), -1);
    EXPECT_FALSE(platform::SetStandardSocketOptions(-1, true, false));
    EXPECT_FALSE(platform::SetReceiveTimeout(-1, 10));
    EXPECT_FALSE(platform::SetPortReuse(-1, true));
    EXPECT_FALSE(platform::EnableTCPKeepAlive(-1, 10, 2, 3));
    EXPECT_FALSE(platform::BindSocket(-1, kLoopback, 0, boundPort));
    EXPECT_EQ(platform::AcceptConnection(-1, address), -1);
    EXPECT_EQ(platform::SendTo(-1, buffer, 1, kLoopback, port), -1);
    // These two return nothing to check; coming back is the test. Each default Socket relies on
    // the close.
    platform::CloseSocket(-1);
    platform::ShutdownSocket(-1);
}

TEST(SocketsContract, ReusingSocketsShareAPortAndEachGetsItsGroupsDatagrams)
{
    int port = 0;
    Socket first(platform::CreateSocket(true)), second(platform::CreateSocket(true)),
        plain(platform::CreateSocket(true));
    ASSERT_TRUE(platform::SetPortReuse(first, true));
    // Reuse is set before the bind, which is when the system checks it. The wildcard address
    // matters as well: a group's datagrams are addressed to the group, and on some systems a
    // socket bound to one interface address would not get them.
    ASSERT_TRUE(platform::BindSocket(first, kAny, 0, port));
    ASSERT_NE(port, 0);
    int samePort = 0;
    // The first socket allows sharing but this one has not asked for it; both sides have to.
    EXPECT_FALSE(platform::BindSocket(plain, kAny, port, samePort)) << "a socket without reuse took the port";
    ASSERT_TRUE(platform::SetPortReuse(second, true));
    ASSERT_TRUE(platform::BindSocket(second, kAny, port, samePort));
    EXPECT_EQ(samePort, port);

    const uint32_t group = Address(239, 255, 77, 31);
    for (const int handle : { first.handle, second.handle })
        ASSERT_TRUE(platform::JoinMulticastGroup(handle, group, kLoopback));
    Socket sender(platform::CreateSocket(true));
    // Sends the datagram out on the loopback interface, the one on which both receivers joined.
    ASSERT_TRUE(platform::SetMulticastInterface(sender, kLoopback));
    const std::string message = "to the group";
    // Sent once, yet each socket in the group has to get a copy of its own; a unicast datagram
    // would reach one of them.
    ASSERT_EQ(platform::SendTo(sender, message.data(), (int) message.size(), group, port), (int) message.size());
    for (const int handle : { first.handle, second.handle })
    {
        SCOPED_TRACE(handle == first.handle ? "first" : "second");
        ASSERT_EQ(platform::PollReadable(handle, kForeverMs), 1);
        char buffer[64] = {};
        uint32_t from = 0;
        int fromPort = 0;
        EXPECT_EQ(platform::ReceiveFrom(handle, buffer, sizeof(buffer), from, fromPort), (int) message.size());
    }
}

TEST(SocketsContract, ASocketThatLeftAGroupNoLongerGetsItsDatagrams)
{
    int port = 0, samePort = 0;
    Socket first(platform::CreateSocket(true)), second(platform::CreateSocket(true));
    for (const int handle : { first.handle, second.handle })
        ASSERT_TRUE(platform::SetPortReuse(handle, true));
    ASSERT_TRUE(platform::BindSocket(first, kAny, 0, port));
    ASSERT_TRUE(platform::BindSocket(second, kAny, port, samePort));
    // Another group than in the case above, so neither case can pick up the other's datagrams.
    const uint32_t group = Address(239, 255, 77, 32);
    for (const int handle : { first.handle, second.handle })
        ASSERT_TRUE(platform::JoinMulticastGroup(handle, group, kLoopback));
    Socket sender(platform::CreateSocket(true));
    ASSERT_TRUE(platform::SetMulticastInterface(sender, kLoopback));
    const std::string message = "to the group";

    // Another socket on the port still in the group does not make the one that left get its traffic.
    ASSERT_TRUE(platform::LeaveMulticastGroup(second, group, kLoopback));
    // On Linux a socket bound to the wildcard address gets, by default, datagrams of groups that
    // other sockets on the host joined, so leaving is not enough by itself there.
    ASSERT_EQ(platform::SendTo(sender, message.data(), (int) message.size(), group, port), (int) message.size());
    // Checked first because it proves that the datagram was delivered; without that, silence on
    // the second socket would say nothing.
    EXPECT_EQ(platform::PollReadable(first, kForeverMs), 1);
    EXPECT_EQ(platform::PollReadable(second, 300), 0);
}
