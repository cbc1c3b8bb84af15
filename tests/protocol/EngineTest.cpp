/*
 * Runs real engines and scripted peers in separate network namespaces and checks port selection,
 * direct sends, the queue of outgoing queries, the TCP exchange, control access and the choice of
 * interface for unicasts. Most tests start an engine on host 0, wait until it has discovered a
 * peer on host 1, queue a query and then read the outcome from the recorded queue events. The
 * engine works beside the test body, so results are awaited with PollUntil and the recorders hand
 * out copies made under a lock. The queue watcher has to be attached before the first query and
 * has to outlive the engine.
 */
#include "protocol/CNMFraming.h"
#include "protocol/CNMRemoteDeviceMessageQueue.h"
#include "protocol/CNMUDPSession.h"
#include "tests/protocol/EngineTestSupport.h"
#include "tests/protocol/ScriptedPeer.h"

#include <thread>

using namespace CNM;
using namespace nettest;
using testsupport::TestNetwork;

namespace
{
/** Records the queue's events with their times. */
class QueueWatcher : public RemoteDeviceMessageQueueDebugListener
{
public:
    struct Event
    {
        std::string what;
        // Its meaning depends on the event: the count for a push, the retries left for a retry, a
        // flag for pop, udp and tcp, and 0 for a cleanup.
        int value;
        // Unsigned, so the difference of two times stays right even if the counter wraps between
        // them.
        uint32_t atMs;
    };

    void OnRemoteDeviceMessageQueue_Clear() override {}
    void OnRemoteDeviceMessageQueue_Cleanup(ReferenceCountedObjectPointer<RemoteApp>) override { Add("cleanup", 0); }
    void OnRemoteDeviceMessageQueue_Push(QueueItemPtr, int count) override { Add("push", count); }
    // The flag is the reverse of the one for sends: 1 marks a failed removal here, while 1 marks a
    // successful send in the udp and tcp events.
    void OnRemoteDeviceMessageQueue_Pop(QueueItemPtr, int, bool failed) override { Add("pop", failed ? 1 : 0); }
    void OnRemoteDeviceMessageQueue_Retry(QueueItemPtr, int retriesLeft) override { Add("retry", retriesLeft); }
    void OnRemoteDeviceMessageQueue_UDPSent(QueueItemPtr, bool ok) override { Add("udp", ok ? 1 : 0); }
    void OnRemoteDeviceMessageQueue_TCPSent(QueueItemPtr, bool ok) override { Add("tcp", ok ? 1 : 0); }
    void OnRemoteDeviceMessageQueue_Change(QueueItemPtr) override {}

    // Returns a copy, because a push during iteration could reallocate the vector under a reader
    // holding a reference.
    std::vector<Event> Events()
    {
        std::lock_guard<std::mutex> l(m);
        return events;
    }
    // Takes no lock itself: Events() locks the same non-recursive mutex. Two calls are two
    // snapshots, so a later one can hold more events.
    std::vector<Event> Of(const std::string& what)
    {
        std::vector<Event> out;
        for (auto& e : Events())
            if (e.what == what)
                out.push_back(e);
        return out;
    }

private:
    void Add(const char* what, int value)
    {
        std::lock_guard<std::mutex> l(m);
        // The time is read with the lock held, so the stored times follow the order of the
        // entries.
        events.push_back({ what, value, GetMillisecondCounter() });
    }
    std::mutex m;
    std::vector<Event> events;
};

/** Collects the string replies an application hears. */
class StringListener : public RemoteAppListener
{
public:
    void RemoteApp_OnGeneralPurposeStringReply(RemoteApp*, MsgGeneralPurposeStringReply* reply) override
    {
        std::lock_guard<std::mutex> l(m);
        // Keeps a copy of the text and not the reply, so nothing here depends on how long the
        // message lives.
        texts.push_back(reply->m_Text.std());
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> l(m);
        return texts;
    }

private:
    std::mutex m;
    std::vector<std::string> texts;
};
} // namespace

