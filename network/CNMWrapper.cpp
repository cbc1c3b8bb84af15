/*
 * Receives the protocol engine's callbacks on its threads, drops those about instances that are
 * not admitted, and posts the rest to the message queue. Discovery, arrival, loss and presence go
 * through IsAdmitted; the RLN and election callbacks carry no identity and skip it. Device type
 * counts, connect time and blink reference are updated directly in the callback, before its
 * message is posted.
 */
#include "network/CNMWrapper.h"

#include "foundation/BlinkingTimerManager.h"
#include "foundation/KTime.h"
#include "foundation/MessageQueue.h"
#include "network/CNMWrapperMessages.h"
#include "network/NetworkModelDevice.h"
#include "network/NetworkModelLimits.h"
#include "network/NetworkModelMessages.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMUDPSession.h"

namespace
{
const char* const kMonitoringDescriptorName = "MONEXT";

// The result is null when the object is not a CNM::RemoteApp.
CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>
asRemoteApp(const CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp>& app)
{
    return CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>(dynamic_cast<CNM::RemoteApp*>(app.get()));
}
} // namespace

CNMWrapper::CNMWrapper()
{
    // The members are constructed before this body runs, so the engine is handed a complete
    // downloader.
    SetFileTransferListener(&m_FileDownloader);
    // The engine's bound is the model's: past it the engine refuses newcomers (sharing fairly between sending
    // addresses), so the model never has to turn away a device the engine follows.
    GetRemoteApps().m_MaxApps = NetworkModelLimits::MaxDevicesPerNetwork;
}

CNMWrapper::~CNMWrapper()
{
    // The receive threads and the timer call into this object and its extensions: stop them first.
    Shutdown();
    // The downloader is destroyed with the other members, before the engine base class; clearing
    // the pointer keeps the engine's own destructor from meeting a listener that is gone.
    SetFileTransferListener(nullptr);
}

// Brand 2 with model code 9 is admitted, brand 2 with model code 8 is a tool instance and is not,
// and any other brand fails whatever its model code.
bool CNMWrapper::IsAdmitted(const CNM::Identity& identity) noexcept
{
    return identity.ManufacturerCode == static_cast<uint32_t>(MakerBrand)
           && identity.ModelCode != static_cast<uint32_t>(ToolDeviceType);
}

int CNMWrapper::GetDeviceTypeCode(const CNM::Identity& identity) noexcept
{
    return NetworkModelDeviceTypePresenceMonitor::GetDeviceTypeCode(static_cast<int>(identity.ModelCode));
}

// Storing a new extension destroys the one held before, so a pointer obtained earlier from
// GetRLNExtension is no longer valid. Null is accepted and leaves no extension.
void CNMWrapper::SetRLNExtension(std::unique_ptr<CNM::RLNExtension> extension)
{
    m_pRLNExtension = std::move(extension);
    if (m_pRLNExtension != nullptr)
        m_pRLNExtension->m_pListener = this;
}

// The same ownership rule as for the RLN extension. With null stored, take-control claims are
// ignored.
void CNMWrapper::SetElectionExtension(std::unique_ptr<CNM::SystemControllerElectionExtension> extension)
{
    m_pElectionExtension = std::move(extension);
    if (m_pElectionExtension != nullptr)
        m_pElectionExtension->m_pListener = this;
}

// Only observes: every message goes on to the base engine, whose result is returned. m_Kind has to
// be tested before the static_cast to UDPSession, because the cast itself checks nothing.
bool CNMWrapper::OnIncomingMessage(CNM::NetworkInterface* itf, CNM::BaseSession* session, CNM::BaseMsg* msg)
{
    // Every chunk a device asks for over UDP is recorded for the diagnostics window.
    if (auto* query = dynamic_cast<CNM::MsgQueryFileChunk*>(msg);
        query != nullptr && session != nullptr && session->m_Kind == CNM::BaseSession::kUDP)
        m_FileTransferMonitor.OnChunkRequest(static_cast<CNM::UDPSession*>(session)->m_Sender, query->m_FileID,
                                             query->m_Offset);
    return CNM::Engine::OnIncomingMessage(itf, session, msg);
}

