/*
 * Runs the real transport over loopless virtual networks: the fixture gives two hosts a network
 * namespace each, opens one communication port per host, and lets the tests send messages or raw
 * bytes from one to the other. What arrives is read back from the recording engine and the
 * recording monitor, which the port's own threads fill, so the tests poll for a result or sleep
 * before asserting that nothing came. A host must be stopped in two phases, RequestStop and then
 * TryFinishStop until it succeeds, before the objects its port uses are destroyed. The later tests
 * need no fixture and check datagram framing, send pacing and the interface list, one of them in a
 * namespace of its own.
 */
#include "protocol/CNMFraming.h"
#include "protocol/CNMNetworkInterfaceCommunicationPortCollection.h"
#include "protocol/CNMSockets.h"
#include "tests/protocol/NetworkTestSupport.h"

#include <atomic>
#include <string>
#include <thread>

using namespace CNM;
using namespace nettest;
using testsupport::TestNetwork;

namespace
{
// Both hosts open their ports with this same group and port, which is what lets a multicast from
// one reach the other.
const IPAddress kGroup("239.255.255.250");
constexpr int kGroupPort = 10201;

/** One test host: its interface list, ports and recorders. Declared so that the port goes
    before the monitor and the list it points into. */
struct Host
{
    NetworkInterfaceList list;
    RecordingMonitor monitor;
    RecordingEngine engine;
    NetworkInterfaceCommunicationPortCollection collection;
    // Null until SetUp has opened it and again after a completed Stop, so null also means there is
    // nothing left to stop.
    NetworkInterfaceCommunicationPort::Ptr port;
    InstanceID id = InstanceID::CreateRandom();
    bool connected = false;

    // The result must be checked for null during cleanup, since a skipped or failed SetUp can
    // leave the list unfilled.
    NetworkInterface* Itf() { return list.GetInterface(0); }

    /** Both phases, as the engine does it; the time it took in ms, or -1 when it never finished. */
    int Stop()
    {
        // Makes Stop repeatable: a test may stop a host itself, and TearDown and the destructor
        // then get 0 without touching anything.
        if (port == nullptr)
            return 0;
        const uint32_t start = GetMillisecondCounter();
        port->RequestStop();
        // TryFinishStop is polled because the threads need time to notice the request. Each failed
        // try costs 100 ms, so the returned time is only that precise.
        while (! port->TryFinishStop())
        {
            // On this path the port and the collection are left as they are, because threads may
            // still be using them.
            if (GetMillisecondCounter() - start > 20000)
                return -1;
            SleepMs(100);
        }
        const int took = (int) (GetMillisecondCounter() - start);
        // References are dropped only after the second phase has succeeded, so no running thread
        // loses its port.
        collection.ReleaseAll();
        port = nullptr;
        return took;
    }
    ~Host()
    {
        // The port is stopped before the interface loses its monitor, so threads that are still
        // winding down can go on logging.
        Stop();
        if (Itf() != nullptr)
            Itf()->SetMonitor(nullptr);
    }
};

// Codes the message in its datagram form, with sequence number and sender in the header, and
// copies the bytes out of the message so that a test can damage or join them. EXPECT is used
// because ASSERT cannot return from a function that has a result.
std::vector<uint8_t> Record(BaseMsg& msg, const InstanceID& sender, uint32_t sequence)
{
    EXPECT_TRUE(Framing::CodeRecord(msg, sequence, sender));
    const auto& b = msg.GetCodedBlock();
    return std::vector<uint8_t>(b.getData(), b.getData() + b.getSize());
}

// Codes the message in its TCP form: four marker bytes, a four-byte little-endian payload length,
// then the payload. The length tests rely on this 8-byte header.
std::vector<uint8_t> Frame(BaseMsg& msg)
{
    EXPECT_TRUE(Framing::CodeFrame(msg));
    const auto& b = msg.GetCodedBlock();
    return std::vector<uint8_t>(b.getData(), b.getData() + b.getSize());
}

// The value in m_First is the tag by which a test later finds its message on the other host, so
// values within one test should differ.
std::unique_ptr<MsgTest> MakeTest(uint32_t first)
{
    auto m = std::make_unique<MsgTest>();
    m->m_First = first;
    return m;
}

// Compares the type as well as the tag, so that another kind of message with the same number does
// not count as a hit.
bool HasTest(RecordingEngine& engine, uint32_t first)
{
    for (auto& r : engine.Get())
        if (r.type == 1008 && r.first == first)
            return true;
    return false;
}
} // namespace

