/*
 * Runs the endpoints of one interface and funnels what they receive into the engine. Open creates
 * the server, sender and receivers, hands them to a port and starts the receivers; the constructor
 * makes the port their listener, so datagrams and TCP messages enter its two message handlers, are
 * counted, and go on to OnIncomingMessage. A stop needs RequestStop first and then TryFinishStop,
 * called again until it gives true; that detaches the listeners and sets m_Stopped, which the
 * handlers check before anything else.
 */
#include "protocol/CNMNetworkInterfaceCommunicationPort.h"

#include "protocol/CNMBaseMsg.h"
#include "protocol/CNMIncomingMessageListener.h"
#include "protocol/CNMNetworkInterface.h"
#include "protocol/CNMNetworkInterfaceCommunicationPortCollection.h"
#include "protocol/CNMTime.h"
#include "protocol/CNMUDPSession.h"

#include <cstring>

namespace CNM
{

// The engine, interface and collection are kept as plain pointers and must outlive the port, while
// the sender, server and receivers are held by reference. Both receivers get the same listener, so
// group and unicast datagrams share one handler.
NetworkInterfaceCommunicationPort::NetworkInterfaceCommunicationPort(
    IncomingMessageListener* engine, NetworkInterface* itf, UDPSender* sender, TCPServer* server,
    MulticastReceiver* multicastReceiver, MulticastReceiver* unicastReceiver,
    NetworkInterfaceCommunicationPortCollection* collection)
    : m_pEngine(engine), m_pInterface(itf), m_pSender(sender), m_pServer(server),
      m_pMulticastReceiver(multicastReceiver), m_pUnicastReceiver(unicastReceiver), m_pCollection(collection)
{
    if (m_pServer != nullptr)
        m_pServer->SetListener(this);
    if (m_pMulticastReceiver != nullptr)
        m_pMulticastReceiver->SetListener(this);
    if (m_pUnicastReceiver != nullptr)
        m_pUnicastReceiver->SetListener(this);
}

NetworkInterfaceCommunicationPort::~NetworkInterfaceCommunicationPort()
{
    if (! m_Stopped)
    {
        RequestStop();
        // One attempt each, as the owner normally finished the stop already; the members'
        // own destructors stop whatever is still running.
        bool done = m_pServer == nullptr || m_pServer->FinishStop();
        // FinishStop stands left of the && so that it runs even when an earlier part has not
        // finished.
        done = (m_pMulticastReceiver == nullptr || m_pMulticastReceiver->FinishStop()) && done;
        done = (m_pUnicastReceiver == nullptr || m_pUnicastReceiver->FinishStop()) && done;
        if (done)
            _DetachAndMarkStopped();
    }
    // Repeated here for the case where the stop did not finish: the parts are reference counted
    // and may outlive the port, and must not call a destroyed listener.
    if (m_pServer != nullptr)
        m_pServer->SetListener(nullptr);
    if (m_pMulticastReceiver != nullptr)
        m_pMulticastReceiver->SetListener(nullptr);
    if (m_pUnicastReceiver != nullptr)
        m_pUnicastReceiver->SetListener(nullptr);
}

NetworkInterfaceCommunicationPort::Ptr
NetworkInterfaceCommunicationPort::Open(IncomingMessageListener* engine, NetworkInterface* itf, const IPAddress& group,
                                        int groupPort, const InstanceID& own,
                                        NetworkInterfaceCommunicationPortCollection* collection, bool& connected,
                                        int firstTcpPort, bool listenToGroup, SocketLoop* loop)
{
    connected = false;
    ReferenceCountedObjectPointer<TCPServer> server(new TCPServer(itf));
    server->SetLoop(loop);
    int tcpPort = 0;
    // The step of 2 leaves the number after each candidate for the unicast receiver: with 10210
    // and 10212 taken, the third try gives TCP 10214 and unicast 10215. If all 100 tries fail,
    // tcpPort stays 0 and the port is built without a server.
    for (int i = 0; i < 100; ++i)
    {
        if (server->Open(firstTcpPort + 2 * i))
        {
            tcpPort = firstTcpPort + 2 * i;
            break;
        }
    }

    ReferenceCountedObjectPointer<UDPSender> sender(new UDPSender(own, itf));
    if (! sender->Open(group, groupPort))
        return nullptr;

    ReferenceCountedObjectPointer<MulticastReceiver> multicastReceiver(new MulticastReceiver());
    ReferenceCountedObjectPointer<MulticastReceiver> unicastReceiver(new MulticastReceiver());
    multicastReceiver->SetLoop(loop);
    unicastReceiver->SetLoop(loop);
    Ptr port(new NetworkInterfaceCommunicationPort(engine, itf, sender.get(), tcpPort != 0 ? server.get() : nullptr,
                                                   multicastReceiver.get(), unicastReceiver.get(), collection));
    // Added before the receivers start, so a message handled right after the start can already
    // find the port in the collection.
    if (collection != nullptr)
        collection->AddPort(port.get());

    // A group receiver that is not wanted counts as success, so connected then depends on the
    // unicast receiver alone.
    const bool multicastOK = ! listenToGroup || multicastReceiver->StartListeningMultiCast(itf, group, groupPort, own);
    // Without a TCP server the unicast port still follows the group's neighbour rule: the port
    // after the first TCP port, so peers that guess it from the group default still reach it.
    const int unicastPort = (tcpPort != 0 ? tcpPort : firstTcpPort) + 1;
    const bool unicastOK = unicastReceiver->StartListeningUnicast(itf, unicastPort, own);
    connected = multicastOK && unicastOK;
    return port;
}

// Gives 0 when Open found no free TCP port.
int NetworkInterfaceCommunicationPort::GetTCPPort() const
{
    return m_pServer != nullptr ? m_pServer->GetPort() : 0;
}

int NetworkInterfaceCommunicationPort::GetUnicastPort() const
{
    return m_pUnicastReceiver != nullptr ? m_pUnicastReceiver->GetPort() : 0;
}

// Asks all three before any FinishStop, so they can wind down side by side. m_Stopped stays false
// meanwhile, so messages still reach the engine until the stop completes.
void NetworkInterfaceCommunicationPort::RequestStop()
{
    if (m_pServer != nullptr)
        m_pServer->StopAsync();
    if (m_pMulticastReceiver != nullptr)
        m_pMulticastReceiver->RequestStop();
    if (m_pUnicastReceiver != nullptr)
        m_pUnicastReceiver->RequestStop();
}

bool NetworkInterfaceCommunicationPort::TryFinishStop()
{
    if (m_Stopped)
        return true;
    bool done = m_pServer == nullptr || m_pServer->FinishStop();
    done = (m_pMulticastReceiver == nullptr || m_pMulticastReceiver->FinishStop()) && done;
    done = (m_pUnicastReceiver == nullptr || m_pUnicastReceiver->FinishStop()) && done;
    if (done)
        _DetachAndMarkStopped();
    return done;
}

// Sets the flag last, so whoever sees IsStopped true knows the listeners are already cleared.
void NetworkInterfaceCommunicationPort::_DetachAndMarkStopped()
{
    if (m_pServer != nullptr)
        m_pServer->SetListener(nullptr);
    if (m_pMulticastReceiver != nullptr)
        m_pMulticastReceiver->SetListener(nullptr);
    if (m_pUnicastReceiver != nullptr)
        m_pUnicastReceiver->SetListener(nullptr);
    m_Stopped = true;
}

void NetworkInterfaceCommunicationPort::UpdateStatistics(uint32_t nowMs)
{
    // Unsigned subtraction keeps the interval right when the millisecond counter wraps: a start of
    // 0xFFFFFF00 and a now of 0x300 give 1024.
    if (nowMs - m_BankStartMs.load() < 1000)
        return;
    // The bank switched to still holds counts from its previous turn and is cleared; the other
    // keeps the period just ended.
    const bool bank = ! m_CurrentBank.load();
    m_CurrentBank = bank;
    for (int i = 0; i < 1000; ++i)
        m_Histogram[(bank ? 1000 : 0) + i].store(0, std::memory_order_relaxed);
    m_BankStartMs = nowMs;
}

void NetworkInterfaceCommunicationPort::_CountArrival(BaseMsg* msg)
{
    ++m_ReceivedCount;
    if (msg->m_CreatedMs == 0) // the UDP receiver stamps its arrival; a TCP frame is stamped here
        msg->m_CreatedMs = GetMillisecondCounter();
    // One cell per millisecond within the second, the second bank starting at 1000: a stamp of
    // 12345 lands in cell 345 or 1345.
    const uint32_t slot = msg->m_CreatedMs % 1000 + (m_CurrentBank.load() ? 1000 : 0);
    m_Histogram[slot].fetch_add(1, std::memory_order_relaxed);
}

void NetworkInterfaceCommunicationPort::OnMulticastReceived_NetworkThread(NetworkInterface* itf, BaseMsg* msg,
                                                                          const IPAddress& senderAddress,
                                                                          const InstanceID& sender, uint32_t sequence)
{
    if (m_Stopped || msg == nullptr)
        return;
    _CountArrival(msg);
    if (m_pEngine == nullptr)
        return;
    // Without a sender ID there is nobody to address a session to, so the engine gets the message
    // with a null session.
    if (sender.isNull())
    {
        m_pEngine->OnIncomingMessage(itf, nullptr, msg);
        return;
    }
    // The session lives on the stack and ends with this call; the engine must not keep its
    // address.
    UDPSession session(itf != nullptr ? itf->m_Address : IPAddress(), m_pEngine, this, sender, sequence);
    session.m_SourceAddress = senderAddress;
    m_pEngine->OnIncomingMessage(itf, &session, msg);
}

void NetworkInterfaceCommunicationPort::OnTCPServerStarted()
{
    if (m_pEngine != nullptr)
        m_pEngine->OnTCPServerStarted();
}

void NetworkInterfaceCommunicationPort::OnTCPServerConnectionChange()
{
    if (m_pEngine != nullptr)
        m_pEngine->OnTCPServerConnectionChange();
}

void NetworkInterfaceCommunicationPort::OnTCPServerMessage_NetworkThread(NetworkInterface* itf,
                                                                         TCPServerSession* session, BaseMsg* msg)
{
    if (m_Stopped || msg == nullptr)
        return;
    // Counted before the engine check, so arrivals show in the statistics even on a port without
    // an engine.
    _CountArrival(msg);
    if (m_pEngine != nullptr)
        m_pEngine->OnIncomingMessage(itf, session, msg);
}

} // namespace CNM
