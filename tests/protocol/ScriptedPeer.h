/*
 * Plays a remote instance on the test network with two sockets and one thread. The thread sends a
 * discovery record about once a second, waits briefly for requests on the unicast socket and
 * passes each decoded message to the script, whose replies go back to the sender's address. Tests
 * may change the script, the announcing and the reply port while it runs, so that state is atomic
 * or guarded by m_Lock. Without a script, requests are counted but not answered.
 */
#pragma once

// A protocol instance written by hand for tests: it announces itself with discovery records
// and answers UDP requests the way a script says (or not at all), so the engine can be
// tested against silent, wrong and hostile peers.

#include "protocol/CNMFraming.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMSockets.h"
#include "tests/support/NetNamespace.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace nettest
{

class ScriptedPeer
{
public:
    using Script = std::function<std::vector<std::unique_ptr<CNM::BaseMsg>>(CNM::BaseMsg& request)>;

    ScriptedPeer(const testsupport::TestNetwork& net, int host, const char* name, uint16_t tcpPort = 10210,
                 bool announce = true)
        : m_Address(net.GetAddress(host).c_str()), m_TcpPort(tcpPort)
    {
        m_Announcing = announce;
        m_Identity.InstanceID = CNM::InstanceID::CreateRandom();
        m_Identity.InstanceName = name;
        m_Identity.ManufacturerCode = 2;
        m_Identity.ModelCode = 77;
        m_Identity.ManufacturerName = "Korvane";
        m_Identity.ModelName = "Scripted";

        // Entered before the sockets are made, because on Linux a socket belongs to the network
        // namespace in which it was created.
        testsupport::TestNetwork::ScopedEnter enter(net, host);
        m_Multicast = std::make_unique<CNM::DatagramSocket>(false);
        m_Multicast->bindToPort(0, m_Address);
        m_Multicast->setMulticastInterface(m_Address);
        m_Unicast = std::make_unique<CNM::DatagramSocket>(false);
        // The unicast port is one above the TCP port, so the default 10210 gives 10211. The
        // announcement carries only the TCP port.
        m_Unicast->bindToPort(tcpPort + 1, m_Address);
        // Started last, since _Run uses both sockets and the identity straight away.
        m_Thread = std::thread([this] { _Run(); });
    }

    ~ScriptedPeer()
    {
        // The flag must be set before the join, or the join would not return. The loop looks at it
        // after each wait of at most 50 ms. Joining here also keeps the sockets alive until the
        // thread has finished with them.
        m_Stop = true;
        m_Thread.join();
    }

    // Takes effect with the next request. A script that is already running goes on as a copy, so
    // what it captured must outlive that call.
    void SetScript(Script s)
    {
        std::lock_guard<std::mutex> l(m_Lock);
        m_Script = std::move(s);
    }
    const CNM::InstanceID& GetID() const { return m_Identity.InstanceID; }
    void SetAnnouncing(bool on) { m_Announcing = on; }
    int RequestsSeen() const { return m_Requests.load(); }
    /** Where the last request came from: a late answer goes there. */
    CNM::IPAddress LastSender()
    {
        std::lock_guard<std::mutex> l(m_Lock);
        return m_LastSender;
    }

    /** Sends a reply of our own making to the engine's unicast port. */
    void SendTo(const CNM::IPAddress& engine, int port, CNM::BaseMsg& msg, uint32_t sequence = 0)
    {
        // Zero stands for the next number of the peer's own counter, the same one the
        // announcements use. Any other value is sent as it is and leaves the counter alone, so a
        // test can repeat or skip numbers.
        CNM::Framing::CodeRecord(msg, sequence != 0 ? sequence : ++m_Sequence, m_Identity.InstanceID);
        m_Unicast->write(engine, port, msg.GetCodedBlock().getData(), msg.GetCodedSize());
    }

    // Replies go to this port at the sender's address, not to the port the request came from.
    std::atomic<int> replyPort { 10211 };

private:
    void _Announce()
    {
        CNM::MsgDiscovery record;
        record.m_Identity = m_Identity;
        record.m_Address = m_Address;
        record.m_TcpPort = m_TcpPort;
        CNM::Framing::CodeRecord(record, ++m_Sequence, m_Identity.InstanceID);
        m_Multicast->write(CNM::IPAddress("239.255.255.250"), 10201, record.GetCodedBlock().getData(),
                           record.GetCodedSize());
    }

    void _Run()
    {
        uint32_t lastAnnounce = 0;
        CNM::MemoryBlock buffer;
        while (! m_Stop)
        {
            const uint32_t now = CNM::GetMillisecondCounter();
            // The unsigned difference survives a wrap of the counter. As the wait below can take
            // 50 ms, announcements are at least a second apart, not exactly one.
            if (m_Announcing && now - lastAnnounce >= 1000)
            {
                lastAnnounce = now;
                _Announce();
            }
            if (m_Unicast->waitUntilReady(true, 50) != 1)
                continue;
            // Restored to full size in each round, because setSize below shrinks it to the
            // datagram just read.
            buffer.reset(2048);
            CNM::IPAddress from;
            int fromPort = 0;
            const int n = m_Unicast->read(buffer.getData(), 2048, from, fromPort);
            if (n <= 0)
                continue;
            buffer.setSize(n);
            CNM::Framing::SplitDatagram(
                buffer, m_Identity.InstanceID, nullptr, [](const char*) {},
                [&](CNM::BaseMsg* msg, const CNM::InstanceID&, uint32_t) {
                    // Counted before the script is looked up, so RequestsSeen includes requests
                    // that stay unanswered.
                    ++m_Requests;
                    Script script;
                    {
                        std::lock_guard<std::mutex> l(m_Lock);
                        // The script is copied under the lock and called after it is released. It
                        // may therefore call LastSender or SetScript itself, which would deadlock
                        // on the non-recursive mutex otherwise.
                        script = m_Script;
                        m_LastSender = from;
                    }
                    if (! script)
                        return;
                    for (auto& reply : script(*msg))
                        SendTo(from, replyPort, *reply);
                });
        }
    }

    // Identity, address and TCP port are written only in the constructor, before the thread
    // starts, so both sides read them without the lock.
    CNM::Identity m_Identity;
    CNM::IPAddress m_Address;
    uint16_t m_TcpPort;
    std::unique_ptr<CNM::DatagramSocket> m_Multicast, m_Unicast;
    std::mutex m_Lock;
    Script m_Script;
    CNM::IPAddress m_LastSender;
    std::atomic<bool> m_Stop { false }, m_Announcing { true };
    std::atomic<int> m_Requests { 0 };
    std::atomic<uint32_t> m_Sequence { 100 };
    std::thread m_Thread;
};

} // namespace nettest