class Transport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // After a skip the hosts have no ports, which Stop accepts, so TearDown needs no special
        // case.
        SKIP_WITHOUT_NAMESPACES();
        net = std::make_unique<TestNetwork>(2);
        ASSERT_TRUE(net->IsReady()) << net->GetError();
        for (int h = 0; h < 2; ++h)
        {
            // A socket belongs to the namespace in which it was created, so listing the interfaces
            // and opening the port must both happen inside this scope. Afterwards the test thread
            // can use the port from outside.
            TestNetwork::ScopedEnter enter(*net, h);
            ASSERT_TRUE(enter.IsOK());
            Host& host = hosts[h];
            ListInterfacesWhenUp(host.list);
            // Itf() takes entry 0, so exactly one entry guarantees that it is the link to the
            // other host.
            ASSERT_EQ(host.list.GetInterfaceCount(), 1) << host.list.ToString().std();
            // Set before Open, because the lines logged while opening are checked by the port
            // number test.
            host.Itf()->SetMonitor(&host.monitor);
            host.port = NetworkInterfaceCommunicationPort::Open(&host.engine, host.Itf(), kGroup, kGroupPort, host.id,
                                                                &host.collection, host.connected);
            ASSERT_NE(host.port, nullptr);
            ASSERT_TRUE(host.connected);
        }
    }

    void TearDown() override
    {
        for (auto& h : hosts)
            h.Stop();
    }

    IPAddress Address(int h) const { return IPAddress(net->GetAddress(h).c_str()); }

    /** Sends raw bytes from host `from` to host `to`'s unicast port. */
    void SendRaw(int from, int to, const std::vector<uint8_t>& bytes)
    {
        TestNetwork::ScopedEnter enter(*net, from);
        DatagramSocket socket(false);
        // Port 0 lets the system choose a free source port. A failed ASSERT leaves only this
        // helper, not the calling test, which then goes on to its own checks.
        ASSERT_TRUE(socket.bindToPort(0, Address(from)));
        ASSERT_EQ(socket.write(Address(to), hosts[to].port->GetUnicastPort(), bytes.data(), (int) bytes.size()),
                  (int) bytes.size());
    }

    // Gives null when no connection is made within 2 seconds, so callers assert on the result. The
    // socket stays in the namespace of host `from` after the scope ends.
    std::unique_ptr<StreamingSocket> Connect(int from, int to)
    {
        TestNetwork::ScopedEnter enter(*net, from);
        auto s = std::make_unique<StreamingSocket>();
        if (! s->connect(Address(to), hosts[to].port->GetTCPPort(), 2000))
            return nullptr;
        return s;
    }

    // Declared before the hosts and so destroyed after them: their ports are stopped while the
    // namespaces still exist.
    std::unique_ptr<TestNetwork> net;
    Host hosts[2];
};

