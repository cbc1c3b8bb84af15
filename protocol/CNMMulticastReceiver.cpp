#include "protocol/CNMMulticastReceiver.h"

#include "protocol/CNMFraming.h"
#include "protocol/CNMNetworkInterface.h"
#include "protocol/CNMTime.h"

namespace CNM
{

namespace Texts
{
static const char* const startListening = "MC: Start Listening";
static const char* const stopListening = "MC: Stop Listening";
static const char* const reuseFailed = "MC: m_Socket.setEnablePortReuse(true) failed";
static const char* const bindFailedA = "MC m_Socket.bindToPort(";
static const char* const joinFailedA = "MC: m_Socket.joinMulticast(";
static const char* const failedZ = ") failed";
static const char* const resetFailed = "MC: failed to reset buffer";
static const char* const waitError = "MC: wait until ready error";
static const char* const readError = "MC: read error";
} // namespace Texts

MulticastReceiver::MulticastReceiver() : WorkingThread("CNM:MCReceiver"), m_Buffer(64) {}

MulticastReceiver::~MulticastReceiver()
{
    m_Stop = true;
    _LeaveLoop();
    if (m_pSocket != nullptr)
        m_pSocket->shutdown();
    stopThread((int32_t) kStopTimeoutMs);
    m_pSocket.reset();
}

void MulticastReceiver::_Log(const String& text) const
{
    if (m_pInterface != nullptr)
        m_pInterface->Monitor_Log(text);
}

bool MulticastReceiver::_Open(NetworkInterface* itf, int port, const InstanceID& own, const IPAddress* group)
{
    m_pInterface = itf;
    m_Port = port;
    m_OwnID = own;
    m_Stop = false;
    m_pSocket = std::make_unique<DatagramSocket>(false);
    _Log(Texts::startListening);

    if (m_pSocket->getHandle() < 0 || ! m_pSocket->setEnablePortReuse(true))
    {
        _Log(Texts::reuseFailed);
        return false;
    }

    // The group socket binds to any address (multicast arrives addressed to the group); the
    // unicast socket binds to its own interface so that each interface sees only its traffic.
    const IPAddress local = group != nullptr ? IPAddress() : itf->m_Address;
    if (! m_pSocket->bindToPort(port, local))
    {
        _Log(Texts::bindFailedA + String::_CreateFromInteger(port) + Texts::failedZ);
        return false;
    }
    if (group != nullptr && ! m_pSocket->joinMulticast(*group, itf->m_Address))
    {
        _Log(Texts::joinFailedA + group->toString() + Texts::failedZ);
        return false;
    }
    if (m_pLoop == nullptr)
        return startThread();
    if (! m_Buffer.ensureCapacity(Framing::kMaxDatagram) || ! m_pLoop->Add(*this))
        return false;
    m_InLoop = true;
    return true;
}

void MulticastReceiver::_LeaveLoop()
{
    if (m_InLoop.exchange(false))
        m_pLoop->Remove(*this);
}

int MulticastReceiver::GetLoopHandle() const
{
    return m_pSocket != nullptr ? m_pSocket->getHandle() : -1;
}

void MulticastReceiver::OnReadable()
{
    // Everything that waits, so that a burst costs one wake-up of the loop.
    while (! m_Stop)
    {
        DatagramSocket* socket = m_pSocket.get();
        if (socket == nullptr || ! m_Buffer.ensureCapacity(Framing::kMaxDatagram) || ! m_Buffer.reset(0))
            return;
        IPAddress senderAddress;
        int senderPort = 0;
        const int n = socket->read(m_Buffer.getData(), Framing::kMaxDatagram, senderAddress, senderPort);
        if (n <= 0)
            return;
        m_ArrivedMs = GetMillisecondCounter();
        _Dispatch(n, senderAddress);
    }
}

bool MulticastReceiver::StartListeningMultiCast(NetworkInterface* itf, const IPAddress& group, int port,
                                                const InstanceID& own)
{
    m_Group = group;
    return _Open(itf, port, own, &group);
}

bool MulticastReceiver::StartListeningUnicast(NetworkInterface* itf, int port, const InstanceID& own)
{
    return _Open(itf, port, own, nullptr);
}

void MulticastReceiver::RequestStop()
{
    // Flag first, so the thread reads the closed socket as a stop and not as an error.
    m_Stop = true;
    signalThreadShouldExit();
    _LeaveLoop();
    m_StopTimeMs = GetMillisecondCounter();
    if (m_pSocket != nullptr)
        m_pSocket->shutdown();
}

bool MulticastReceiver::FinishStop()
{
    if (isThreadRunning() && GetMillisecondCounter() - m_StopTimeMs.load() < kStopTimeoutMs)
        return false;
    stopThread((int32_t) kStopTimeoutMs);
    if (m_pSocket != nullptr)
    {
        m_pSocket.reset();
        _Log(Texts::stopListening);
    }
    return true;
}

void MulticastReceiver::run()
{
    // The clock is read where time can have passed (the end of a wait, the top of the first pass); the
    // steps in between only store their code. After a datagram the pass starts with the heartbeat of its
    // arrival, so a datagram costs one clock reading.
    auto step = [this](int code) {
        setHeartbeatNow();
        setStateCode(code);
    };
    auto mark = [this](int code) { setStateCode(code); };

    bool stamped = false; // the heartbeat was set at the end of the last wait
    while (! threadShouldExit())
    {
        if (stamped)
            mark(1);
        else
            step(1);
        stamped = false;
        // Room for the largest datagram; the read fills what arrives, so nothing is cleared.
        if (! m_Buffer.ensureCapacity(Framing::kMaxDatagram) || ! m_Buffer.reset(0))
        {
            _Log(Texts::resetFailed);
            continue;
        }
        DatagramSocket* socket = m_pSocket.get();
        if (socket == nullptr)
            break;

        // Waiting and reading are one blocking call: RequestStop() ends the wait by shutting the socket
        // down, so no time-out has to run out first.
        mark(2);
        IPAddress senderAddress;
        int senderPort = 0;
        const int n = socket->receive(m_Buffer.getData(), Framing::kMaxDatagram, senderAddress, senderPort, kWaitMs);
        // The stop flag too: the destructor shuts the socket down before it asks the thread to end.
        if (threadShouldExit() || m_Stop)
            break;
        if (n == DatagramSocket::kNothingArrived)
        {
            step(3);
            SleepMs(100);
            continue;
        }
        if (n < 0)
        {
            _Log(socket->isBound() ? Texts::waitError : Texts::readError);
            break;
        }
        // This reading is the datagram's arrival time too: the port and the engine take it from the message.
        m_ArrivedMs = GetMillisecondCounter();
        setHeartbeat(m_ArrivedMs);
        stamped = true;
        mark(4);
        if (n == 0)
            continue;

        mark(5);
        _Dispatch(n, senderAddress);
        mark(6);
    }
    step(8);
}

void MulticastReceiver::_Dispatch(int n, const IPAddress& senderAddress)
{
    m_Buffer.setSize(n);
    Framing::SplitDatagram(
        m_Buffer, m_OwnID, &m_Stop, [this](const char* text) { _Log(text); },
        // Two captures only: the record callback then fits inside the function object, with no allocation.
        [this, &senderAddress](BaseMsg* msg, const InstanceID& sender, uint32_t sequence) {
            msg->m_CreatedMs = m_ArrivedMs;
            if (m_pInterface != nullptr)
                m_pInterface->Monitor_UDPReceived(msg, sender);
            if (auto* listener = m_pListener.load())
                listener->OnMulticastReceived_NetworkThread(m_pInterface, msg, senderAddress, sender, sequence);
        });
}

} // namespace CNM
