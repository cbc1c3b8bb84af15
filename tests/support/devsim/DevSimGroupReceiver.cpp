#include "tests/support/devsim/DevSimGroupReceiver.h"

#include "protocol/CNMFraming.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMNetworkInterfaceCommunicationPort.h"
#include "protocol/CNMTime.h"

#include <cstdio>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace devsim
{
GroupReceiver::GroupReceiver(const CNM::IPAddress& group, int port) : m_Group(group), m_Port(port) {}

GroupReceiver::~GroupReceiver()
{
    m_Stop = true;
    if (m_WakeFd >= 0)
    {
        const uint64_t one = 1;
        if (write(m_WakeFd, &one, sizeof(one)) < 0)
            std::perror("devsim: group receiver wake");
    }
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_WakeFd >= 0)
        close(m_WakeFd);
}

void GroupReceiver::Add(CNM::Engine& engine)
{
    engine.SetListensToGroup(false);
    std::lock_guard<std::mutex> l(m_Lock);
    m_Engines.push_back(&engine);
    m_Siblings.insert(engine.GetIdentity().InstanceID);
}

bool GroupReceiver::Start(CNM::NetworkInterfaceList& interfaces)
{
    for (int i = 0; i < interfaces.GetInterfaceCount(); ++i)
    {
        auto* itf = interfaces.GetInterface(i);
        // As the engine: loopback is never used.
        if (itf == nullptr || itf->m_Address == CNM::IPAddress(127, 0, 0, 1))
            continue;
        // Bound as the engine's own group receiver is: any address, the port shared.
        auto socket = std::make_unique<CNM::DatagramSocket>(false);
        if (socket->getHandle() < 0 || ! socket->setEnablePortReuse(true) || ! socket->bindToPort(m_Port)
            || ! socket->joinMulticast(m_Group, itf->m_Address))
            continue;
        m_Sockets.push_back({ itf->m_Address, std::move(socket) });
    }
    if (m_WakeFd < 0)
        m_WakeFd = eventfd(0, EFD_CLOEXEC);
    if (m_Sockets.empty() || m_WakeFd < 0)
        return false;
    m_Thread = std::thread([this] { Run(); });
    return true;
}

void GroupReceiver::Run()
{
    pthread_setname_np(pthread_self(), "devsim group");
    std::vector<pollfd> fds;
    for (auto& s : m_Sockets)
        fds.push_back({ s.socket->getHandle(), POLLIN, 0 });
    fds.push_back({ m_WakeFd, POLLIN, 0 });

    CNM::MemoryBlock buffer(CNM::Framing::kMaxDatagram);
    while (! m_Stop)
    {
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue; // EINTR
        for (size_t i = 0; i < m_Sockets.size(); ++i)
        {
            if ((fds[i].revents & POLLIN) == 0)
                continue;
            // Everything that waits on this socket, so that a burst costs one wake-up.
            for (;;)
            {
                if (! buffer.ensureCapacity(CNM::Framing::kMaxDatagram) || ! buffer.reset(0))
                    break;
                CNM::IPAddress senderAddress;
                int senderPort = 0;
                const int n =
                    m_Sockets[i].socket->read(buffer.getData(), CNM::Framing::kMaxDatagram, senderAddress, senderPort);
                if (n <= 0)
                    break;
                buffer.setSize(n);
                Dispatch(m_Sockets[i], buffer, senderAddress, CNM::GetMillisecondCounter());
            }
        }
    }
}

bool GroupReceiver::IsSimulatedAnnouncement(const CNM::MemoryBlock& datagram)
{
    // Announcements carry no target, so a decoding for nobody in particular sees them.
    bool simulated = false;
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
    std::lock_guard<std::mutex> l(m_Lock);
    CNM::InstanceID sender;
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
            CNM::Framing::SplitDatagram(
                datagram, port->m_pSender != nullptr ? port->m_pSender->GetOwnID() : CNM::InstanceID(), nullptr,
                [itf](const char* text) { itf->Monitor_Log(text); },
                [&](CNM::BaseMsg* msg, const CNM::InstanceID& recordSender, uint32_t sequence) {
                    msg->m_CreatedMs = arrivedMs;
                    itf->Monitor_UDPReceived(msg, recordSender);
                    port->OnMulticastReceived_NetworkThread(itf, msg, senderAddress, recordSender, sequence);
                });
            break;
        }
    }
}
} // namespace devsim