void CNMWrapper::OnConnect()
{
    // Stored before the message is posted, so its handler does not read the value from before the
    // connect.
    m_ConnectTime = KTime::WallClockMs();
    MessageQueue::QueueMessage(new NetworkModelMessages_OnConnect());
}

void CNMWrapper::OnDisconnect()
{
    m_ConnectTime = 0;
    MessageQueue::QueueMessage(new NetworkModelMessages_OnDisconnect());
}

// Posts a CNMDiscovery for each announcement that passes both checks, and a CNMDescriptor only for
// one that is not repeated and carries the descriptor. Without an interface the adapter name is
// empty. A negative descriptor length is raised to 0, since converting -1 to size_t would give a
// huge size.
void CNMWrapper::OnDiscoveryMsg(CNM::NetworkInterface* itf, CNM::MsgDiscovery* msg, bool repeated)
{
    if (msg == nullptr || ! IsAdmitted(msg->m_Identity))
        return;
    const auto& identity = msg->m_Identity;
    // An instance the engine refused past its bound is not followed here either: a flood's records would
    // otherwise still reach the message thread and the adapter grouping by the thousand.
    if (GetRemoteApps().FindDevice(identity.InstanceID) == nullptr)
        return;
    const auto instanceName = NetworkModelDevice::TextFromDevice(identity.InstanceName);
    MessageQueue::QueueMessage(new CNMDiscovery(
        identity.InstanceID,
        itf != nullptr ? NetworkModelDevice::TextFromDevice(itf->GetAdapterFullName()) : juce::String(), instanceName,
        repeated));
    if (repeated)
        return;
    // The record's descriptor views the receive buffer: the message takes a copy.
    if (auto* descriptor = msg->GetApplicationExtensionDescriptorForReceiving(kMonitoringDescriptorName))
        MessageQueue::QueueMessage(
            new CNMDescriptor(instanceName, identity.InstanceID, NetworkModelDevice::TextFromDevice(descriptor->name),
                              descriptor->GetBytes(), static_cast<size_t>(juce::jmax(0, descriptor->GetLength()))));
}

void CNMWrapper::OnNewRemoteApp(CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp> app)
{
    if (app == nullptr)
        return;
    const auto identity = app->GetIdentity();
    if (! IsAdmitted(identity))
        return;
    // Adding here and removing in OnRemoteAppLost use the same admission test and the same type
    // code. Change them together, or the counts drift.
    m_DeviceTypes.AddDevice(GetDeviceTypeCode(identity));
    MessageQueue::QueueMessage(new CNMNewRemoteApp(asRemoteApp(app)));
}

void CNMWrapper::OnRemoteAppLost(CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp> app)
{
    if (app == nullptr)
        return;
    const auto identity = app->GetIdentity();
    if (! IsAdmitted(identity))
        return;
    m_DeviceTypes.RemoveDevice(GetDeviceTypeCode(identity));
    MessageQueue::QueueMessage(new CNMRemoteAppLost(asRemoteApp(app)));
}

// Posts no message: a refusal ends in the warning, a single static object shared by all calls.
void CNMWrapper::OnRemoteAppRefused(const CNM::InstanceID& id)
{
    static NetworkModelLimits::Warning warning("remote applications");
    warning.Bite(juce::String(GetRemoteApps().m_MaxApps.load()) + " followed; "
                 + NetworkModelDevice::TextFromDevice(id.ToString()) + " refused");
}