class EngineBasics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_NAMESPACES();
        net = std::make_unique<TestNetwork>(2);
        // A fatal failure in SetUp keeps gtest from running the test body, so the bodies can use
        // net without checking it.
        ASSERT_TRUE(net->IsReady()) << net->GetError();
    }

    /** An engine on host 0 that knows a scripted peer on host 1. */
    RemoteApp* EngineKnowingPeer(EngineHost& a, ScriptedPeer& peer)
    {
        // Gives null when the engine does not start or the peer is not discovered in time; callers
        // assert on the result before using it.
        if (! a.Start(*net, 0, "Controller"))
            return nullptr;
        if (! PollUntil([&] { return a.engine->Knows(peer.GetID()); }))
            return nullptr;
        // Attached before the caller queues anything, so the events of its queries are recorded
        // from the first push on.
        a.engine->GetRemoteApps().GetQueue().SetDebugListener(&watcher);
        return a.engine->App(peer.GetID());
    }

    // Outlive the engines of a test body, which report to them until they are destroyed.
    QueueWatcher watcher;
    StringListener strings;
    std::unique_ptr<TestNetwork> net;
};

TEST_F(EngineBasics, ConnectOpensPortsPerInterfaceAndSkipsLoopback)
{
    EngineHost a, b;
    ASSERT_TRUE(a.Start(*net, 0, "Controller"));
    EXPECT_EQ(a.engine->connects.load(), 1);
    auto port = a.engine->GetPorts().GetPort(0);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->GetTCPPort(), 10210);
    EXPECT_EQ(port->GetUnicastPort(), 10211);
    // One entry holds both the TCP and the unicast port, so a single interface counts as 1 and not
    // 2.
    EXPECT_EQ(a.engine->GetPorts().GetPortCount(), 1);

    // A second engine on the same interface moves on to the next pair.
    ASSERT_TRUE(b.Start(*net, 0, "Second"));
    EXPECT_EQ(b.engine->GetPorts().GetPort(0)->GetTCPPort(), 10212);
    EXPECT_EQ(b.engine->GetPorts().GetPort(0)->GetUnicastPort(), 10213);

    // A connected engine refuses a second Connect; Disconnect releases every port.
    EXPECT_FALSE(a.engine->Connect());
    a.engine->Disconnect();
    EXPECT_EQ(a.engine->disconnects.load(), 1);
    EXPECT_EQ(a.engine->GetPorts().GetPortCount(), 0);
    EXPECT_FALSE(a.engine->IsConnected());
}

TEST_F(EngineBasics, OnlyLoopbackConnectsNothingButTheTimerRuns)
{
    // This body builds its engine without EngineHost, so it has to enter the host's namespace
    // itself.
    TestNetwork::ScopedEnter enter(*net, 0);
    NetworkInterfaceList list;
    NetworkInterface loopback;
    loopback.m_Name = "lo Loopback";
    loopback.m_Address = IPAddress(127, 0, 0, 1);
    loopback.m_Mask = IPAddress(255, 0, 0, 0);
    loopback.m_Network = IPAddress(127, 0, 0, 0);
    list.Add(loopback);

    TestEngine engine("Controller");
    // The engine is given a pointer to the list, which is declared earlier and is therefore
    // destroyed after it.
    engine.SetDiscoveryAddress(&list, IPAddress("239.255.255.250"), 10201);
    EXPECT_FALSE(engine.Connect());
    EXPECT_EQ(engine.connects.load(), 0);
    EXPECT_EQ(engine.GetPorts().GetPortCount(), 0);
    // More than two ticks show that the timer keeps repeating although Connect returned false; a
    // single tick would not.
    EXPECT_TRUE(PollUntil([&] { return engine.ticks.load() > 2; }));

    // Without an interface list, a group or an identity nothing happens.
    TestEngine unconfigured("X");
    EXPECT_FALSE(unconfigured.Connect());
}

