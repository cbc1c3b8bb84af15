#pragma once

#include "protocol/CNMApplicationExtension.h"
#include "protocol/CNMArray.h"
#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMDiscoveryBroadcaster.h"
#include "protocol/CNMIdentity.h"
#include "protocol/CNMIncomingMessageListener.h"
#include "protocol/CNMNetworkInterface.h"
#include "protocol/CNMNetworkInterfaceCommunicationPortCollection.h"
#include "protocol/CNMRemoteAppCollection.h"
#include "protocol/CNMSocketLoop.h"
#include "protocol/CNMWorkingThread.h"

#include <atomic>
#include <memory>
#include <vector>

namespace CNM
{

class MsgDiscovery;
class MsgTest;

using FilePurposes = uint32_t;

/** Peer-identity entries: a peer that names the two keys must be answered with the entry's
    name and a hash of its secret and the peer's challenge. */
struct AuthIDContainer
{
    struct Item
    {
        uint32_t firstKey = 0, secondKey = 0;
        String name, secret;
    };

    /** The answer value: a rolling hash (multiplier 31) of secret + challenge in decimal; never 0. */
    static uint32_t Response(const String& secret, uint32_t challenge);
};

/** The program's one way into the device protocol: a port per usable interface, discovery,
    the remote applications, served files, extensions and the engine timer "CNM:EngineTimer".
    It reports everything through its virtual callbacks, on engine threads, and never throws.
    The owner configures it, then calls Connect and Disconnect from its own thread. */
class Engine : public IncomingMessageListener
{
public:
    /** Receives the answers to the engine's file queries (the file download). */
    class FileTransferListener
    {
    public:
        virtual ~FileTransferListener() = default;
        virtual void OnFileInfoReply(const InstanceID& source, uint32_t fileID, uint32_t fileSize) = 0;
        virtual void OnFileChunkReply(const InstanceID& source, uint32_t fileID, uint32_t offset,
                                      const MemoryBlock& chunk) = 0;
    };

    struct FileDataReference
    {
        FilePurposes purpose = 0;
        uint32_t fileID = 0;
        uint32_t size = 0;
        const uint8_t* data = nullptr;
    };

    struct LastMessageForSource
    {
        InstanceID sender;
        uint32_t sequence = 0;
        uint32_t lastHeardMs = 0;
    };

    Engine();
    ~Engine() override;

    // Configuration (before the first Connect)
    void SetDiscoveryAddress(NetworkBaseInterfaceList* interfaces, const IPAddress& group, int port);
    void SetIdentity(const Identity& identity);
    Identity GetIdentity() const;
    void SetFileTransferListener(FileTransferListener* listener) { m_pFileTransferListener = listener; }
    void SetChunkDelay(int ms) { m_ChunkDelayMs = ms; }
    void SetVersionInfo(uint64_t info) { m_VersionInfo = info; }
    /** The device status word the next discovery records announce (state in the upper 16 bits, progress or
        change flags in the lower); any thread, at any time. */
    void SetStatusWord(uint32_t word) { m_StatusWord = word; }
    uint32_t GetStatusWord() const noexcept { return m_StatusWord.load(); }
    /** False: the engine opens no receiver on the discovery group; its owner, which shares one receiver
        between many engines of a process, hands each port the group's records. Before Connect. */
    void SetListensToGroup(bool listens) { m_ListensToGroup = listens; }
    /** A loop that reads every port's sockets instead of threads of their own; it outlives the engine's
        connection. Before Connect. */
    void SetSocketLoop(SocketLoop* loop) { m_pSocketLoop = loop; }
    /** True: the engine starts no timer thread; from its first Connect on, until it is shut down, its owner
        calls Tick every 100 ms (one timer for many engines). Before Connect. */
    void SetTickedByOwner(bool ticked) { m_TickedByOwner = ticked; }
    /** The engine timer's work, for an owner that ticks the engine itself. */
    void Tick(uint32_t nowMs);

    bool Connect();
    void Disconnect();
    /** Disconnects and stops the engine timer; a subclass calls it first in its destructor so
        that no callback reaches a half-destroyed object. */
    void Shutdown();
    bool IsConnected() const noexcept { return m_Connected.load(); }

