/*
 * Supplies the engine side of the protocol tests: an engine whose callbacks count or store what
 * happens, a bundle that connects it on a chosen host, and a helper that turns an asynchronous
 * string query into a blocking call. Callbacks write while the test thread polls, so the counters
 * are atomic and the recorded lists share one mutex. Teardown has a fixed order: the engine stops
 * before the records, monitor and interface list it uses go away.
 */
#pragma once

// An engine subclass that records its callbacks, and a host bundle (interface list, engine,
// monitor) created inside a test host's namespace.

#include "protocol/CNMEngine.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMRemoteApp.h"
#include "tests/protocol/NetworkTestSupport.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace nettest
{

class TestEngine : public CNM::Engine
{
public:
    explicit TestEngine(const char* name, uint32_t systemID = 0)
    {
        CNM::Identity id;
        id.ApplicationKind = 3;
        id.InstanceName = name;
        // Random for each object, so engines that share the rest of this identity still count as
        // different instances.
        id.InstanceID = CNM::InstanceID::CreateRandom();
        id.ManufacturerName = "Korvane";
        id.ManufacturerCode = 2;
        id.ModelName = "Tarvik";
        id.ModelCode = 8;
        id.ModelSubCode = 1;
        id.SystemID = systemID;
        SetIdentity(id);
        GetRemoteApps().m_FullObjects = true;
    }
    // Shuts down here and not in the base destructor, because by then the lock and the lists below
    // are gone and virtual calls no longer reach these overrides.
    ~TestEngine() override { Shutdown(); }

    void OnConnect() override { ++connects; }
    void OnDisconnect() override { ++disconnects; }
    void OnTimer(uint32_t) override { ++ticks; }
    void OnInstanceNameConflictSolved() override { ++conflicts; }
    void OnNewRemoteApp(CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp>) override { ++newApps; }
    void OnRemoteAppRefused(const CNM::InstanceID&) override { ++refusedApps; }
    void OnRemoteAppLost(CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp> app) override
    {
        std::lock_guard<std::mutex> l(m_Lock);
        lost.push_back(app->GetInstanceID());
    }
    bool OnRemoteAppPresenceStatus(CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp> app,
                                   CNM::RemoteAppPresenceStatus status) override
    {
        uint32_t heardMs;
        {
            // The application's lock is released before m_Lock is taken, so the two are never held
            // together here and need no common order.
            CNM::ScopedLock al(app->m_Lock);
            heardMs = app->m_LastHeardMs;
        }
        std::lock_guard<std::mutex> l(m_Lock);
        statusChanges.push_back({ app->GetInstanceID(), status, CNM::GetMillisecondCounter(), heardMs });
        return true;
    }
    void OnTestMessage(const CNM::InstanceID& source, CNM::MsgTest* msg) override
    {
        std::lock_guard<std::mutex> l(m_Lock);
        tests.push_back({ source, msg->m_First });
    }
    void OnQueryGeneralPurposeString(uint32_t id, CNM::String& text) override
    {
        std::lock_guard<std::mutex> l(m_Lock);
        auto found = strings.find(id);
        // An ID without an entry leaves the caller's text as it came in.
        if (found != strings.end())
            text = found->second;
    }

    bool Knows(const CNM::InstanceID& id) { return GetRemoteApps().FindDevice(id) != nullptr; }
    CNM::RemoteApp* App(const CNM::InstanceID& id)
    {
        // The counted reference ends with this statement, so the raw pointer is good only while
        // something else, such as the engine's own list, holds the application. The result is null
        // for an unknown ID or an object of another type.
        return dynamic_cast<CNM::RemoteApp*>(GetRemoteApps().FindDevice(id).get());
    }
    // Counts matching messages from all senders together, which lets a test detect duplicates that
    // GotTest would hide.
    int TestCount(uint32_t first)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        int n = 0;
        for (auto& t : tests)
            n += t.second == first ? 1 : 0;
        return n;
    }
    bool GotTest(uint32_t first)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        for (auto& t : tests)
            if (t.second == first)
                return true;
        return false;
    }

    struct StatusChange
    {
        CNM::InstanceID id;
        CNM::RemoteAppPresenceStatus status;
        uint32_t atMs;
        // Subtracted from atMs it gives the length of the silence: heard at 4000 and changed at
        // 7000 means 3000 ms.
        uint32_t heardMs; // when the engine last heard the application, as of the change
    };
    std::vector<StatusChange> StatusChanges()
    {
        std::lock_guard<std::mutex> l(m_Lock);
        return statusChanges;
    }
    bool WasLost(const CNM::InstanceID& id)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        for (auto& x : lost)
            if (x == id)
                return true;
        return false;
    }

    std::atomic<int> connects { 0 }, disconnects { 0 }, ticks { 0 }, conflicts { 0 }, newApps { 0 }, refusedApps { 0 };
    std::map<uint32_t, CNM::String> strings; // set before connecting