TEST_F(EngineBasics, SendingToKnownAndUnknownInstances)
{
    EngineHost a, b;
    ASSERT_TRUE(a.Start(*net, 0, "Controller"));
    ASSERT_TRUE(b.Start(*net, 1, "Other"));
    const InstanceID bID = b.engine->GetIdentity().InstanceID;
    ASSERT_TRUE(PollUntil([&] { return a.engine->Knows(bID); }));

    MsgTest unicast;
    unicast.m_First = 21;
    // The third argument chooses the route: false sends to the instance's own address, true forces
    // the multicast group.
    EXPECT_TRUE(a.engine->SendToInstanceID(bID, unicast, false, true));
    ASSERT_TRUE(PollUntil([&] { return b.engine->GotTest(21); }));
    // The monitor records the destination address of a unicast and the word "multicast" for a
    // group send, so the last entry tells which route was taken.
    auto sent = a.monitor.Sent();
    EXPECT_EQ(sent.back(), net->GetAddress(1));

    MsgTest forced;
    forced.m_First = 22;
    EXPECT_TRUE(a.engine->SendToInstanceID(bID, forced, true, true));
    ASSERT_TRUE(PollUntil([&] { return b.engine->GotTest(22); }));
    EXPECT_EQ(a.monitor.Sent().back(), "multicast");

    const auto before = a.monitor.Sent().size();
    MsgTest nowhere;
    // Even the forced multicast, which needs no address, is refused for an instance the engine has
    // not discovered, and the monitor's count must stay unchanged.
    EXPECT_FALSE(a.engine->SendToInstanceID(InstanceID::CreateRandom(), nowhere, true, true));
    EXPECT_FALSE(a.engine->SendToInstanceID(InstanceID::CreateRandom(), nowhere, false, true));
    EXPECT_EQ(a.monitor.Sent().size(), before);
}

TEST_F(EngineBasics, QueuedQueryToASilentPeerIsSentTwiceThenGivenUp)
{
    ScriptedPeer peer(*net, 1, "Silent");
    EngineHost a;
    RemoteApp* app = EngineKnowingPeer(a, peer);
    ASSERT_NE(app, nullptr);

    const uint32_t request = app->QueryGeneralPurposeString_Async(0x8000001);
    EXPECT_EQ(request, 2u);
    // The limit leaves ample room for the two waits of at least 500 ms that pass before the query
    // is given up.
    ASSERT_TRUE(PollUntil([&] { return ! watcher.Of("pop").empty(); }, 5000));

    const auto sends = watcher.Of("udp");
    ASSERT_EQ(sends.size(), 2u);
    // Each missed deadline reports a retry with the count already lowered: 1 after the first send,
    // which leads to the second, and 0 after the second, which leads to the failed pop. Two sends
    // therefore come with two retry events.
    const auto retries = watcher.Of("retry");
    ASSERT_EQ(retries.size(), 2u);
    EXPECT_EQ(retries[0].value, 1);
    EXPECT_EQ(retries[1].value, 0);
    const auto pops = watcher.Of("pop");
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0].value, 1);

    // The two waits are measured apart, from send to send and from the last send to the removal,
    // so a wrong deadline in either one shows up.
    const uint32_t resendAfter = sends[1].atMs - sends[0].atMs;
    const uint32_t givenUpAfter = pops[0].atMs - sends[1].atMs;
    EXPECT_GE(resendAfter, 500u);
    EXPECT_LT(resendAfter, 1500u); // 500–600 ms on an idle machine; slack for a loaded one
    EXPECT_GE(givenUpAfter, 500u);
    EXPECT_LT(givenUpAfter, 1500u);
    // Compares the watcher's count with what reached the peer. It is polled because a datagram can
    // arrive after the queue has reported its send.
    EXPECT_TRUE(PollUntil([&] { return peer.RequestsSeen() == 2; }));
}