    bool SendToInstanceID(const InstanceID& target, BaseMsg& msg, bool forceMulticast, bool noPacing) override;

    bool QueryFileInfo(const InstanceID& target, uint32_t purpose, uint32_t index);
    bool QueryFileChunk(const InstanceID& target, uint32_t fileID, uint32_t offset);
    /** Serves size bytes at data (kept alive by the caller) under fileID. */
    void SetFileInfo(FilePurposes purpose, uint32_t fileID, uint32_t size, const uint8_t* data);
    /** Withdraws a served file; false when it was not served. */
    bool RemoveFileInfo(uint32_t fileID);

    void RegisterApplicationExtension(EngineApplicationExtension* extension);
    void SetDiscoveryUpdateFlag() { m_DiscoveryUpdate = true; }

    /** True when the session belongs to an application the engine knows (UDP sender or TCP peer). */
    bool IsKnownSession(BaseSession* session) const;

    /** The identity of the known application the session belongs to; false when the engine knows none. */
    bool FindSessionIdentity(BaseSession* session, Identity& identity) const;

    RemoteAppCollection& GetRemoteApps() noexcept { return m_RemoteApps; }
    NetworkInterfaceCommunicationPortCollection& GetPorts() noexcept { return m_Ports; }
    int GetDiscoveryPort() const noexcept { return m_DiscoveryPort; }
    uint32_t GetDiscoverySendFailures() const noexcept { return m_DiscoverySendFailures.load(); }
    const CriticalSection& GetEngineLock() const noexcept { return m_EngineLock; }

    /** The name taken after a conflict with the current name (see the name-conflict rule). */
    static String MakeConflictName(const String& name);

    // Callbacks
    bool OnIncomingMessage(NetworkInterface* itf, BaseSession* session, BaseMsg* msg) override;
    void OnTCPServerStarted() override {}
    void OnTCPServerConnectionChange() override {}
    virtual void OnServerAndComPortInitializationDone() {}
    virtual void OnConnect() = 0;
    virtual void OnDisconnect() = 0;
    virtual void OnTimer(uint32_t nowMs) {}
    virtual void OnInstanceNameConflictSolved() {}
    virtual void OnDiscoveryMsg(NetworkInterface* itf, MsgDiscovery* msg, bool repeated) {}
    virtual void OnNewRemoteApp(ReferenceCountedObjectPointer<BaseRemoteApp> app) {}
    virtual void OnRemoteAppPresenceConfirmation(ReferenceCountedObjectPointer<BaseRemoteApp> app, int changeMask) {}
    virtual void OnRemoteAppLost(ReferenceCountedObjectPointer<BaseRemoteApp> app) {}
    /** A new instance was not followed because the collection holds its maximum; called for each record. */
    virtual void OnRemoteAppRefused(const InstanceID& id) {}
    virtual bool OnRemoteAppPresenceStatus(ReferenceCountedObjectPointer<BaseRemoteApp> app,
                                           RemoteAppPresenceStatus status)
    {
        return true;
    }
    virtual void OnRemoteAppCountChange(int count, int sameSystemCount) {}
    virtual bool CheckControlAccess(BaseSession* session, uint32_t first, uint32_t second);
    virtual void OnQueryGeneralPurposeString(uint32_t stringID, String& text) {}
    virtual void OnGeneralPurposeString(uint32_t stringID, const String& text) {}
    virtual void OnQueryIndexedGeneralPurposeString(uint32_t stringID, uint32_t index, String& text) {}
    virtual void OnIndexedGeneralPurposeString(uint32_t stringID, uint32_t index, const String& text) {}
    virtual void OnFileInfoReply(const InstanceID& source, uint32_t fileID, uint32_t size) {}
    virtual void OnFileChunkReply(const InstanceID& source, uint32_t fileID, uint32_t offset, const MemoryBlock& data)
    {
    }
    virtual void OnFirmwareUpdate(uint32_t imageVersion, uint32_t modelCode, uint32_t length, uint32_t check,
                                  uint32_t fileID, const InstanceID& source)
    {
    }
    virtual void OnFileUploadRequest(FilePurposes purpose, uint32_t size, uint32_t check, uint32_t fileID,
                                     const InstanceID& source)
    {
    }
    virtual void OnResetRequest() {}
    virtual void OnTestMessage(const InstanceID& source, MsgTest* msg) {}