private:
    std::mutex m_Lock;
    std::vector<std::pair<CNM::InstanceID, uint32_t>> tests;
    std::vector<CNM::InstanceID> lost;
    std::vector<StatusChange> statusChanges;
};

/** One engine on one test host, created and connected inside the host's namespace. */
struct EngineHost
{
    CNM::NetworkInterfaceList list;
    RecordingMonitor monitor;
    std::unique_ptr<TestEngine> engine;

    bool Start(const testsupport::TestNetwork& net, int host, const char* name, uint32_t systemID = 0,
               bool connect = true)
    {
        // The namespace is entered only for the duration of Start; sockets opened by Connect stay
        // in it afterwards.
        testsupport::TestNetwork::ScopedEnter enter(net, host);
        if (! enter.IsOK())
            return false;
        ListInterfacesWhenUp(list);
        // Only the first interface is monitored, so sends through others are not recorded.
        if (list.GetInterfaceCount() > 0)
            list.GetInterface(0)->SetMonitor(&monitor);
        engine = std::make_unique<TestEngine>(name, systemID);
        engine->SetDiscoveryAddress(&list, CNM::IPAddress("239.255.255.250"), 10201);
        // With connect false the engine is created and configured but left unconnected, and the
        // result is true.
        return ! connect || engine->Connect();
    }
    ~EngineHost()
    {
        // The engine goes first because it may still send through the interfaces. The monitor is
        // detached next, as members are destroyed in reverse order and it would otherwise be gone
        // before the list that points to it.
        engine.reset();
        for (int i = 0; i < list.GetInterfaceCount(); ++i)
            list.GetInterface(i)->SetMonitor(nullptr);
    }
};

/** Asks a remote application for a general-purpose string and waits for its reply: the reply's text, or
    nothing when the query could not be sent or no reply came within the time. */
inline std::optional<std::string> QueryGeneralPurposeString(CNM::RemoteApp& app, uint32_t id, uint32_t timeoutMs = 5000)
{
    struct Reply : CNM::RemoteAppListener
    {
        void RemoteApp_OnGeneralPurposeStringReply(CNM::RemoteApp*, CNM::MsgGeneralPurposeStringReply* r) override
        {
            // Accepts the first string reply from the application without comparing its ID, so no
            // other string query to it should be pending.
            std::lock_guard<std::mutex> l(m);
            text = r->m_Text.std();
            answered = true;
        }
        std::optional<std::string> Get()
        {
            std::lock_guard<std::mutex> l(m);
            // The separate flag lets an empty text count as an answer.
            return answered ? std::optional<std::string>(text) : std::nullopt;
        }
        std::mutex m;
        std::string text;
        bool answered = false;
    } reply;
    app.AddListener(&reply);
    const bool sent = app.QueryGeneralPurposeString_Async(id) != 0;
    // A request number of 0 means the query was not queued, and the wait is then skipped.
    const bool answered = sent && PollUntil([&] { return reply.Get().has_value(); }, timeoutMs);
    // Reached on success and failure alike, since the listener is a local object and a late reply
    // must not find it still registered.
    app.RemoveListener(&reply);
    return answered ? reply.Get() : std::nullopt;
}

} // namespace nettest
