#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

#include "network/CNMFileDownloader.h"
#include "network/NetworkModelDeviceTypePresenceMonitor.h"
#include "network/NetworkModelFileTransferMonitor.h"
#include "protocol/CNMEngine.h"
#include "protocol/CNMRLNExtension.h"
#include "protocol/CNMSystemControllerElectionExtension.h"

/** The configuration tool's protocol engine: turns every engine and extension callback into a bus message, so
    that the network model acts on it on the message thread. The callbacks run on the engine's threads; they
    touch only the bridge's own locked or atomic state and post messages that own their data.
    Owned by the network model, which configures, connects and disconnects it on the message thread. */
class CNMWrapper : public CNM::Engine,
                   public CNM::RLNExtension::Listener,
                   public CNM::SystemControllerElectionExtension::Listener
{
public:
    /** The brand number of the maker's devices and tools, and the device type number tool instances announce. */
    static constexpr int MakerBrand = 2;
    static constexpr int ToolDeviceType = 8;
    /** A blink reference that has not confirmed its presence for this long is given up. */
    static constexpr juce::int64 BlinkReferenceTimeoutMs = 2001;

    CNMWrapper();
    /** Disconnects and stops the engine's threads before any member goes. */
    ~CNMWrapper() override;

    /** Only the maker's instances that are not tool instances are forwarded. */
    static bool IsAdmitted(const CNM::Identity& identity) noexcept;
    /** The device type code the identity counts under (see NetworkModelDeviceTypePresenceMonitor). */
    static int GetDeviceTypeCode(const CNM::Identity& identity) noexcept;

    /** Wall-clock milliseconds of the last connect; 0 while disconnected. Any thread. */
    juce::int64 GetConnectTime() const noexcept { return m_ConnectTime.load(); }

    /** The interfaces the engine connects on; filled by the network model before it connects. */
    CNM::NetworkInterfaceList& GetInterfaces() noexcept { return m_Interfaces; }

    /** Takes ownership of the extensions; the network model registers them with the engine. */
    void SetRLNExtension(std::unique_ptr<CNM::RLNExtension> extension);
    void SetElectionExtension(std::unique_ptr<CNM::SystemControllerElectionExtension> extension);
    CNM::RLNExtension* GetRLNExtension() const noexcept { return m_pRLNExtension.get(); }
    CNM::SystemControllerElectionExtension* GetElectionExtension() const noexcept { return m_pElectionExtension.get(); }

    NetworkModelDeviceTypePresenceMonitor& GetDeviceTypePresenceMonitor() noexcept { return m_DeviceTypes; }
    NetworkModelFileTransferMonitor& GetFileTransferMonitor() noexcept { return m_FileTransferMonitor; }
    CNMFileDownloader& GetFileDownloader() noexcept { return m_FileDownloader; }

    /** Moves the blink reference for a presence confirmation of `id` at `nowMs`: a reference silent for 2001 ms
        is dropped, the smallest id confirming takes over, and the blink phase follows the reference. True when
        `id` is the reference afterwards. Any thread. */
    bool UpdateBlinkReference(const CNM::InstanceID& id, juce::int64 nowMs);
    CNM::InstanceID GetBlinkReference() const;

    // Engine callbacks (engine threads; OnConnect and OnDisconnect on the connecting thread)
    bool OnIncomingMessage(CNM::NetworkInterface* itf, CNM::BaseSession* session, CNM::BaseMsg* msg) override;
    void OnConnect() override;
    void OnDisconnect() override;
    void OnDiscoveryMsg(CNM::NetworkInterface* itf, CNM::MsgDiscovery* msg, bool repeated) override;
    void OnNewRemoteApp(CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp> app) override;
    void OnRemoteAppPresenceConfirmation(CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp> app,
                                         int changeMask) override;
    void OnRemoteAppLost(CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp> app) override;
    void OnRemoteAppRefused(const CNM::InstanceID& id) override;
    bool OnRemoteAppPresenceStatus(CNM::ReferenceCountedObjectPointer<CNM::BaseRemoteApp> app,
                                   CNM::RemoteAppPresenceStatus status) override;
    void OnTestMessage(const CNM::InstanceID& source, CNM::MsgTest* msg) override;

    // RLN extension (engine timer thread)
    void OnRLNUsedPartylineChange(uint32_t partyline, uint32_t memberCount) override;
    void OnRLNCallStatusChange(uint32_t bits) override;
    void OnRLNAlarmStatusChange(uint32_t bits) override;
    void OnRLNFlagsStatusChange(uint32_t bits) override;
    void OnRLNSystemGPOStatesChange(uint32_t states) override;
    void OnRLNKillPartyline(uint32_t partylineMask) override;

    // Election extension (receive threads): a claim that the extension accepted for our system
    void SystemControllerElectionExtension_OnTakeControl(const CNM::String& computerName,
                                                         const CNM::String& userName) override;

private:
    std::atomic<juce::int64> m_ConnectTime { 0 };
    CNM::NetworkInterfaceList m_Interfaces;
    std::unique_ptr<CNM::RLNExtension> m_pRLNExtension;
    std::unique_ptr<CNM::SystemControllerElectionExtension> m_pElectionExtension;
    NetworkModelDeviceTypePresenceMonitor m_DeviceTypes;
    NetworkModelFileTransferMonitor m_FileTransferMonitor;
    CNMFileDownloader m_FileDownloader { this };

    mutable juce::CriticalSection m_BlinkLock; // guards m_BlinkReference and m_BlinkReferenceTime
    CNM::InstanceID m_BlinkReference;
    juce::int64 m_BlinkReferenceTime = 0;

    JUCE_DECLARE_NON_COPYABLE(CNMWrapper)
};