TEST_F(EngineBasics, OnlyTheMatchingReplyRemovesTheHead)
{
    ScriptedPeer peer(*net, 1, "Wrong");
    EngineHost a;
    RemoteApp* app = EngineKnowingPeer(a, peer);
    ASSERT_NE(app, nullptr);
    app->AddListener(&strings);

    // A reply with another request number is dropped and the query runs into its time-outs.
    std::atomic<int> offset { 1 };
    // The script reads offset anew for each request, so setting it to 0 later turns the wrong
    // answers into right ones without replacing the script.
    peer.SetScript([&](BaseMsg& request) {
        std::vector<std::unique_ptr<BaseMsg>> out;
        if (auto* q = dynamic_cast<MsgQueryGeneralPurposeString*>(&request))
        {
            auto reply = std::make_unique<MsgGeneralPurposeStringReply>();
            // With offset 1 a query numbered 7 is answered as 8; with offset 0 it is answered as
            // 7.
            reply->m_RequestNumber = q->m_RequestNumber + (uint32_t) offset.load();
            reply->m_StringID = q->m_StringID;
            reply->m_Text = "name";
            out.push_back(std::move(reply));
        }
        return out;
    });
    app->QueryGeneralPurposeString_Async(0x8000001);
    ASSERT_TRUE(PollUntil([&] { return ! watcher.Of("pop").empty(); }, 5000));
    EXPECT_EQ(watcher.Of("pop")[0].value, 1);
    // The same two sends as with a silent peer: a mismatched reply neither removes the head nor
    // stops its resending.
    EXPECT_EQ(watcher.Of("udp").size(), 2u);
    EXPECT_TRUE(strings.Texts().empty());

    // The right number answers it at once.
    offset = 0;
    app->QueryGeneralPurposeString_Async(0x8000001);
    ASSERT_TRUE(PollUntil([&] { return watcher.Of("pop").size() == 2; }, 5000));
    EXPECT_EQ(watcher.Of("pop")[1].value, 0);
    // The events add up over the whole test: two sends from the first query and one from the
    // second.
    EXPECT_EQ(watcher.Of("udp").size(), 3u);
    // Read without polling, so the listener has to have been called by the time the successful pop
    // is seen.
    ASSERT_EQ(strings.Texts().size(), 1u);
    EXPECT_EQ(strings.Texts()[0], "name");
    app->RemoveListener(&strings);
}

TEST_F(EngineBasics, AReplyFromAnotherApplicationDoesNotAnswerTheHead)
{
    ScriptedPeer silent(*net, 1, "Silent");
    // Both peers are on host 1 and share its address, so the address alone cannot tell the engine
    // which of them replied.
    ScriptedPeer chatty(*net, 1, "Chatty", 10220);
    EngineHost a;
    RemoteApp* app = EngineKnowingPeer(a, silent);
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(PollUntil([&] { return a.engine->Knows(chatty.GetID()); }));

    const uint32_t request = app->QueryGeneralPurposeString_Async(0x8000001);
    // The query has to be out and awaiting its reply before the stray one arrives; otherwise the
    // stray could be ignored merely because nothing was pending.
    ASSERT_TRUE(PollUntil([&] { return watcher.Of("udp").size() == 1; }));
    MsgGeneralPurposeStringReply stray;
    // Number and string ID both match the pending query, which leaves the sender as the only
    // difference.
    stray.m_RequestNumber = request;
    stray.m_StringID = 0x8000001;
    chatty.SendTo(IPAddress(net->GetAddress(0).c_str()), 10211, stray);

    ASSERT_TRUE(PollUntil([&] { return ! watcher.Of("pop").empty(); }, 5000));
    EXPECT_EQ(watcher.Of("pop")[0].value, 1); // given up, not answered
    EXPECT_EQ(watcher.Of("udp").size(), 2u);
}