TEST_F(Transport, PortsOpenOnTheFirstFreeNumbers)
{
    EXPECT_EQ(hosts[1].port->GetTCPPort(), 10210);
    EXPECT_EQ(hosts[1].port->GetUnicastPort(), 10211);
    EXPECT_TRUE(hosts[1].monitor.Has("TCP: Open"));
    // Two lines, because the multicast and the unicast receiver are of the same class and log
    // alike.
    EXPECT_EQ(hosts[1].monitor.CountOf("MC: Start Listening"), 2);

    // A second port on the same interface finds 10210 taken and moves on by two.
    TestNetwork::ScopedEnter enter(*net, 1);
    // The second port gets its own engine and collection but shares the interface, and with it the
    // monitor, so its failed attempt at 10210 shows up in the lines of host 1.
    RecordingEngine engine;
    NetworkInterfaceCommunicationPortCollection collection;
    bool connected = false;
    auto second = NetworkInterfaceCommunicationPort::Open(&engine, hosts[1].Itf(), kGroup, kGroupPort,
                                                          InstanceID::CreateRandom(), &collection, connected);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(connected);
    EXPECT_EQ(second->GetTCPPort(), 10212);
    EXPECT_EQ(second->GetUnicastPort(), 10213);
    EXPECT_TRUE(hosts[1].monitor.Has("TCP: Failed to open"));
    // The fixture does not know this port, so it has to be stopped here, before the local engine
    // and collection go out of scope.
    second->RequestStop();
    ASSERT_TRUE(PollUntil([&] { return second->TryFinishStop(); }, 20000));
}

TEST_F(Transport, RecordsByMulticastAndUnicast)
{
    auto m = MakeTest(1);
    hosts[0].collection.SendMulticast(*m, true);
    ASSERT_TRUE(PollUntil([&] { return HasTest(hosts[1].engine, 1); }));
    // Index 0 is the multicast, since nothing else has been sent to host 1 yet.
    EXPECT_EQ(hosts[1].engine.Get()[0].sessionKind, (int) BaseSession::kUDP);

    auto u = MakeTest(2);
    // The empty address names no particular local source. The refused calls below vary first the
    // target and then this source.
    EXPECT_TRUE(hosts[0].collection.SendUDP(Address(1), hosts[1].port->GetUnicastPort(), IPAddress(), *u, true));
    ASSERT_TRUE(PollUntil([&] { return HasTest(hosts[1].engine, 2); }));

    // An address on no local network is not sent to; a local address that is not ours neither.
    auto none = MakeTest(3);
    EXPECT_FALSE(hosts[0].collection.SendUDP(IPAddress("10.99.0.1"), 10211, IPAddress(), *none, true));
    EXPECT_FALSE(hosts[0].collection.SendUDP(Address(1), 10211, IPAddress("10.77.1.200"), *none, true));
    EXPECT_TRUE(hosts[0].collection.IsIPReachable(Address(1)));
    EXPECT_FALSE(hosts[0].collection.IsIPReachable(IPAddress("10.99.0.1")));

    const auto sent = hosts[0].monitor.Sent();
    ASSERT_GE(sent.size(), 2u);
    // The entries follow the order of the calls: the multicast is recorded by that word, the
    // unicast by its target address.
    EXPECT_EQ(sent[0], "multicast");
    EXPECT_EQ(sent[1], net->GetAddress(1));

    // Our own multicast comes back over the loop and is dropped before decoding.
    SleepMs(300);
    EXPECT_FALSE(HasTest(hosts[0].engine, 1));
}

TEST_F(Transport, TargetsOtherThanUsAreDropped)
{
    // The message for a stranger goes out first, so by the time number 11 arrives, number 10 has
    // had its chance; the short sleep adds some margin. Messages with the default target are
    // delivered, as the other tests show.
    auto other = MakeTest(10);
    other->m_Target = InstanceID::CreateRandom();
    hosts[0].collection.SendMulticast(*other, true);
    auto mine = MakeTest(11);
    mine->m_Target = hosts[1].id;
    hosts[0].collection.SendMulticast(*mine, true);
    ASSERT_TRUE(PollUntil([&] { return HasTest(hosts[1].engine, 11); }));
    SleepMs(200);
    EXPECT_FALSE(HasTest(hosts[1].engine, 10));
}