    static constexpr int kMaxChunkBytes = 960;

protected:
    /** Registers a peer-identity entry (this program registers none). */
    void AddPeerIdentity(const AuthIDContainer::Item& item);

private:
    class TimerListeners : public TimerThread
    {
    public:
        explicit TimerListeners(Engine& e) : TimerThread("CNM:EngineTimer"), engine(e) {}
        ~TimerListeners() override { stopThread(5000); }

    protected:
        void OnTimer(uint32_t nowMs) override { engine._Tick(nowMs); }

    private:
        Engine& engine;
    };

    void _Tick(uint32_t nowMs);
    void _UpdateDiscoveryBroadcaster();
    void _SendDiscoveryCycle(uint32_t nowMs);
    void _TrackPresence(uint32_t nowMs);
    /** Forgets an application as a dead one is forgotten; false when it was gone already. */
    bool _DropRemoteApp(const ReferenceCountedObjectPointer<BaseRemoteApp>& app);
    /** True when one more application may be followed, after dropping one of another address if need be. */
    bool _MakeRoomForNewApp(BaseSession* session, const MsgDiscovery* msg);
    static IPAddress _SourceOf(BaseSession* session, const MsgDiscovery* msg);
    bool _IsRepeat(const InstanceID& sender, uint32_t sequence, uint32_t nowMs);
    void _OnDiscovery(NetworkInterface* itf, BaseSession* session, MsgDiscovery* msg, bool repeated);
    void _AnswerFileInfo(BaseSession* session, BaseMsg* msg);
    void _AnswerFileChunk(BaseSession* session, BaseMsg* msg);
    void _OnFileReply(BaseSession* session, BaseMsg* msg);
    InstanceID _SessionSender(BaseSession* session) const;

    mutable CriticalSection m_EngineLock;
    Identity m_Identity; // guarded by m_EngineLock
    std::atomic<uint64_t> m_VersionInfo { 0 };
    std::atomic<uint32_t> m_StatusWord { 0 };
    std::atomic<bool> m_ListensToGroup { true };
    SocketLoop* m_pSocketLoop = nullptr;
    bool m_TickedByOwner = false;
    std::atomic<bool> m_OwnerTicks { false }; // from the first Connect until Shutdown
    NetworkBaseInterfaceList* m_pInterfaces = nullptr;
    String m_DiscoveryGroup;
    int m_DiscoveryPort = 10201;
    NetworkInterfaceCommunicationPortCollection m_Ports;
    CriticalSection m_BroadcasterLock;
    std::unique_ptr<DiscoveryBroadcaster> m_pBroadcaster; // guarded by m_BroadcasterLock
    RemoteAppCollection m_RemoteApps;
    CriticalSection m_PeerIdentityLock;
    OwnedArray<AuthIDContainer::Item> m_PeerIdentities; // guarded by m_PeerIdentityLock
    CriticalSection m_FileListLock;
    std::vector<FileDataReference> m_Files; // guarded by m_FileListLock
    std::atomic<int> m_ChunkDelayMs { 0 };
    mutable CriticalSection m_ExtensionListLock;
    std::vector<EngineApplicationExtension*> m_Extensions; // guarded by m_ExtensionListLock
    std::atomic<bool> m_Connected { false }, m_Disconnecting { false }, m_DiscoveryUpdate { false };
    std::atomic<uint32_t> m_FileRequestCounter { 0 };
    std::atomic<FileTransferListener*> m_pFileTransferListener { nullptr };
    CriticalSection m_SourceRecordsLock;
    std::vector<LastMessageForSource> m_SourceRecords; // guarded by m_SourceRecordsLock, sorted by sender
    uint32_t m_LastSourceCleanupMs = 0;
    std::atomic<uint32_t> m_DiscoverySendFailures { 0 };
    TimerListeners m_Timer { *this };
};

} // namespace CNM