TEST_F(EngineBasics, CleanupCancelsTheHeadWithoutWaiting)
{
    ScriptedPeer peer(*net, 1, "Silent");
    EngineHost a;
    RemoteApp* app = EngineKnowingPeer(a, peer);
    ASSERT_NE(app, nullptr);

    app->QueryGeneralPurposeString_Async(0x8000001);
    // Waits for the first send so that the cleanup meets a head already awaiting its reply, not
    // one still unsent.
    ASSERT_TRUE(PollUntil([&] { return watcher.Of("udp").size() == 1; }));
    app->CleanupPendingMessages();
    ASSERT_TRUE(PollUntil([&] { return ! watcher.Of("pop").empty(); }));
    // A cancelled query is reported as failed, just like one that ran out of retries.
    EXPECT_EQ(watcher.Of("pop")[0].value, 1);
    // Removed at the next pass, before its deadline could bring a retry.
    EXPECT_TRUE(watcher.Of("retry").empty());
    EXPECT_EQ(watcher.Of("udp").size(), 1u);
}

TEST_F(EngineBasics, ShellQueryGoesOverTCP)
{
    ScriptedPeer peer(*net, 1, "Shell");
    EngineHost a;
    RemoteApp* app = EngineKnowingPeer(a, peer);
    ASSERT_NE(app, nullptr);
    app->AddListener(&strings);

    // Nobody listens on the peer's TCP port yet: the exchange fails at once.
    app->QueryGeneralPurposeString_Async(RemoteDeviceMessageQueue::kTCPStringID);
    ASSERT_TRUE(PollUntil([&] { return ! watcher.Of("pop").empty(); }));
    EXPECT_EQ(watcher.Of("tcp").at(0).value, 0);
    EXPECT_EQ(watcher.Of("pop")[0].value, 1);
    EXPECT_FALSE(app->m_AsyncSendOK.load());

    // Now a listener answers one frame.
    std::unique_ptr<StreamingSocket> listener;
    {
        // A Linux socket stays in the network namespace it was created in, so only its creation
        // needs the scope; the server thread can accept without entering host 1.
        TestNetwork::ScopedEnter enter(*net, 1);
        listener = std::make_unique<StreamingSocket>();
        ASSERT_TRUE(listener->createListener(IPAddress(net->GetAddress(1).c_str()), 10210));
    }
    std::thread server([&] {
        IPAddress peerAddress;
        // The accept has a time limit, so the thread ends and can be joined even if the engine
        // never connects.
        const int handle = listener->acceptConnection(5000, peerAddress);
        if (handle < 0)
            return;
        StreamingSocket connection(peerAddress, 10210, handle);
        MemoryBlock buffer;
        std::unique_ptr<BaseMsg> query;
        if (Framing::ReadFrame(connection, buffer, {}, query) != Framing::kFrameOK)
            return;
        MsgGeneralPurposeStringReply reply;
        // Copied from the query, because a reply under another number would not be taken as its
        // answer.
        reply.m_RequestNumber = query->m_RequestNumber;
        reply.m_StringID = RemoteDeviceMessageQueue::kTCPStringID;
        reply.m_Text = "shell output";
        // The fields have to be set before this call, since the write below sends the coded block
        // and not the message object.
        Framing::CodeFrame(reply);
        connection.write(reply.GetCodedBlock().getData(), reply.GetCodedSize());
        // The connection goes out of scope when the lambda returns; the pause gives the engine
        // time to read the reply first.
        SleepMs(300);
    });
    app->QueryGeneralPurposeString_Async(RemoteDeviceMessageQueue::kTCPStringID);
    ASSERT_TRUE(PollUntil([&] { return watcher.Of("pop").size() == 2; }));
    server.join();
    // Index 1 is the exchange of the second query, which also shows that the first one failed
    // after a single TCP attempt.
    EXPECT_EQ(watcher.Of("tcp").at(1).value, 1);
    EXPECT_EQ(watcher.Of("pop")[1].value, 0);
    ASSERT_EQ(strings.Texts().size(), 1u);
    EXPECT_EQ(strings.Texts()[0], "shell output");
    app->RemoveListener(&strings);
}