TEST_F(Transport, DatagramsWithJunkBadLengthsAndSeveralRecords)
{
    auto first = MakeTest(3);
    auto junk = std::vector<uint8_t> { 1, 2, 3 };
    auto record = Record(*first, hosts[0].id, 40);
    junk.insert(junk.end(), record.begin(), record.end());
    SendRaw(0, 1, junk);
    ASSERT_TRUE(PollUntil([&] { return HasTest(hosts[1].engine, 3); }));
    // One line per junk byte: the reader moves on a single byte after each bad header, so it fails
    // at 1, 2 and 3 and finds the record at offset 3.
    EXPECT_EQ(hosts[1].monitor.CountOf("MC: bad header"), 3);

    // The sound record stands before the damaged one in the same datagram, which shows that a bad
    // length costs the rest of the datagram but not what was already read.
    auto good = MakeTest(4);
    auto bytes = Record(*good, hosts[0].id, 41);
    auto bad = MakeTest(5);
    auto badRecord = Record(*bad, hosts[0].id, 42);
    badRecord[4] = 0xFF; // a payload length far past the datagram's end
    badRecord[5] = 0xFF;
    bytes.insert(bytes.end(), badRecord.begin(), badRecord.end());
    SendRaw(0, 1, bytes);
    ASSERT_TRUE(PollUntil([&] { return hosts[1].monitor.Has("MC: bad message length"); }));
    EXPECT_TRUE(HasTest(hosts[1].engine, 4));
    EXPECT_FALSE(HasTest(hosts[1].engine, 5));

    // Two sound records in one datagram must both be delivered, in the order in which they were
    // packed.
    auto a = MakeTest(6), b = MakeTest(7);
    auto two = Record(*a, hosts[0].id, 43);
    auto second = Record(*b, hosts[0].id, 44);
    two.insert(two.end(), second.begin(), second.end());
    SendRaw(0, 1, two);
    ASSERT_TRUE(PollUntil([&] { return HasTest(hosts[1].engine, 7); }));
    const auto got = hosts[1].engine.Get();
    size_t i6 = 0, i7 = 0;
    for (size_t i = 0; i < got.size(); ++i)
    {
        if (got[i].first == 6)
            i6 = i;
        if (got[i].first == 7)
            i7 = i;
    }
    EXPECT_LT(i6, i7);

    // A record that claims our own id as its sender is ignored, and one without a sender
    // reaches the engine without a session.
    auto own = MakeTest(8);
    SendRaw(0, 1, Record(*own, hosts[1].id, 45));
    auto anonymous = MakeTest(9);
    SendRaw(0, 1, Record(*anonymous, InstanceID(), 46));
    ASSERT_TRUE(PollUntil([&] { return HasTest(hosts[1].engine, 9); }));
    EXPECT_FALSE(HasTest(hosts[1].engine, 8));
    for (auto& r : hosts[1].engine.Get())
        if (r.first == 9)
        {
            EXPECT_EQ(r.sessionKind, -1);
        }
}

TEST_F(Transport, TCPFramesBothWaysAndSessionLogs)
{
    auto client = Connect(0, 1);
    ASSERT_NE(client, nullptr);
    // The request number 7 has to come back in the reply, which is how a client matches the two.
    MsgQueryVersionInfo query(7);
    const auto frame = Frame(query);
    ASSERT_EQ(client->write(frame.data(), (int) frame.size()), (int) frame.size());

    ASSERT_EQ(client->waitUntilReady(true, 5000), 1);
    MemoryBlock buffer;
    std::unique_ptr<BaseMsg> reply;
    ASSERT_EQ(Framing::ReadFrame(*client, buffer, {}, reply), Framing::kFrameOK);
    ASSERT_EQ(reply->GetType(), 22);
    EXPECT_EQ(reply->m_RequestNumber, 7u);

    const auto got = hosts[1].engine.Get();
    // Exactly one message is expected: the query itself. Its host name is the address of the
    // connecting peer.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sessionKind, (int) BaseSession::kTCP);
    EXPECT_EQ(got[0].hostName, net->GetAddress(0));
    EXPECT_TRUE(hosts[1].monitor.Has("TCP: Session created - Session count 1"));

    client->close();
    // The count is still 1, because an ended session stays in the server's list until Housekeeping
    // removes it.
    ASSERT_TRUE(PollUntil([&] { return hosts[1].monitor.Has("TCP: Session lost - Session count 1"); }));

    // The engine timer reports the start and the connection changes.
    hosts[1].port->m_pServer->Housekeeping(GetMillisecondCounter());
    EXPECT_EQ(hosts[1].engine.started.load(), 1);
    EXPECT_GE(hosts[1].engine.changes.load(), 1);
}