// Example with ids A < B: B confirms at 1000 and becomes the reference; A confirms at 2000 and
// takes over. B at 4000 gets false, as A has been silent for only 2000 ms. B at 4001 finds 2001
// ms, so A is dropped and B is the reference again.
bool CNMWrapper::UpdateBlinkReference(const CNM::InstanceID& id, juce::int64 nowMs)
{
    bool isReference = false;
    {
        const juce::ScopedLock sl(m_BlinkLock);
        // A time of 0 means that no reference is set. A reference that confirms too late itself is
        // dropped here and, the id now being null, chosen again just below.
        if (m_BlinkReferenceTime != 0 && nowMs - m_BlinkReferenceTime >= BlinkReferenceTimeoutMs)
        {
            m_BlinkReference = CNM::InstanceID();
            m_BlinkReferenceTime = 0;
        }
        // InstanceID orders by its bytes from the first, as two big-endian 64-bit numbers would.
        if (m_BlinkReference.isNull() || id < m_BlinkReference)
            m_BlinkReference = id;
        isReference = m_BlinkReference == id;
        // Only the reference renews the time. If other instances did too, their confirmations
        // would keep a silent reference in place.
        if (isReference)
            m_BlinkReferenceTime = nowMs;
    }
    // Done after m_BlinkLock is released, so a lock taken inside the timer manager is never nested
    // in this one. Without a timer manager the result is the same and only the phase is left
    // alone.
    if (isReference)
        if (auto* blinking = BlinkingTimerManager::m_pBTMInstance)
            blinking->SetPhaseOrigin(nowMs);
    return isReference;
}

// May return a reference that is past its timeout, because expiry is checked only when some
// instance confirms its presence.
CNM::InstanceID CNMWrapper::GetBlinkReference() const
{
    const juce::ScopedLock sl(m_BlinkLock);
    return m_BlinkReference;
}

void CNMWrapper::OnRemoteAppPresenceConfirmation(CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp> app,
                                                 int changeMask)
{
    if (app == nullptr)
        return;
    const auto identity = app->GetIdentity();
    if (! IsAdmitted(identity))
        return;
    // Comes after the admission test, so a tool instance with a smaller id cannot become the
    // reference through this callback.
    UpdateBlinkReference(identity.InstanceID, KTime::WallClockMs());
    MessageQueue::QueueMessage(new CNMRemoteAppPresenceConfirmation(asRemoteApp(app), changeMask));
}

bool CNMWrapper::OnRemoteAppPresenceStatus(CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp> app,
                                           CNM::RemoteAppPresenceStatus status)
{
    if (app != nullptr && IsAdmitted(app->GetIdentity()))
        MessageQueue::QueueMessage(new CNMRemoteAppPresenceStatus(asRemoteApp(app), status));
    // The result is true even when nothing was posted; the filter decides only about the message.
    return true;
}

void CNMWrapper::OnTestMessage(const CNM::InstanceID& source, CNM::MsgTest* msg)
{
    if (msg != nullptr)
        MessageQueue::QueueMessage(new CNMTestMessage(source, msg->m_First, msg->m_Second));
}

// This and the five RLN callbacks after it pass their values on unchanged and touch no member, so
// they need no lock.
void CNMWrapper::OnRLNUsedPartylineChange(uint32_t partyline, uint32_t memberCount)
{
    MessageQueue::QueueMessage(new CNMRLNUsedPartylineChange(partyline, memberCount));
}

void CNMWrapper::OnRLNCallStatusChange(uint32_t bits)
{
    MessageQueue::QueueMessage(new CNMRLNCallStatusChange(bits));
}

void CNMWrapper::OnRLNAlarmStatusChange(uint32_t bits)
{
    MessageQueue::QueueMessage(new CNMRLNAlarmStatusChange(bits));
}

void CNMWrapper::OnRLNFlagsStatusChange(uint32_t bits)
{
    MessageQueue::QueueMessage(new CNMRLNFlagsStatusChange(bits));
}

void CNMWrapper::OnRLNSystemGPOStatesChange(uint32_t states)
{
    MessageQueue::QueueMessage(new CNMRLNSystemGPOStatesChange(states));
}

void CNMWrapper::OnRLNKillPartyline(uint32_t partylineMask)
{
    MessageQueue::QueueMessage(new CNMRLNKillPartyline(partylineMask));
}

void CNMWrapper::SystemControllerElectionExtension_OnTakeControl(const CNM::String& computerName,
                                                                 const CNM::String& userName)
{
    // The extension only calls for a well-formed claim from an instance this engine discovered that names
    // the system this instance controls.
    if (m_pElectionExtension == nullptr)
        return;
    // Both names come from another computer and go through TextFromDevice, like the other device
    // texts posted here.
    MessageQueue::QueueMessage(new CNMTakeControl(NetworkModelDevice::TextFromDevice(computerName),
                                                  NetworkModelDevice::TextFromDevice(userName)));
}
