/*
 * Runs one node of the protocol: it opens a port per network interface, announces itself about
 * once a second, answers received messages and follows which peers are still heard. Connect opens
 * the ports and starts the ticks, which come from the engine's timer or from an owner calling
 * Tick. Received messages enter through OnIncomingMessage, which drops repeated datagrams and
 * branches by type; discovery records add or refresh peers, and the ticks age and drop them.
 * Receiving and ticking share the peer, extension, file and source lists, which have locks of
 * their own.
 */
#include "protocol/CNMEngine.h"

#include "protocol/CNMBaseApplicationExtensionMsg.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMTCPServer.h"
#include "protocol/CNMTime.h"
#include "protocol/CNMUDPSession.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace CNM
{

namespace Texts
{
static const char* const discoveryFailed = "Discovery: send failed";
}

Engine::Engine() : m_RemoteApps(this) {}

Engine::~Engine()
{
    // A tick walks the lists emptied below, so the timer is stopped before the first of them is
    // touched.
    m_Timer.stopThread(5000);
    {
        ScopedLock l(m_SourceRecordsLock);
        m_SourceRecords.clear();
    }
    {
        ScopedLock l(m_ExtensionListLock);
        m_Extensions.clear();
    }
    {
        ScopedLock l(m_FileListLock);
        m_Files.clear();
    }
    {
        ScopedLock l(m_PeerIdentityLock);
        m_PeerIdentities.clear();
    }
}

void Engine::Shutdown()
{
    // Disconnect leaves the ticks running and returns early when nothing is connected. Connect
    // starts them even if no port could be opened, so they are ended here separately.
    Disconnect();
    m_OwnerTicks = false;
    m_Timer.stopThread(5000);
    m_RemoteApps.GetQueue().Clear();
}

// --- peer identity ------------------------------------------------------------------------------

uint32_t AuthIDContainer::Response(const String& secret, uint32_t challenge)
{
    // The challenge is appended as a signed number, so 0xFFFFFFFF goes in as -1. Both sides must
    // form the same text to reach the same response.
    const String text = secret + String::_CreateFromInteger((int32_t) challenge);
    // A base-31 hash that wraps at 32 bits: "ab" gives 97 * 31 + 98 = 3105. The signed char cast
    // makes byte 0xE9 count as -23 on every platform, whatever the sign of plain char.
    uint32_t hash = 0;
    for (int i = 0; i < text.length(); ++i)
        hash = hash * 31u + (uint32_t) (int32_t) (signed char) text[i];
    // Zero is kept free because a reply without a matching identity carries 0 as its response.
    return hash == 0 ? 1u : hash;
}

// Stores a copy of the item. Entries with the same two keys may coexist; the one added first
// answers.
void Engine::AddPeerIdentity(const AuthIDContainer::Item& item)
{
    ScopedLock l(m_PeerIdentityLock);
    m_PeerIdentities.add(new AuthIDContainer::Item(item));
}

// --- configuration ------------------------------------------------------------------------------

void Engine::SetDiscoveryAddress(NetworkBaseInterfaceList* interfaces, const IPAddress& group, int port)
{
    // Ports get their group and port number when they are opened, so a change while connected
    // needs a full close and reopen. Otherwise the values just wait for the next Connect.
    const bool wasConnected = m_Connected;
    Disconnect();
    // Only the pointer is kept, and Connect walks the list through it, so the list must live at
    // least that long.
    m_pInterfaces = interfaces;
    m_DiscoveryGroup = group.toString();
    m_DiscoveryPort = port;
    if (wasConnected)
        Connect();
}

void Engine::SetIdentity(const Identity& identity)
{
    {
        ScopedLock l(m_EngineLock);
        m_Identity = identity;
    }
    // Set after the identity is stored: a tick that consumes the flag then surely reads the new
    // identity when it refreshes the broadcaster.
    m_DiscoveryUpdate = true;
}

// Hands out a copy because a receive thread may change the name at any moment when it solves a
// name conflict.
Identity Engine::GetIdentity() const
{
    ScopedLock l(m_EngineLock);
    return m_Identity;
}

void Engine::RegisterApplicationExtension(EngineApplicationExtension* extension)
{
    if (extension == nullptr)
        return;
    extension->m_pEngine = this;
    // Runs before the extension joins the list, so it can prepare itself with m_pEngine set before
    // the first timer or message call reaches it.
    extension->OnRegistered();
    ScopedLock l(m_ExtensionListLock);
    // The list holds the bare pointer and does not delete it: the extension must outlive the
    // engine's calls, and one registered twice is called twice.
    m_Extensions.push_back(extension);
}

// --- connection ---------------------------------------------------------------------------------

bool Engine::Connect()
{
    // Connecting needs an interface list, a discovery group and a non-null own ID; a second call
    // while connected returns false and changes nothing.
    const InstanceID own = GetIdentity().InstanceID;
    if (m_pInterfaces == nullptr || m_DiscoveryGroup.isEmpty() || own.isNull() || m_Connected)
        return false;

    const IPAddress group(m_DiscoveryGroup);
    bool anyConnected = false;
    for (int i = 0; i < m_pInterfaces->GetInterfaceCount(); ++i)
    {
        NetworkInterface* itf = m_pInterfaces->GetInterface(i);
        // Loopback is left out, as are empty slots of the list.
        if (itf == nullptr || itf->m_Address == IPAddress(127, 0, 0, 1))
            continue;
        bool connected = false;
        auto port = NetworkInterfaceCommunicationPort::Open(this, itf, group, m_DiscoveryPort, own, &m_Ports, connected,
                                                            NetworkInterfaceCommunicationPort::kFirstTCPPort,
                                                            m_ListensToGroup.load(), m_pSocketLoop);
        // An interface counts only if Open returned a port and also reported it connected. One
        // such interface is enough for the whole engine to be connected.
        anyConnected = anyConnected || (port != nullptr && connected);
    }

    if (anyConnected)
        OnServerAndComPortInitializationDone();
    // On the first Connect there is no broadcaster yet, so this does nothing; m_DiscoveryUpdate,
    // set below, makes the first tick fill it. On a reconnect it brings the existing one up to
    // date.
    _UpdateDiscoveryBroadcaster();

    // Ticks start once and go on through later disconnects, so a reconnect finds them running and
    // skips this block. The broadcaster is created before the first tick can ask for it.
    if (m_TickedByOwner ? ! m_OwnerTicks.load() : ! m_Timer.isThreadRunning())
    {
        {
            ScopedLock l(m_BroadcasterLock);
            if (m_pBroadcaster == nullptr)
                m_pBroadcaster = std::make_unique<DiscoveryBroadcaster>(this);
        }
        m_DiscoveryUpdate = true;
        if (m_TickedByOwner)
        {
            m_OwnerTicks = true;
        }
        else
        {
            m_Timer.setPeriod(100);
            m_Timer.startThread();
        }
    }

    // Set before the hook, so that OnConnect already sees a connected engine.
    m_Connected = anyConnected;
    if (anyConnected)
        OnConnect();
    return anyConnected;
}

void Engine::Disconnect()
{
    // A call made while another is under way returns at once, without waiting for the ports to
    // close.
    if (m_Disconnecting || ! m_Connected)
        return;
    m_Disconnecting = true;
    m_Ports.SetClosing(true);

    // All ports are asked to stop before any is waited for, so their threads wind down side by
    // side and not one after the other.
    for (int i = 0;; ++i)
    {
        auto port = m_Ports.GetPort(i);
        if (port == nullptr)
            break;
        port->RequestStop();
    }
    // Ports read by a socket loop have stopped already; threads take a moment.
    for (;;)
    {
        bool allDone = true;
        for (int i = 0;; ++i)
        {
            auto port = m_Ports.GetPort(i);
            if (port == nullptr)
                break;
            // TryFinishStop stands on the left so that each port is called in each round. With the
            // operands swapped, the first unfinished port would keep the ones behind it from being
            // called.
            allDone = port->TryFinishStop() && allDone;
        }
        if (allDone)
            break;
        SleepMs(100);
    }
    m_Ports.ReleaseAll();
    m_Ports.SetClosing(false);

    // The hook runs after the ports are released but with m_Connected still set, so a Connect made
    // from inside it returns false.
    OnDisconnect();
    _UpdateDiscoveryBroadcaster();
    m_Connected = false;
    m_Disconnecting = false;
}

// --- sending ------------------------------------------------------------------------------------

bool Engine::SendToInstanceID(const InstanceID& target, BaseMsg& msg, bool forceMulticast, bool noPacing)
{
    // True means that the target is a known peer and a send was tried, not that the message
    // arrived. The target is written into the message even when the peer turns out to be unknown.
    msg.m_Target = target;
    auto app = m_RemoteApps.FindDevice(target);
    if (app == nullptr)
        return false;

    if (forceMulticast)
    {
        m_Ports.SendMulticast(msg, noPacing);
        return true;
    }

    // A destination that no interface reaches gets nothing from the unicast send and goes by multicast.
    const auto route = app->GetSendRoute();
    // Peers below version 3 are addressed on the common discovery port; newer ones on the port
    // after their own, so a route.port of 5000 gives 5001.
    const int port = route.version < 3 ? m_DiscoveryPort : route.port + 1;
    const IPAddress local = route.directInterface != nullptr ? route.directInterface->m_Address : IPAddress();
    if (! m_Ports.SendUDPWhereReachable(route.address, port, local, msg, noPacing))
        m_Ports.SendMulticast(msg, noPacing);
    return true;
}

bool Engine::QueryFileInfo(const InstanceID& target, uint32_t purpose, uint32_t index)
{
    MsgQueryFileInfo query;
    // Info and chunk queries draw from one counter, and _OnFileReply accepts only the latest
    // number. Once query 8 is sent, a late reply to query 7 is ignored, so a transfer asks one
    // thing at a time.
    query.m_RequestNumber = ++m_FileRequestCounter;
    // Form 2 asks for the file at position index among those of the given purpose; form 1 would
    // ask by file ID.
    query.m_Form = 2;
    query.m_FirstParameter = purpose;
    query.m_SecondParameter = index;
    return SendToInstanceID(target, query, false, false);
}

bool Engine::QueryFileChunk(const InstanceID& target, uint32_t fileID, uint32_t offset)
{
    MsgQueryFileChunk query;
    // Taking a new number also gives up on an info query that is still unanswered.
    query.m_RequestNumber = ++m_FileRequestCounter;
    query.m_FileID = fileID;
    query.m_Offset = offset;
    return SendToInstanceID(target, query, false, false);
}

void Engine::SetFileInfo(FilePurposes purpose, uint32_t fileID, uint32_t size, const uint8_t* data)
{
    ScopedLock l(m_FileListLock);
    // A known ID gets its new size and data in place and keeps its position and its purpose; the
    // purpose passed in is used only for a new entry.
    for (auto& f : m_Files)
        if (f.fileID == fileID)
        {
            f.size = size;
            f.data = data;
            return;
        }
    // Only the pointer is stored, so the bytes must stay valid and unchanged in length until the
    // entry is replaced or removed.
    m_Files.push_back({ purpose, fileID, size, data });
}

// Chunks are copied out of the served buffer under this same lock, so once this returns the engine
// no longer reads the file's bytes. False when the ID is not listed.
bool Engine::RemoveFileInfo(uint32_t fileID)
{
    ScopedLock l(m_FileListLock);
    auto found = std::find_if(m_Files.begin(), m_Files.end(),
                              [fileID](const FileDataReference& f) { return f.fileID == fileID; });
    if (found == m_Files.end())
        return false;
    m_Files.erase(found);
    return true;
}

// --- sessions -----------------------------------------------------------------------------------

InstanceID Engine::_SessionSender(BaseSession* session) const
{
    // The kind decides whether the cast is valid. A TCP session carries no sender ID, so callers
    // get a null ID for it.
    if (session != nullptr && session->m_Kind == BaseSession::kUDP)
        return static_cast<UDPSession*>(session)->m_Sender;
    return {};
}

bool Engine::IsKnownSession(BaseSession* session) const
{
    // The same lookup as FindSessionIdentity, without copying the identity's texts: every file chunk
    // served asks this.
    if (session == nullptr)
        return false;
    auto& apps = const_cast<RemoteAppCollection&>(m_RemoteApps);
    if (session->m_Kind == BaseSession::kUDP)
        return apps.FindDevice(static_cast<UDPSession*>(session)->m_Sender) != nullptr;
    // A TCP peer is recognised by its host name alone; an empty name matches nobody.
    const String host = session->GetHostName();
    return ! host.isEmpty() && apps.FindDeviceFromHostName(host) != nullptr;
}

// Finds the peer behind a session, by sender ID for UDP and by host name for TCP. When it returns
// false, identity is left as it was.
bool Engine::FindSessionIdentity(BaseSession* session, Identity& identity) const
{
    if (session == nullptr)
        return false;
    auto& apps = const_cast<RemoteAppCollection&>(m_RemoteApps);
    RemoteAppCollection::AppPtr app;
    if (session->m_Kind == BaseSession::kUDP)
        app = apps.FindDevice(static_cast<UDPSession*>(session)->m_Sender);
    else
    {
        const String host = session->GetHostName();
        if (! host.isEmpty())
            app = apps.FindDeviceFromHostName(host);
    }
    if (app == nullptr)
        return false;
    identity = app->GetIdentity();
    return true;
}

// The two words of the request do not affect the answer here.
bool Engine::CheckControlAccess(BaseSession* session, uint32_t, uint32_t)
{
    // Control is granted to applications this engine discovered, not to any peer that asks.
    return IsKnownSession(session);
}

// --- name conflicts -----------------------------------------------------------------------------

String Engine::MakeConflictName(const String& name)
{
    // Counts up the last bracketed number, or appends one: "Amp" becomes "Amp(1)", "Amp(1)"
    // becomes "Amp(2)" and "Amp()" becomes "Amp(1)".
    int p = name.indexOf(0, "(");
    if (name.isEmpty() || p < 0)
        return name + "(1)";

    for (;;)
    {
        const int close = name.indexOf(p, ")");
        if (close < 0)
            return name + "(1)";
        const int nextOpen = name.indexOf(close, "(");
        // A further opening bracket moves the search on, so the last group decides: "A(1)(5)"
        // becomes "A(1)(6)".
        if (nextOpen > close)
        {
            p = nextOpen;
            continue;
        }

        // Wrapping 32-bit arithmetic, done unsigned so that it is defined.
        uint32_t value = 0;
        bool digitsOnly = true;
        for (int i = p + 1; i < close; ++i)
        {
            const char c = name[i];
            if (c < '0' || c > '9')
            {
                digitsOnly = false;
                break;
            }
            value = value * 10u + (uint32_t) (c - '0');
        }
        // A group that is no number, or whose value has the sign bit set, is passed over. For
        // "A(x)" the search then finds no closing bracket and the result is "A(x)(1)".
        if (! digitsOnly || (int32_t) value < 0)
        {
            p = close + 1;
            continue;
        }
        // Added in 64 bits, so 2147483647 becomes 2147483648 without overflow. Whatever followed
        // the closing bracket is not carried over: "Amp(2) left" becomes "Amp(3)".
        const int64_t next = (int64_t) (int32_t) value + 1;
        return name.substring(0, p) + "(" + String(std::to_string(next)) + ")";
    }
}

// --- incoming -----------------------------------------------------------------------------------

bool Engine::_IsRepeat(const InstanceID& sender, uint32_t sequence, uint32_t nowMs)
{
    ScopedLock l(m_SourceRecordsLock);
    // The records are sorted by sender, which this binary search depends on. Inserting at the
    // position found keeps that order.
    auto it = std::lower_bound(m_SourceRecords.begin(), m_SourceRecords.end(), sender,
                               [](const LastMessageForSource& r, const InstanceID& id) { return r.sender < id; });
    if (it != m_SourceRecords.end() && it->sender == sender)
    {
        // Refreshed for repeats too, so the record lasts as long as the sender is heard.
        it->lastHeardMs = nowMs;
        // Only the last number is remembered: of 5, 5, 6 the second 5 is a repeat, while in 5, 6,
        // 5 the last 5 counts as new. A sender's first datagram is new as well.
        if (it->sequence == sequence)
            return true;
        it->sequence = sequence;
        return false;
    }
    m_SourceRecords.insert(it, { sender, sequence, nowMs });
    return false;
}

// Returns true when the type is one handled here, even if the message was dropped as a repeat or
// ignored for want of a session. A null message or an unknown type gives false.
bool Engine::OnIncomingMessage(NetworkInterface* itf, BaseSession* session, BaseMsg* msg)
{
    if (msg == nullptr)
        return false;
    const int type = msg->GetType();
    // A received message carries the clock reading of its arrival: one reading per datagram.
    const uint32_t now = msg->m_CreatedMs != 0 ? msg->m_CreatedMs : GetMillisecondCounter();
    auto* udp =
        (session != nullptr && session->m_Kind == BaseSession::kUDP) ? static_cast<UDPSession*>(session) : nullptr;

    // Only TCP traffic has a host name to show, and only a watching monitor needs the lookup.
    if (udp == nullptr && session != nullptr && itf != nullptr && itf->IsWatched())
    {
        const String host = session->GetHostName();
        if (! host.isEmpty() && m_RemoteApps.GetCount() > 0)
        {
            auto app = m_RemoteApps.FindDeviceFromHostName(host);
            itf->Monitor_TCPReceived(app.get(), msg);
        }
    }

    bool repeated = false;
    if (udp != nullptr)
    {
        repeated = _IsRepeat(udp->m_Sender, udp->m_Sequence, now);
        // A repeated discovery record goes on, because _OnDiscovery still reports it to the
        // OnDiscoveryMsg hook with the repeated flag.
        if (repeated && type != MsgType::Discovery)
            return true;
    }

    // Replies are shown to the peer collection first and then still take their normal way through
    // the switch.
    if (udp != nullptr && msg->IsReply() && m_RemoteApps.m_FullObjects)
        m_RemoteApps.Engine_OnIncomingMessage(itf, udp, msg, now);

    const InstanceID sender = _SessionSender(session);
    switch (type)
    {
        case MsgType::Discovery: _OnDiscovery(itf, session, static_cast<MsgDiscovery*>(msg), repeated); return true;

        case MsgType::DescriptionChanged:
        case MsgType::ParamUpdate:
            if (udp != nullptr && m_RemoteApps.m_FullObjects)
            {
                auto app = m_RemoteApps.FindDevice(udp->m_Sender);
                // The cast gives null both for an unknown sender and for a peer kept as a plain
                // BaseRemoteApp, so either is skipped.
                if (auto* full = dynamic_cast<RemoteApp*>(app.get()))
                {
                    full->MarkHeard(now);
                    full->OnIncomingMessage(msg);
                }
            }
            return true;

        case MsgType::QueryAuthID:
        {
            if (session == nullptr)
                return true;
            auto* query = static_cast<MsgQueryAuthID*>(msg);
            // Sent even when no identity matches, then with an empty name and response 0, which
            // tells the asker that neither key pair nor secret was found.
            MsgAuthIDReply reply(query->m_RequestNumber, String(), 0);
            {
                // The lock covers only the look-up; sending happens after it is released, so a
                // slow connection does not hold up AddPeerIdentity.
                ScopedLock l(m_PeerIdentityLock);
                for (int i = 0; i < m_PeerIdentities.size(); ++i)
                {
                    auto* item = m_PeerIdentities[i];
                    if (item->firstKey == query->m_KeyA && item->secondKey == query->m_KeyB)
                    {
                        reply.m_Name = item->name;
                        reply.m_Response = AuthIDContainer::Response(item->secret, query->m_Challenge);
                        break;
                    }
                }
            }
            session->Send(&reply);
            return true;
        }

        case MsgType::QueryControlAccess:
        {
            if (session == nullptr)
                return true;
            auto* query = static_cast<MsgQueryControlAccess*>(msg);
            // The result stays with the session: for TCP that is the whole connection, for UDP
            // just the reply path of this one message.
            session->m_ControlAccess = CheckControlAccess(session, query->m_FirstWord, query->m_SecondWord);
            MsgControlAccessReply reply;
            reply.m_RequestNumber = query->m_RequestNumber;
            reply.m_Granted = session->m_ControlAccess;
            session->Send(&reply);
            return true;
        }

        case MsgType::QueryFileInfo: _AnswerFileInfo(session, msg); return true;
        case MsgType::QueryFileChunk: _AnswerFileChunk(session, msg); return true;
        case MsgType::FileInfoReply:
        case MsgType::FileChunkReply: _OnFileReply(session, msg); return true;

        case MsgType::FirmwareUpdate:
            // Only a UDP session supplies the sender ID that the hook receives, so the request is
            // ignored over TCP.
            if (udp != nullptr)
            {
                auto* m = static_cast<MsgFirmwareUpdate*>(msg);
                OnFirmwareUpdate(m->m_ImageVersion, m->m_TargetModelCode, m->m_ImageLength, m->m_ImageCheck,
                                 m->m_FileID, sender);
            }
            return true;
        case MsgType::Reset: OnResetRequest(); return true;
        case MsgType::FileUploadRequest:
            if (udp != nullptr)
            {
                auto* m = static_cast<MsgFileUploadRequest*>(msg);
                OnFileUploadRequest(m->m_Purpose, m->m_FileSize, m->m_ContentCheck, m->m_FileID, sender);
            }
            return true;

        case MsgType::QueryVersionInfo:
            if (session != nullptr)
            {
                MsgVersionInfoReply reply;
                reply.m_RequestNumber = msg->m_RequestNumber;
                reply.m_VersionInfo = m_VersionInfo;
                session->Send(&reply);
            }
            return true;

        case MsgType::QueryGeneralPurposeString:
            if (session != nullptr)
            {
                auto* query = static_cast<MsgQueryGeneralPurposeString*>(msg);
                MsgGeneralPurposeStringReply reply;
                reply.m_RequestNumber = query->m_RequestNumber;
                reply.m_StringID = query->m_StringID;
                // The hook fills in the text. The reply goes out in any case, so the asker gets an
                // answer even if the hook leaves the text alone.
                OnQueryGeneralPurposeString(query->m_StringID, reply.m_Text);
                session->Send(&reply);
            }
            return true;
        case MsgType::GeneralPurposeString:
            if (session != nullptr)
            {
                auto* m = static_cast<MsgGeneralPurposeString*>(msg);
                OnGeneralPurposeString(m->m_StringID, m->m_Text);
            }
            return true;
        case MsgType::QueryIndexedGeneralPurposeString:
            if (session != nullptr)
            {
                auto* query = static_cast<MsgQueryIndexedGeneralPurposeString*>(msg);
                MsgIndexedGeneralPurposeStringReply reply;
                reply.m_RequestNumber = query->m_RequestNumber;
                reply.m_StringID = query->m_StringID;
                reply.m_Index = query->m_Index;
                OnQueryIndexedGeneralPurposeString(query->m_StringID, query->m_Index, reply.m_Text);
                session->Send(&reply);
            }
            return true;
        case MsgType::IndexedGeneralPurposeString:
            if (session != nullptr)
            {
                auto* m = static_cast<MsgIndexedGeneralPurposeString*>(msg);
                OnIndexedGeneralPurposeString(m->m_StringID, m->m_Index, m->m_Text);
            }
            return true;

        case MsgType::Test:
            if (udp != nullptr)
                OnTestMessage(sender, static_cast<MsgTest*>(msg));
            return true;

        case MsgType::BaseApplicationExtension:
            if (session != nullptr)
            {
                auto* ext = static_cast<BaseApplicationExtensionMsg*>(msg);
                const int32_t payloadStart = ext->GetPayloadReader().GetPosition();
                ScopedLock l(m_ExtensionListLock);
                for (auto* e : m_Extensions)
                {
                    // An earlier extension may have read part of the payload before declining, so
                    // the reader goes back to the start for each one. The first to return true
                    // ends the search.
                    ext->GetPayloadReader().SetPosition(payloadStart);
                    if (e->OnApplicationExtensionMsg(session, ext))
                        break;
                }
            }
            return true;

        default: return false;
    }
}

void Engine::_OnDiscovery(NetworkInterface* itf, BaseSession* session, MsgDiscovery* msg, bool repeated)
{
    if (! repeated)
    {
        bool renamed = false;
        {
            ScopedLock l(m_EngineLock);
            // Only the side with the larger ID gives way, so two nodes of the same name do not
            // both rename: of IDs 5 and 9, 9 changes. A record with the node's own ID changes
            // nothing.
            if (msg->m_Identity.InstanceName == m_Identity.InstanceName
                && msg->m_Identity.SystemID == m_Identity.SystemID
                && m_Identity.InstanceID > msg->m_Identity.InstanceID)
            {
                m_Identity.InstanceName = MakeConflictName(m_Identity.InstanceName);
                renamed = true;
            }
        }
        // Done after m_EngineLock is released, because the refresh takes the extension and
        // broadcaster locks and calls extension code, and the hook may do anything.
        if (renamed)
        {
            _UpdateDiscoveryBroadcaster();
            OnInstanceNameConflictSolved();
        }

        {
            // Extensions see the record before the peer list does, so for a new peer
            // OnDiscoveryMsg comes ahead of OnNewRemoteApp.
            ScopedLock l(m_ExtensionListLock);
            for (auto* e : m_Extensions)
                e->OnDiscoveryMsg(msg);
        }

        const InstanceID senderID = msg->m_Identity.InstanceID;
        auto known = m_RemoteApps.FindDevice(senderID);
        if (known != nullptr)
        {
            known->MarkHeard(GetMillisecondCounter());
            const int mask = known->RefreshOnDiscovery(itf, msg);
            OnRemoteAppPresenceConfirmation(known, mask);
        }
        else if (! _MakeRoomForNewApp(session, msg))
        {
            // Nothing is remembered about a refused peer, so its next new record tries again.
            OnRemoteAppRefused(senderID);
        }
        else
        {
            // The host key is the first six ID bytes in lower-case hex with colons: 00 1A 2B 3C 4D
            // 5E gives "00:1a:2b:3c:4d:5e".
            static const char* hex = "0123456789abcdef";
            std::string hostKey;
            for (int i = 0; i < 6; ++i)
            {
                if (i > 0)
                    hostKey += ':';
                hostKey += hex[senderID.m_Bytes[i] >> 4];
                hostKey += hex[senderID.m_Bytes[i] & 15];
            }
            BaseRemoteApp* fresh = m_RemoteApps.m_FullObjects
                                       ? new RemoteApp(msg->m_Version, msg->m_Identity, hostKey, msg->m_Address,
                                                       msg->m_TcpPort, itf, &m_RemoteApps, this)
                                       : new BaseRemoteApp(msg->m_Version, msg->m_Identity, hostKey, msg->m_Address,
                                                           msg->m_TcpPort, itf, &m_RemoteApps);
            // Filled in before InsertSorted, after which other threads can reach the object.
            fresh->m_SourceAddress = _SourceOf(session, msg);
            bool inserted = false;
            // From here on use app, not fresh: when inserted comes back false, app is the entry
            // that was already in the list.
            auto app = m_RemoteApps.InsertSorted(fresh, inserted);
            if (inserted)
            {
                m_RemoteApps._UpdateStats();
                OnNewRemoteApp(app);
                ScopedLock l(m_ExtensionListLock);
                for (auto* e : m_Extensions)
                    e->OnNewRemoteApp(app);
            }
            else
            {
                // Another interface's receiver created it a moment ago: this record confirms it.
                app->MarkHeard(GetMillisecondCounter());
                OnRemoteAppPresenceConfirmation(app, app->RefreshOnDiscovery(itf, msg));
            }
        }
    }
    // Called for repeats as well, and after the peer list has been brought up to date.
    OnDiscoveryMsg(itf, msg, repeated);
}

void Engine::_AnswerFileInfo(BaseSession* session, BaseMsg* msg)
{
    // Files are served only to applications this engine knows.
    if (session == nullptr || ! IsKnownSession(session))
        return;
    auto* query = static_cast<MsgQueryFileInfo*>(msg);
    MsgFileInfoReply reply;
    reply.m_QueryRequestNumber = query->m_RequestNumber;
    {
        ScopedLock l(m_FileListLock);
        // Form 1 looks up a file ID, form 2 a purpose and a position. The entry is read under the
        // lock, because found points into the list.
        if (query->m_Form == 1 || query->m_Form == 2)
        {
            const FileDataReference* found = nullptr;
            uint32_t index = 0;
            for (auto& f : m_Files)
            {
                if (query->m_Form == 1 && f.fileID == query->m_FirstParameter)
                {
                    found = &f;
                    break;
                }
                // The && chain counts only files of the wanted purpose: with purposes A, B, A,
                // position 1 of A is the third entry. Positions follow the order in which the
                // files were first set.
                if (query->m_Form == 2 && f.purpose == query->m_FirstParameter && index++ == query->m_SecondParameter)
                {
                    found = &f;
                    break;
                }
            }
            // No match means no reply at all, so the asker has to rely on a timeout of its own.
            if (found == nullptr)
                return;
            reply.m_FileID = found->fileID;
            reply.m_FileSize = found->size;
        }
    }
    session->Send(&reply);
}

void Engine::_AnswerFileChunk(BaseSession* session, BaseMsg* msg)
{
    if (session == nullptr || ! IsKnownSession(session))
        return;
    auto* query = static_cast<MsgQueryFileChunk*>(msg);
    MsgFileChunkReply reply;
    reply.m_QueryRequestNumber = query->m_RequestNumber;
    reply.m_FileID = query->m_FileID;
    reply.m_Offset = query->m_Offset;
    // A paced answer waits after the look-up, so it carries a copy; an unpaced TCP answer is coded at once.
    const int delay = m_ChunkDelayMs.load();
    {
        ScopedLock l(m_FileListLock);
        auto found = std::find_if(m_Files.begin(), m_Files.end(),
                                  [query](const FileDataReference& f) { return f.fileID == query->m_FileID; });
        // An unknown file gets no answer, unlike an offset past the end of a known one, which gets
        // an empty chunk.
        if (found == m_Files.end())
            return;
        // At or past the end the answer carries no bytes; never read beyond the served buffer.
        if (query->m_Offset < found->size && found->data != nullptr)
        {
            // The test above keeps the subtraction from wrapping. With size 2500 and offset 2000
            // at most 500 bytes remain, and kMaxChunkBytes caps longer rests.
            const uint32_t length = std::min<uint32_t>(found->size - query->m_Offset, (uint32_t) kMaxChunkBytes);
            if (delay <= 0 && session->m_Kind == BaseSession::kTCP)
            {
                // Coded straight from the served buffer while the lock keeps it: one copy, into the frame.
                if (! reply.CodeFrameFrom(found->data + query->m_Offset, (int32_t) length))
                    return;
                reply.m_FrameCoded = true;
            }
            else
            {
                reply.m_Data.ensureCapacity((int32_t) length); // one allocation instead of several growth steps
                reply.m_Data.append(found->data + query->m_Offset, (int32_t) length);
            }
        }
    }
    // The pause comes after the file lock is released, so other transfers are not held up by it;
    // it does block the thread that delivered the query.
    if (delay > 0)
        SleepMs((uint32_t) delay);
    session->Send(&reply);
}

void Engine::_OnFileReply(BaseSession* session, BaseMsg* msg)
{
    const InstanceID sender = _SessionSender(session);
    if (msg->GetType() == MsgType::FileInfoReply)
    {
        auto* reply = static_cast<MsgFileInfoReply*>(msg);
        // A reply to anything but the latest query is dropped, whichever of the two query kinds
        // came last.
        if (reply->m_QueryRequestNumber != m_FileRequestCounter.load())
            return;
        // The pointer is loaded once, so the test and the call use the same listener even if
        // another thread swaps it meanwhile. The engine's own hook below runs with or without a
        // listener.
        if (auto* listener = m_pFileTransferListener.load())
            listener->OnFileInfoReply(sender, reply->m_FileID, reply->m_FileSize);
        OnFileInfoReply(sender, reply->m_FileID, reply->m_FileSize);
    }
    else
    {
        auto* reply = static_cast<MsgFileChunkReply*>(msg);
        if (reply->m_QueryRequestNumber != m_FileRequestCounter.load())
            return;
        if (auto* listener = m_pFileTransferListener.load())
            listener->OnFileChunkReply(sender, reply->m_FileID, reply->m_Offset, reply->m_Data);
        OnFileChunkReply(sender, reply->m_FileID, reply->m_Offset, reply->m_Data);
    }
}

// --- timer --------------------------------------------------------------------------------------

void Engine::_UpdateDiscoveryBroadcaster()
{
    // Descriptors are collected into a local array first, so extension code runs without the
    // broadcaster lock and the two locks are not nested here.
    Array<ApplicationExtension_Descriptor> descriptors;
    {
        ScopedLock l(m_ExtensionListLock);
        for (auto* e : m_Extensions)
            descriptors.add(e->GetDiscoveryDescriptor());
    }
    ScopedLock l(m_BroadcasterLock);
    // Before the first Connect there is nothing to refresh.
    if (m_pBroadcaster == nullptr)
        return;
    const Identity identity = GetIdentity();
    m_pBroadcaster->m_Enabled = false;
    m_pBroadcaster->m_pPortCollection = &m_Ports;
    {
        // Records read the identity and descriptors while they are being coded, so both are
        // replaced in one step under the lock they read with.
        ScopedLock il(m_pBroadcaster->m_IdentityLock);
        m_pBroadcaster->m_Identity = identity;
        m_pBroadcaster->m_Descriptors = descriptors;
    }
    // Clearing the time makes the next cycle due at once, so a change is announced at the next
    // tick and not up to a second later.
    m_pBroadcaster->m_LastSentMs = 0;
    m_pBroadcaster->m_Enabled = true;
}

void Engine::_SendDiscoveryCycle(uint32_t nowMs)
{
    ScopedLock l(m_BroadcasterLock);
    auto* b = m_pBroadcaster.get();
    // At most one cycle per 1000 ms. The unsigned difference survives the wrap of the counter:
    // from 0xFFFFFF00 to 800 it is 1056, so the cycle is due.
    if (b == nullptr || b->m_pPortCollection == nullptr || ! b->m_Enabled || nowMs - b->m_LastSentMs < 1000)
        return;
    b->m_LastSentMs = nowMs;
    // All interfaces send under one number, so a receiver reached over several of them recognises
    // the later copies as repeats.
    const uint32_t sequence = m_Ports.NextSequenceNumber();

    for (int i = 0;; ++i)
    {
        auto port = m_Ports.GetPort(i);
        if (port == nullptr)
            break;
        if (port->m_pSender == nullptr || port->IsStopped())
            continue;
        ScopedLock sl(b->m_SendLock);
        MsgDiscovery record;
        record.m_pBroadcaster = b;
        // Each record names the address of the interface it leaves by, so it is built anew for
        // each port.
        record.m_Address = port->m_pSender->GetLocalAddress();
        // 0xFFFF stands for a port without a TCP server.
        record.m_TcpPort = port->m_pServer != nullptr ? (uint16_t) port->GetTCPPort() : (uint16_t) 0xFFFF;
        b->m_StatusWord = m_StatusWord.load();
        record.m_StatusWord = b->m_StatusWord;
        ++port->m_SentCount;
        if (! port->m_pSender->SendMulticast(&record, sequence))
        {
            // One interface that cannot send must not silence the others: count, log, retry next cycle.
            ++m_DiscoverySendFailures;
            if (auto* itf = port->GetInterface())
                itf->Monitor_Log(Texts::discoveryFailed);
        }
    }
}

// Moves each peer one state at a time by how long it has been silent. With thresholds of 3000 and
// 9000 ms, Lost1st follows after 3000, Lost after 6000 (the mean), Dead1st after 9000 and Dead
// after 10000. A long gap found at once still takes one tick per state, and a sign of life leads
// from any of these states to PresenceRestored.
void Engine::_TrackPresence(uint32_t nowMs)
{
    const uint32_t first = m_RemoteApps.m_FirstThresholdMs, second = m_RemoteApps.m_SecondThresholdMs;
    const uint32_t mean = (first + second) / 2;

    for (int i = 0;;)
    {
        auto app = m_RemoteApps.GetApp(i);
        if (app == nullptr)
            break;
        app->On100msTimer(nowMs);

        RemoteAppPresenceStatus status, before;
        {
            ScopedLock l(app->m_Lock);
            before = status = app->m_PresenceStatus;
            // A receive thread may have stamped the peer after nowMs was read. With now 1000 and
            // last heard 1005 the unsigned difference would be huge and the peer would look
            // silent, so a negative one counts as 0.
            const uint32_t elapsed = (int32_t) (nowMs - app->m_LastHeardMs) < 0 ? 0 : nowMs - app->m_LastHeardMs;
            const bool silent = elapsed > first;
            switch (status)
            {
                case PS_Present:
                    if (silent)
                        status = PS_Lost1st;
                    break;
                case PS_Lost1st: status = ! silent ? PS_PresenceRestored : (elapsed > mean ? PS_Lost : status); break;
                case PS_Lost: status = ! silent ? PS_PresenceRestored : (elapsed > second ? PS_Dead1st : status); break;
                case PS_Dead1st:
                    status = ! silent ? PS_PresenceRestored : (elapsed > second + 1000 ? PS_Dead : status);
                    break;
                case PS_Dead:
                    if (! silent)
                        status = PS_PresenceRestored;
                    break;
                case PS_PresenceRestored:
                    // A restored peer counts as present again only after more than 2000 ms of
                    // steady presence; a start time of 0 means that none has been noted yet.
                    if (! silent && app->m_PresenceStartMs != 0 && ElapsedMoreThan(nowMs, app->m_PresenceStartMs, 2000))
                        status = PS_Present;
                    break;
            }
            // Relies on the numeric order of the status values. Clearing the start time makes the
            // wait for steady presence begin afresh.
            if (status != before && status >= PS_Lost1st)
                app->m_PresenceStartMs = 0;
            app->m_PresenceStatus = status;
        }

        const bool changed = status != before;
        if (changed && m_RemoteApps.m_FullObjects)
        {
            if (auto* full = dynamic_cast<RemoteApp*>(app.get()))
            {
                // The peer's own lock has been released by now, so listeners are called under the
                // listener lock and not under m_Lock.
                ScopedLock l(full->m_ListenerLock);
                full->m_Notifying = true;
                for (size_t k = 0; k < full->m_Listeners.size(); ++k)
                    full->m_Listeners[k]->RemoteApp_OnPresenceStatusChanged(full, status);
                full->m_Notifying = false;
            }
        }

        // A dead peer is offered to the hook on each tick, not only when it dies, so a hook that
        // returns false can keep it for now and let it go later.
        if (changed || status == PS_Dead)
        {
            if (OnRemoteAppPresenceStatus(app, status) && status == PS_Dead)
            {
                _DropRemoteApp(app);
                continue; // the next application moved into this index
            }
        }
        ++i;
    }
}

bool Engine::_DropRemoteApp(const ReferenceCountedObjectPointer<BaseRemoteApp>& app)
{
    // Held by the list of lost ones before it leaves the collection, so that nobody sees it nowhere.
    m_RemoteApps.m_LostApps.add(app.get());
    // False when another thread has removed the peer already. The entry just added is taken back,
    // and the loss is not reported a second time.
    if (! m_RemoteApps.Remove(app.get()))
    {
        m_RemoteApps.m_LostApps.removeObject(app.get());
        return false;
    }
    app->Terminate();
    // The hook runs first and without the extension lock; the extensions follow with it held.
    // Anyone may keep a counted pointer, as the peer stays in m_LostApps until the others have let
    // go.
    OnRemoteAppLost(app);
    ScopedLock l(m_ExtensionListLock);
    for (auto* e : m_Extensions)
        e->OnRemoteAppLost(app);
    return true;
}

// Prefers the address the datagram really came from to the one written in the record, which serves
// only when there is no UDP session or its source is null.
IPAddress Engine::_SourceOf(BaseSession* session, const MsgDiscovery* msg)
{
    if (session != nullptr && session->m_Kind == BaseSession::kUDP)
    {
        const auto& source = static_cast<UDPSession*>(session)->m_SourceAddress;
        if (! source.isNull())
            return source;
    }
    return msg->m_Address;
}

bool Engine::_MakeRoomForNewApp(BaseSession* session, const MsgDiscovery* msg)
{
    if (m_RemoteApps.GetCount() < m_RemoteApps.m_MaxApps.load())
        return true;
    // Full: a sending address that holds more than its share gives one up, so that a host announcing
    // thousands of made-up instances cannot lock out a real device that comes later.
    auto victim = m_RemoteApps.PickFairShareVictim(_SourceOf(session, msg));
    // False when no sender is over its share or when another thread removed the victim first; the
    // caller then refuses the newcomer.
    return victim != nullptr && _DropRemoteApp(victim);
}

// For an engine ticked by its owner. Calls before Connect has started the ticks, or after
// Shutdown, do nothing.
void Engine::Tick(uint32_t nowMs)
{
    if (m_OwnerTicks)
        _Tick(nowMs);
}

void Engine::_Tick(uint32_t nowMs)
{
    for (int i = 0;; ++i)
    {
        auto port = m_Ports.GetPort(i);
        if (port == nullptr)
            break;
        if (port->IsStopped())
            continue;
        port->UpdateStatistics(nowMs);
        if (port->m_pServer != nullptr)
            port->m_pServer->Housekeeping(nowMs);
    }

    // Reading and clearing in one step loses no request: a SetIdentity that arrives during the
    // refresh sets the flag again for the next tick.
    if (m_DiscoveryUpdate.exchange(false))
        _UpdateDiscoveryBroadcaster();

    _SendDiscoveryCycle(nowMs);

    // About once a second, lost peers that nobody uses any more are let go.
    if (nowMs - m_RemoteApps.m_LostCheckMs > 1000)
    {
        // The list's own reference plus the one taken for the test.
        for (int i = 0;;)
        {
            auto lost = m_RemoteApps.m_LostApps[i];
            if (lost == nullptr)
                break;
            // Three or more references mean that someone outside still holds the peer, so it stays
            // for a later pass.
            if (lost->getReferenceCount() <= 2)
            {
                m_RemoteApps.m_LostApps.remove(i);
                // The index stays, since the next entry has moved into this place.
                continue;
            }
            ++i;
        }
        m_RemoteApps.m_LostCheckMs = nowMs;
    }

    _TrackPresence(nowMs);
    m_RemoteApps._UpdateStats();

    {
        ScopedLock l(m_ExtensionListLock);
        for (auto* e : m_Extensions)
            e->OnTimer(nowMs);
    }

    // Every 5 seconds or so, senders not heard for a minute are forgotten. remove_if keeps the
    // order of the rest, which the binary search in _IsRepeat needs.
    if (nowMs - m_LastSourceCleanupMs > 5000)
    {
        ScopedLock l(m_SourceRecordsLock);
        m_SourceRecords.erase(
            std::remove_if(m_SourceRecords.begin(), m_SourceRecords.end(),
                           [nowMs](const LastMessageForSource& r) { return nowMs - r.lastHeardMs >= 60001; }),
            m_SourceRecords.end());
        // The senders of a flood are forgotten: the room they took goes back too, to the last record (a flood's
        // senders lapse over several passes, and a remainder kept at its size would stay for good).
        if (m_SourceRecords.size() < m_SourceRecords.capacity() / 4)
            m_SourceRecords.shrink_to_fit();
        m_LastSourceCleanupMs = nowMs;
    }

    // The hook comes last, so it sees the peers and statistics as this tick left them.
    OnTimer(nowMs);
}

} // namespace CNM