TEST_F(Transport, TCPFrameLengthLimits)
{
    struct Case
    {
        const char* name;
        uint32_t length;
        bool delivered;
    };
    // The limit lies between 4194303 bytes, which is accepted, and 4194304, which is refused. A
    // length of zero is refused too.
    const Case cases[] = {
        { "zero", 0, false },
        { "too long", 0x400000, false },
        { "largest", 0x3FFFFF, true },
    };
    for (const auto& c : cases)
    {
        auto client = Connect(0, 1);
        ASSERT_NE(client, nullptr) << c.name;
        // Adding the length gives each case its own tag: 0x1000, 0x401000 and 0x400FFF.
        auto m = MakeTest(0x1000 + c.length);
        auto payload = Frame(*m);
        // Removes the coded 8-byte header, which is replaced by one with the length of the case.
        // For 0x3FFFFF the length bytes are FF FF 3F 00.
        payload.erase(payload.begin(), payload.begin() + 8);
        std::vector<uint8_t> bytes { 0xD2,
                                     0xC2,
                                     0xB2,
                                     0xA2,
                                     (uint8_t) c.length,
                                     (uint8_t) (c.length >> 8),
                                     (uint8_t) (c.length >> 16),
                                     (uint8_t) (c.length >> 24) };
        // The refused cases send the header alone, so the server has to decide from the length
        // without waiting for a payload.
        if (c.delivered)
        {
            // The short message is filled up with zeros to the claimed length, so delivery also
            // shows that bytes after the message do not spoil decoding.
            payload.resize(c.length, 0);
            bytes.insert(bytes.end(), payload.begin(), payload.end());
        }
        ASSERT_EQ(client->write(bytes.data(), (int) bytes.size()), (int) bytes.size()) << c.name;

        if (c.delivered)
        {
            EXPECT_TRUE(PollUntil([&] { return HasTest(hosts[1].engine, 0x1000 + c.length); })) << c.name;
        }
        else
        {
            // The server closes: the client reads the end of the stream.
            uint8_t b;
            // A closed connection counts as readable, so the wait gives 1 and the read then gives
            // 0 for an orderly end or a negative value for a reset.
            EXPECT_EQ(client->waitUntilReady(true, 5000), 1) << c.name;
            EXPECT_LE(client->read(&b, 1, false), 0) << c.name;
        }
    }
}

TEST_F(Transport, AFrameThatBreaksOffIsNotDecoded)
{
    auto client = Connect(0, 1);
    ASSERT_NE(client, nullptr);
    auto m = MakeTest(0x55);
    auto bytes = Frame(*m);
    // Claim 100 payload bytes, deliver the 14 of a whole message, then hang up.
    bytes[4] = 100;
    ASSERT_EQ(client->write(bytes.data(), (int) bytes.size()), (int) bytes.size());
    client->close();
    // Once the session is reported lost its reading is over, so the missing message can be checked
    // without a sleep.
    ASSERT_TRUE(PollUntil([&] { return hosts[1].monitor.Has("TCP: Session lost - Session count 1"); }));
    EXPECT_FALSE(HasTest(hosts[1].engine, 0x55));
}