TEST_F(EngineBasics, ANoticeLeavesTheQueueBeforeItIsSentAndTheNextFollows)
{
    ScriptedPeer peer(*net, 1, "Listener");
    EngineHost a;
    RemoteApp* app = EngineKnowingPeer(a, peer);
    ASSERT_NE(app, nullptr);

    EXPECT_EQ(app->_QueueMessage(new MsgGeneralPurposeString(0x8000001, "New name")), 0u); // a notice has no number
    app->QueryGeneralPurposeString_Async(0x8000001);
    // One send belongs to the notice and one to the query behind it.
    ASSERT_TRUE(PollUntil([&] { return watcher.Of("udp").size() == 2; }));
    std::vector<std::string> order;
    // Joins name and value, as in "pop0" or "udp1", so one comparison checks both order and
    // result. Pushes are left out because the query's push can fall before or after the notice's
    // removal.
    for (auto& e : watcher.Events())
        if (e.what == "pop" || e.what == "udp")
            order.push_back(e.what + std::to_string(e.value));
    // A lower bound only, as the unanswered query may already have been sent again.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order[0], "pop0"); // removed as not a query, before its send
    EXPECT_EQ(order[1], "udp1");
    EXPECT_EQ(order[2], "udp1"); // the query went out without waiting for a reply to the notice
    EXPECT_TRUE(PollUntil([&] { return peer.RequestsSeen() >= 2; }));
}

TEST(EngineAccess, ControlIsGrantedOnlyToKnownApplications)
{
    SKIP_WITHOUT_NAMESPACES();
    TestNetwork net(3);
    ASSERT_TRUE(net.IsReady()) << net.GetError();
    ScriptedPeer peer(net, 1, "Known");
    EngineHost tool;
    ASSERT_TRUE(tool.Start(net, 0, "Controller"));
    ASSERT_TRUE(PollUntil([&] { return tool.engine->Knows(peer.GetID()); }));

    // Asks for control from the given host and returns 1 for granted and 0 for refused. Negative
    // values name the step that failed: -1 connecting, -2 no answer within 5 seconds, -3 an
    // unreadable frame, -4 another message or request number.
    auto ask = [&](int host) {
        // The client is created inside the asking host's namespace so that its connection carries
        // that host's address, on which the answer depends. It is a plain socket and not the
        // scripted peer itself.
        TestNetwork::ScopedEnter enter(net, host);
        StreamingSocket client;
        if (! client.connect(IPAddress(net.GetAddress(0).c_str()), 10210, 2000))
            return -1;
        MsgQueryControlAccess query;
        query.m_RequestNumber = 31;
        Framing::CodeFrame(query);
        client.write(query.GetCodedBlock().getData(), query.GetCodedSize());
        if (client.waitUntilReady(true, 5000) != 1)
            return -2;
        MemoryBlock buffer;
        std::unique_ptr<BaseMsg> reply;
        if (Framing::ReadFrame(client, buffer, {}, reply) != Framing::kFrameOK)
            return -3;
        auto* access = dynamic_cast<MsgControlAccessReply*>(reply.get());
        if (access == nullptr || access->m_RequestNumber != 31)
            return -4;
        return access->m_Granted ? 1 : 0;
    };
    EXPECT_EQ(ask(1), 1); // from the address of a discovered application
    EXPECT_EQ(ask(2), 0); // from an address nobody announced
}

