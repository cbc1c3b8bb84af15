/*
 * Supplies what network tests need to watch the protocol from outside. RecordingEngine takes the
 * place of the message listener and RecordingMonitor that of an interface's monitor; both store
 * what they are told under a lock, and tests read it through accessors that return copies. Because
 * reports can come from other threads, a test usually waits with PollUntil until the expected
 * entry is there. SKIP_WITHOUT_NAMESPACES belongs at the start of a test that builds its own
 * network.
 */
#pragma once

// Shared by the protocol's network tests: a recording engine stand-in, a recording interface
// monitor and a poll helper.

#include "protocol/CNMBaseMsg.h"
#include "protocol/CNMBaseSession.h"
#include "protocol/CNMIncomingMessageListener.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMNetworkInterface.h"
#include "protocol/CNMTime.h"
#include "tests/support/NetNamespace.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace nettest
{

// The condition is checked before the clock, so one that already holds returns true without
// sleeping. It runs on the calling thread about every 10 ms and should be cheap and free of
// lasting effects.
template <class Predicate>
bool PollUntil(Predicate p, uint32_t timeoutMs = 10000)
{
    const uint32_t start = CNM::GetMillisecondCounter();
    while (! p())
    {
        // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 it
        // gives 0x20, or 32 ms.
        if (CNM::GetMillisecondCounter() - start > timeoutMs)
            return false;
        CNM::SleepMs(10);
    }
    return true;
}

/** Lists the calling thread's interfaces, waiting (within a bound that only catches a hang)
    until at least `count` are up: a fresh veth link can take a moment to come up. */
inline bool ListInterfacesWhenUp(CNM::NetworkInterfaceList& list, int count = 1)
{
    return PollUntil(
        [&] {
            // Each attempt starts the list afresh, since links that came up after the previous
            // scan would otherwise be missed. After a timeout the list holds the result of the
            // last scan.
            list.Reset();
            return list.GetInterfaceCount() >= count;
        },
        10000);
}

/** Records what reaches the engine; answers version queries on the session. */
class RecordingEngine : public CNM::IncomingMessageListener
{
public:
    struct Received
    {
        int type;
        int sessionKind; // -1 without a session
        std::string hostName;
        CNM::InstanceID target;
        uint32_t first = 0; // MsgTest's first word
    };

    bool OnIncomingMessage(CNM::NetworkInterface*, CNM::BaseSession* session, CNM::BaseMsg* msg) override
    {
        // Copies the values out, so an entry stays usable after the message and the session are
        // gone.
        Received r { msg->GetType(), session != nullptr ? session->m_Kind : -1,
                     session != nullptr ? session->GetHostName().std() : std::string(), msg->m_Target };
        if (auto* t = dynamic_cast<CNM::MsgTest*>(msg))
            r.first = t->m_First;
        {
            // The lock covers only the push. It is released before Send below, so a test can call
            // Get while a reply is being sent.
            std::lock_guard<std::mutex> l(m_Lock);
            m_Received.push_back(r);
        }
        // The entry is stored before the reply goes out, so whoever has received the reply can
        // already find the query in the list. Taking over the request number lets the asker match
        // the answer to its question.
        if (msg->GetType() == 21 && session != nullptr)
        {
            CNM::MsgVersionInfoReply reply;
            reply.m_RequestNumber = msg->m_RequestNumber;
            reply.m_VersionInfo = 0x0000000300010002ull;
            session->Send(&reply);
        }
        return true;
    }
    void OnTCPServerStarted() override { ++started; }
    void OnTCPServerConnectionChange() override { ++changes; }
    bool SendToInstanceID(const CNM::InstanceID&, CNM::BaseMsg&, bool, bool) override { return false; }

    // Returns a copy, which a caller can walk through while new messages are still being added.
    std::vector<Received> Get()
    {
        std::lock_guard<std::mutex> l(m_Lock);
        return m_Received;
    }
    size_t Count() { return Get().size(); }

    std::atomic<int> started { 0 }, changes { 0 };

private:
    std::mutex m_Lock;
    std::vector<Received> m_Received;
};

/** Records the log lines of one interface. */
class RecordingMonitor : public CNM::NetworkInterface::MonitoringListener
{
public:
    void NetworkInterfaceMonitoring_Log(const CNM::NetworkInterface*, const CNM::String& text) override
    {
        std::lock_guard<std::mutex> l(m_Lock);
        m_Lines.push_back(text.std());
    }
    void NetworkInterfaceMonitoring_UDPReceived(const CNM::NetworkInterface*, CNM::BaseMsg*,
                                                const CNM::InstanceID&) override
    {
        ++udpReceived;
    }
    void NetworkInterfaceMonitoring_UDPSent(const CNM::NetworkInterface*, CNM::BaseMsg*, bool multicast,
                                            const CNM::String& d) override
    {
        std::lock_guard<std::mutex> l(m_Lock);
        // Multicast sends are stored under one fixed word and others under their destination text,
        // so tests can count both kinds in the same list.
        m_Sent.push_back(multicast ? std::string("multicast") : d.std());
    }
    void NetworkInterfaceMonitoring_TCPReceived(const CNM::NetworkInterface*, CNM::BaseRemoteApp*,
                                                CNM::BaseMsg*) override
    {
        ++tcpReceived;
    }
    void NetworkInterfaceMonitoring_TCPSend(const CNM::NetworkInterface*, CNM::BaseRemoteApp*, CNM::BaseMsg*) override
    {
        ++tcpSent;
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> l(m_Lock);
        return m_Lines;
    }
    std::vector<std::string> Sent()
    {
        std::lock_guard<std::mutex> l(m_Lock);
        return m_Sent;
    }
    // Counts lines that equal the text completely; part of a line does not match. It works on the
    // copy from Lines, so the monitor can go on logging meanwhile.
    int CountOf(const std::string& line)
    {
        int n = 0;
        for (auto& l : Lines())
            n += l == line ? 1 : 0;
        return n;
    }
    bool Has(const std::string& line) { return CountOf(line) > 0; }

    std::atomic<int> udpReceived { 0 }, tcpReceived { 0 }, tcpSent { 0 };

private:
    std::mutex m_Lock;
    std::vector<std::string> m_Lines, m_Sent;
};

// GTEST_SKIP returns from the function it stands in, so the macro has to be used directly in the
// test body; inside a helper it would leave only the helper. The do-while form makes it one
// statement, which also fits after an if without braces.
#define SKIP_WITHOUT_NAMESPACES()                                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        std::string reason_;                                                                                           \
        if (! testsupport::TestNetwork::CanCreate(reason_))                                                            \
            GTEST_SKIP() << reason_;                                                                                   \
    } while (false)

} // namespace nettest