TEST_F(Transport, SessionsAreCappedAndEndedOnesRemoved)
{
    std::vector<std::unique_ptr<StreamingSocket>> clients;
    // Six more than the server takes, so exactly six refusals are expected.
    const int attempts = TCPServer::kMaxSessions + 6;
    for (int i = 0; i < attempts; ++i)
    {
        auto c = Connect(0, 1);
        // Holds for the refused clients as well: the connection is made first, and only then does
        // the server turn it away.
        ASSERT_NE(c, nullptr);
        // The sockets are kept open, because a closed one would end its session while the limit is
        // being tested.
        clients.push_back(std::move(c));
    }
    auto refused = [&] {
        int n = 0;
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test. The count that follows in the line is ignored.
        for (auto& l : hosts[1].monitor.Lines())
            n += l.rfind("TCP: Session refused - Session count ", 0) == 0 ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(PollUntil([&] { return refused() == 6; }));
    EXPECT_EQ(hosts[1].port->m_pServer->GetSessionCount(), TCPServer::kMaxSessions);

    // Destroying the sockets ends the connections, but the places become free only through
    // Housekeeping, which is why the poll below calls it on each try.
    clients.clear();
    auto* server = hosts[1].port->m_pServer.get();
    ASSERT_TRUE(PollUntil(
        [&] {
            server->Housekeeping(GetMillisecondCounter());
            return server->GetSessionCount() == 0;
        },
        20000));

    // Room again for a new peer.
    auto again = Connect(0, 1);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(PollUntil([&] { return server->GetSessionCount() == 1; }));
}

TEST_F(Transport, EveryThreadStopsInTwoPhasesWithinItsTimeOut)
{
    // An open connection makes the stop harder: the server has a live session to end besides its
    // own thread.
    auto client = Connect(0, 1);
    ASSERT_NE(client, nullptr);
    auto* server = hosts[1].port->m_pServer.get();
    ASSERT_TRUE(PollUntil([&] { return server->GetSessionCount() == 1; }));

    // Stop drops the port, so these references keep the three thread objects alive for the checks
    // that follow.
    ReferenceCountedObjectPointer<TCPServer> keptServer(server);
    ReferenceCountedObjectPointer<MulticastReceiver> mc(hosts[1].port->m_pMulticastReceiver.get());
    ReferenceCountedObjectPointer<MulticastReceiver> uc(hosts[1].port->m_pUnicastReceiver.get());

    const int took = hosts[1].Stop();
    // Checked on its own, because -1 for a stop that never finished would pass the upper bound
    // below.
    ASSERT_GE(took, 0);
    EXPECT_LT(took, 8000);
    EXPECT_FALSE(keptServer->isThreadRunning());
    EXPECT_FALSE(mc->isThreadRunning());
    EXPECT_FALSE(uc->isThreadRunning());
    EXPECT_EQ(keptServer->GetSessionCount(), 0);
    EXPECT_TRUE(hosts[1].monitor.Has("TCP: Stop"));
    EXPECT_EQ(hosts[1].monitor.CountOf("MC: Stop Listening"), 2);
    // Shutting down a socket under a waiting receiver is the normal way to stop it and must not be
    // logged as an error.
    EXPECT_FALSE(hosts[1].monitor.Has("MC: wait until ready error"));
}

TEST_F(Transport, ADatagramWaitReadsOneDatagramAndEndsAtOnceOnShutdown)
{
    // Declared outside the scope to be used after leaving it; the socket remains bound in the
    // namespace of host 0.
    std::unique_ptr<DatagramSocket> socket;
    {
        TestNetwork::ScopedEnter enter(*net, 0);
        socket = std::make_unique<DatagramSocket>(false);
        ASSERT_TRUE(socket->bindToPort(0, Address(0)));
    }
    ASSERT_GT(socket->getBoundPort(), 0);
    uint8_t buffer[64];
    IPAddress from;
    int fromPort = 0;
    // A wait that runs out has a result of its own, while 0 stands for an empty datagram and -1
    // for a socket that was shut down.
    EXPECT_EQ(socket->receive(buffer, sizeof(buffer), from, fromPort, 20), DatagramSocket::kNothingArrived);

    {
        TestNetwork::ScopedEnter enter(*net, 1);
        DatagramSocket sender(false);
        ASSERT_TRUE(sender.bindToPort(0, Address(1)));
        ASSERT_EQ(sender.write(Address(0), socket->getBoundPort(), "abc", 3), 3);
        ASSERT_EQ(sender.write(Address(0), socket->getBoundPort(), "", 0), 0);
    }
    // Both datagrams may be queued by now, yet one call returns only the 3 bytes of the first.
    ASSERT_EQ(socket->receive(buffer, sizeof(buffer), from, fromPort, 5000), 3);
    EXPECT_EQ(std::string((const char*) buffer, 3), "abc");
    EXPECT_EQ(from, Address(1));
    // An empty datagram is not mistaken for the end of the socket.
    EXPECT_EQ(socket->receive(buffer, sizeof(buffer), from, fromPort, 5000), 0);

    // A wait far longer than any test ends as soon as another thread shuts the socket down (the
    // receivers stop this way); only a hang would reach the bound.
    std::atomic<int> result { 1 };
    std::thread waiter([&] { result = socket->receive(buffer, sizeof(buffer), from, fromPort, 120000); });
    // Gives the waiter time to enter receive. Should it be late, the result is still -1, as the
    // last check shows.
    SleepMs(100);
    const uint32_t start = GetMillisecondCounter();
    socket->shutdown();
    waiter.join();
    EXPECT_EQ(result.load(), -1);
    EXPECT_LT(GetMillisecondCounter() - start, 60000u);
    EXPECT_EQ(socket->receive(buffer, sizeof(buffer), from, fromPort, 20), -1);
}

// --- Interface list -------------------------------------------------------------------------

TEST(ProtocolInterfaces, FullNameKindWords)
{
    struct Case
    {
        const char* address;
        uint8_t dhcp;
        const char* expected;
    };
    // The 169.254 range decides before the DHCP flag does, so both of the last two cases read Auto
    // IP.
    const Case cases[] = {
        { "192.168.1.20", 1, "en0 Ethernet [DHCP, 192.168.1.20]" },
        { "10.0.0.7", 0, "en0 Ethernet [Fixed IP, 10.0.0.7]" },
        { "169.254.10.1", 0, "en0 Ethernet [Auto IP, 169.254.10.1]" },
        { "169.254.10.1", 1, "en0 Ethernet [Auto IP, 169.254.10.1]" },
    };
    for (const auto& c : cases)
    {
        NetworkInterface itf;
        itf.m_Name = "en0 Ethernet";
        itf.m_Address = IPAddress(c.address);
        itf.m_DHCP = c.dhcp;
        EXPECT_EQ(itf.GetAdapterFullName(), c.expected);
    }
    NetworkInterfaceList empty;
    EXPECT_EQ(empty.ToString(), "");
}

TEST(ProtocolInterfaces, ListOfANamespaceWithTwoInterfaces)
{
    SKIP_WITHOUT_NAMESPACES();
    // Created with veth10 first: the expected order, veth2 before veth10, comes from comparing the
    // digits as numbers. By plain text veth10 would lead.
    TestNetwork net(1, { "veth10", "veth2" });
    ASSERT_TRUE(net.IsReady()) << net.GetError();
    TestNetwork::ScopedEnter enter(net, 0);
    ASSERT_TRUE(enter.IsOK());

    NetworkInterfaceList list;
    list.Reset();
    ASSERT_EQ(list.GetInterfaceCount(), 2) << list.ToString().std();
    EXPECT_EQ(list.GetInterface(0)->m_Name, "veth2 Ethernet");
    EXPECT_EQ(list.GetInterface(0)->m_Network, IPAddress("10.77.2.0"));
    EXPECT_EQ(list.GetInterface(0)->m_Mask, IPAddress("255.255.255.0"));
    EXPECT_EQ(list.ToString(), "veth2 Ethernet [Fixed IP, 10.77.2.1]; veth10 Ethernet [Fixed IP, 10.77.1.1]");

    // An address with a lease lifetime is what a DHCP client installs.
    ASSERT_EQ(testsupport::RunCommand({ "ip", "-n", net.GetNamespace(0), "addr", "add", "10.77.9.5/24", "dev", "veth10",
                                        "valid_lft", "300", "preferred_lft", "300" }),
              0);
    list.Reset();
    // Each address has its own entry, so veth10 now appears twice with different kinds.
    EXPECT_EQ(list.ToString(), "veth2 Ethernet [Fixed IP, 10.77.2.1]; veth10 Ethernet [DHCP, 10.77.9.5]; veth10 "
                               "Ethernet [Fixed IP, 10.77.1.1]");

    // A link that is down is listed only when inactive interfaces are asked for.
    ASSERT_TRUE(net.SetLinkUp(0, 1, false));
    list.Reset();
    EXPECT_EQ(list.GetInterfaceCount(), 2);
    std::vector<NetworkInterface> all;
    Native_Network_FindAllInterfaces(all, true);
    EXPECT_EQ(all.size(), 3u);
}

TEST(ProtocolPacing, PacedSendsKeepTheirInterval)
{
    // No ports: nothing goes out, but the pacing of the calls is the same.
    NetworkInterfaceCommunicationPortCollection collection;
    collection.SetPacingInterval(20);
    MsgTest msg;
    // The first call only sets the starting point from which the interval is measured.
    collection.SendMulticast(msg, false);
    const uint32_t start = GetMillisecondCounter();
    collection.SendMulticast(msg, false); // right behind the first: waits out the interval
    // One millisecond less than the interval, because the clock is read after the first call and
    // counts whole milliseconds.
    EXPECT_GE(GetMillisecondCounter() - start, 19u);

    // Unpaced calls do not wait: paced, the second would wait a minute.
    collection.SetPacingInterval(60000);
    const uint32_t quick = GetMillisecondCounter();
    collection.SendMulticast(msg, true);
    collection.SendMulticast(msg, true);
    EXPECT_LT(GetMillisecondCounter() - quick, 30000u);
}

TEST(ProtocolFraming, FirstRecordSenderReadsOnlyARecordHeaderAtTheStart)
{
    const InstanceID sender = InstanceID::CreateRandom();
    auto msg = MakeTest(1);
    const auto record = Record(*msg, sender, 7);
    auto junkFirst = std::vector<uint8_t> { 1, 2, 3 };
    junkFirst.insert(junkFirst.end(), record.begin(), record.end());
    // Cut right after the header, to show that a header with its payload missing is not accepted.
    const std::vector<uint8_t> headerOnly(record.begin(), record.begin() + Framing::kUDPHeaderSize);

    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool found;
    } cases[] = {
        { "a record", record, true },
        { "junk before the record", junkFirst, false },
        { "a header without payload", headerOnly, false },
        { "nothing", {}, false },
    };
    for (auto& c : cases)
    {
        MemoryBlock datagram;
        datagram.append(c.bytes.data(), (int32_t) c.bytes.size());
        InstanceID read;
        // Unlike the receiver, which skips junk to find a record, this function looks only at the
        // first byte onwards, so three stray bytes are enough to make it fail.
        EXPECT_EQ(Framing::FirstRecordSender(datagram, read), c.found) << c.what;
        if (c.found)
        {
            EXPECT_EQ(read, sender) << c.what;
        }
    }
}