// An instance heard on two segments announces another address on each. Every discovery cycle sends one
// sequence number on all of them, so the engine takes only the record whose receiver came first: the
// first record ever and the latest can come from different segments. A unicast (a queued query, an
// answer) must still leave from the interface that reaches the address it is sent to.
TEST(EngineRoutes, AnInstanceHeardOnTwoSegmentsIsReachedWhicheverRecordCameFirst)
{
    SKIP_WITHOUT_NAMESPACES();
    TestNetwork net(2, { "duoA", "duoB" });
    ASSERT_TRUE(net.IsReady()) << net.GetError();
    // Both orders are needed: an engine that used one fixed interface for every unicast would pass
    // with one of them and fail with the other.
    for (const int first : { 0, 1 })
    {
        SCOPED_TRACE("first heard on segment " + std::to_string(first));
        QueueWatcher watcher;
        NetworkInterfaceList list;
        RecordingMonitor monitors[2];
        // Declared last, so an early return from a failed assertion destroys the engine before the
        // watcher, list and monitors.
        std::unique_ptr<TestEngine> engine;
        {
            TestNetwork::ScopedEnter enter(net, 0);
            ASSERT_TRUE(enter.IsOK());
            ASSERT_TRUE(ListInterfacesWhenUp(list, 2));
            ASSERT_EQ(list.GetInterfaceCount(), 2);
            engine = std::make_unique<TestEngine>("Controller");
            engine->SetDiscoveryAddress(&list, IPAddress("239.255.255.250"), 10201);
            ASSERT_TRUE(engine->Connect());
        }
        // From here on the index of an interface in the list doubles as its segment number, for
        // the monitors and for the addresses alike.
        for (int i = 0; i < 2; ++i)
            list.GetInterface(i)->SetMonitor(&monitors[i]);
        engine->GetRemoteApps().GetQueue().SetDebugListener(&watcher);

        // The records as the receivers hand them over: one per cycle, the first segment's, then the other's.
        const InstanceID device = InstanceID::CreateRandom();
        const auto addressOn = [&](int segment) { return net.GetAddress(1, segment); };
        // The engine's own announcements go to the group on both: only the unicasts count here.
        const auto unicasts = [&](int segment) {
            std::vector<std::string> out;
            for (auto& d : monitors[segment].Sent())
                if (d != "multicast")
                    out.push_back(d);
            return out;
        };
        // Visits the first segment and then the other: 0, 1 in the first pass and 1, 0 in the
        // second.
        for (const int segment : { first, 1 - first })
        {
            MsgDiscovery record;
            record.m_Identity.InstanceID = device;
            record.m_Identity.InstanceName = "Twice";
            record.m_Address = IPAddress(addressOn(segment).c_str());
            record.m_TcpPort = 10210;
            UDPSession session(list.GetInterface(segment)->m_Address, engine.get(), nullptr, device,
                               (uint32_t) segment + 1);
            // Hands the record straight to the engine as if it had come in on this interface,
            // which fixes the order that real discovery traffic would leave to chance.
            engine->OnIncomingMessage(list.GetInterface(segment), &session, &record);
        }
        RemoteApp* app = engine->App(device);
        ASSERT_NE(app, nullptr);
        // The second record must not replace the address learned from the first, since the checks
        // below expect the sends to go there.
        ASSERT_EQ(app->GetFirstAccessAddress().toString().std(), addressOn(first));

        EXPECT_NE(app->QueryGeneralPurposeString_Async(0x8000001), 0u);
        ASSERT_TRUE(PollUntil([&] { return ! watcher.Of("udp").empty(); }));
        EXPECT_EQ(watcher.Of("udp").front().value, 1) << "the queued query was not sent";
        // (The query may be sent again meanwhile, as nobody answers it.)
        const auto queried = unicasts(first).size();
        EXPECT_GE(queried, 1u);

        // An answer goes the same way, by unicast and not by the multicast kept for an unreachable destination.
        MsgTest answer;
        EXPECT_TRUE(engine->SendToInstanceID(device, answer, false, true));
        const auto sent = unicasts(first);
        EXPECT_GT(sent.size(), queried);
        // Builds a list as long as the recorded one with the expected address in each place, so
        // three sends have to equal three copies of it.
        EXPECT_EQ(sent, std::vector<std::string>(sent.size(), addressOn(first)));
        EXPECT_TRUE(unicasts(1 - first).empty());

        // The engine can send through the interfaces until it is destroyed, so it goes before the
        // monitors are detached.
        engine.reset();
        for (int i = 0; i < 2; ++i)
            list.GetInterface(i)->SetMonitor(nullptr);
    }
}
