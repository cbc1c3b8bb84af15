/*
 * Feeds each multicast datagram of the group to many engines from shared sockets. Start opens one
 * socket per usable interface and puts it on the loop; a readable socket calls Read, which drains
 * it and passes each datagram to Dispatch, which filters it and then decodes it for each engine.
 * The engine list and the sibling ids are under m_Lock, so Add may run while datagrams arrive.
 */
#include "tests/support/devsim/DevSimGroupReceiver.h"

#include "protocol/CNMFraming.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMNetworkInterfaceCommunicationPort.h"
#include "protocol/CNMTime.h"

namespace devsim
{
GroupReceiver::GroupReceiver(const CNM::IPAddress& group, int port) : m_Group(group), m_Port(port) {}

GroupReceiver::~GroupReceiver()
{
    // m_pLoop is null when Start was never called. The sockets leave the loop before m_Sockets is
    // destroyed, as each calls back into this object.
    if (m_pLoop != nullptr)
        for (auto& s : m_Sockets)
            m_pLoop->Remove(*s);
}

void GroupReceiver::Add(CNM::Engine& engine)
{
    engine.SetListensToGroup(false);
    std::lock_guard<std::mutex> l(m_Lock);
    m_Engines.push_back(&engine);
    // The id is read once, here, so the engine's identity must already be final: Dispatch would
    // not recognise a sibling by a later id.
    m_Siblings.insert(engine.GetIdentity().InstanceID);
}

bool GroupReceiver::Start(CNM::NetworkInterfaceList& interfaces, CNM::SocketLoop& loop)
{
    m_pLoop = &loop;
    for (int i = 0; i < interfaces.GetInterfaceCount(); ++i)
    {
        auto* itf = interfaces.GetInterface(i);
        // As the engine: loopback is never used.
        if (itf == nullptr || itf->m_Address == CNM::IPAddress(127, 0, 0, 1))
            continue;
        // Bound as the engine's own group receiver is: any address, the port shared.
        auto socket = std::make_unique<Socket>();
        socket->owner = this;
        socket->address = itf->m_Address;
        socket->socket = std::make_unique<CNM::DatagramSocket>(false);
        auto& s = *socket->socket;
        // Port reuse has to be set before the bind, as sockets for several interfaces bind the
        // same port. The loop comes last, so a socket that failed an earlier step is never watched
        // and is simply destroyed.
        if (s.getHandle() < 0 || ! s.setEnablePortReuse(true) || ! s.bindToPort(m_Port)
            || ! s.joinMulticast(m_Group, itf->m_Address) || ! loop.Add(*socket))
            continue;
        m_Sockets.push_back(std::move(socket));
    }
    return ! m_Sockets.empty();
}

void GroupReceiver::Read(const Socket& from)
{
    for (;;)
    {
        if (! m_Buffer.ensureCapacity(CNM::Framing::kMaxDatagram) || ! m_Buffer.reset(0))
            return;
        CNM::IPAddress senderAddress;
        int senderPort = 0;
        const int n = from.socket->read(m_Buffer.getData(), CNM::Framing::kMaxDatagram, senderAddress, senderPort);
        if (n <= 0)
            return;
        m_Buffer.setSize(n);
        // Stamped before Dispatch takes its lock, so a wait there does not make the datagram look
        // later.
        Dispatch(from, m_Buffer, senderAddress, CNM::GetMillisecondCounter());
    }
}

bool GroupReceiver::IsSimulatedAnnouncement(const CNM::MemoryBlock& datagram)
{
    // Announcements carry no target, so a decoding for nobody in particular sees them.
    bool simulated = false;
    // One matching record is enough to mark the whole datagram.
    CNM::Framing::SplitDatagram(
        datagram, CNM::InstanceID(), nullptr, [](const char*) {},
        [&simulated](CNM::BaseMsg* msg, const CNM::InstanceID&, uint32_t) {
            if (auto* discovery = dynamic_cast<CNM::MsgDiscovery*>(msg))
                simulated = simulated || discovery->m_Identity.ModelName == CNM::String(kModelName);
        });
    return simulated;
}

void GroupReceiver::Dispatch(const Socket& from, const CNM::MemoryBlock& datagram, const CNM::IPAddress& senderAddress,
                             uint32_t arrivedMs)
{
    // Held across the engines' handlers too: a handler that called Add would deadlock, as the
    // mutex is not recursive.
    std::lock_guard<std::mutex> l(m_Lock);
    CNM::InstanceID sender;
    // Drops whatever a sibling sent, not just announcements, and does so before the costlier full
    // decoding below.
    if (CNM::Framing::FirstRecordSender(datagram, sender) && m_Siblings.count(sender) != 0)
        return;
    if (IsSimulatedAnnouncement(datagram))
        return;

    for (auto* engine : m_Engines)
    {
        // The engine's port on the interface the datagram came in on; none while the device is silent.
        for (int p = 0;; ++p)
        {
            auto port = engine->GetPorts().GetPort(p);
            if (port == nullptr)
                break;
            auto* itf = port->GetInterface();
            if (port->IsStopped() || itf == nullptr || itf->m_Address != from.address)
                continue;
            // Decoded anew for each engine, because the records are read for that port's own id
            // and the handler stamps the message it gets.
            CNM::Framing::SplitDatagram(
                datagram, port->m_pSender != nullptr ? port->m_pSender->GetOwnID() : CNM::InstanceID(), nullptr,
                [itf](const char* text) { itf->Monitor_Log(text); },
                [&](CNM::BaseMsg* msg, const CNM::InstanceID& recordSender, uint32_t sequence) {
                    msg->m_CreatedMs = arrivedMs;
                    itf->Monitor_UDPReceived(msg, recordSender);
                    port->OnMulticastReceived_NetworkThread(itf, msg, senderAddress, recordSender, sequence);
                });
            // One port per engine is enough; going on could deliver the datagram twice.
            break;
        }
    }
}
} // namespace devsim
