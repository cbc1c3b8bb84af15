#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

#include "foundation/KIP.h"
#include "network/NetworkModelDeviceCurrentStatus.h"
#include "network/NetworkModelDeviceShellOutput.h"
#include "protocol/CNMRemoteApp.h"

class NetworkModelDeviceStateMachine;

/** The tool's object for one online device: listener of the engine's remote application, owner of the
    device's current status, writer of its device log (".devlog", working modes 2 and higher) and the way every
    part of the tool sends to the device. Reference-counted: pages, tasks and bus messages may hold it after the
    network model dropped it. Built on the message thread; the listener hooks run on engine threads and touch
    only the current status, which locks itself; the device log serialises its lines per device. */
class NetworkModelDevice : public juce::ReferenceCountedObject, public CNM::RemoteAppListener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<NetworkModelDevice>;

    /** The call/alarm state the collection records from the platform extension's reports. */
    enum DeviceCallAlarmFlags
    {
        DeviceCallAlarm_None = 0,
        DeviceCallAlarm_Call = 1,
        DeviceCallAlarm_Alarm = 2
    };

    /** The tool-side status values the device itself sets or reads; the device state machine owns the rest. */
    enum ToolStatus
    {
        KS_Idle = 0,
        KS_ResetFactorySettings = 7,
        KS_ResetPending = 11,
        KS_Resetting = 12
    };

    /** One memory-statistics series: its name and the graph's label format (0 plain, 1 bytes). */
    struct MemorySeries
    {
        juce::String name;
        int labelFormat;
    };

    explicit NetworkModelDevice(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app);
    ~NetworkModelDevice() override;

    const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>& GetRemoteApp() const noexcept { return m_pRemoteApp; }

    /** The instance name from the remote application's identity, read under its lock; any thread. */
    juce::String GetInstanceName() const;
    /** The instance id and its number, read under the remote application's lock. */
    CNM::InstanceID GetInstanceID() const;

    // Listener hooks (engine threads)
    void RemoteApp_OnPresenceStatusChanged(CNM::RemoteApp*, CNM::RemoteAppPresenceStatus) override;
    void RemoteApp_OnVersionInfoReply(CNM::RemoteApp*, CNM::MsgVersionInfoReply*) override;
    void RemoteApp_OnGeneralPurposeStringReply(CNM::RemoteApp*, CNM::MsgGeneralPurposeStringReply* msg) override;
    void RemoteApp_OnIndexedGeneralPurposeStringReply(CNM::RemoteApp*,
                                                      CNM::MsgIndexedGeneralPurposeStringReply* msg) override;

    /** Leaves the remote application's listeners, waiting for a reply being handled. The collection calls it
        before it drops a lost device, so that no reply can take a new reference to a device whose last
        reference is going; the destructor calls it too. */
    void StopListening();

    /** Heard for more than 2000 ms, present, reachable and not being reset. */
    bool IsReadyToCommunicate() const;
    /** The readiness rule at a given engine clock reading; IsReadyToCommunicate uses the engine's clock. */
    bool IsReadyToCommunicateAt(juce::uint32 engineNowMs) const;
    /** The first address the device is heard from; 0.0.0.0 when it has none. */
    KIP GetRemoteServerIP() const;
    /** The device's MAC address in upper case. */
    juce::String GetMACAddress() const;
    /** The engine's last version information for the device; 0 before the first reply. */
    juce::uint64 GetVersionInfo() const;

    /** One line in the device log, in working modes 2 and higher; any thread, whole lines only. */
    void WriteDevlog(const juce::String& text);
    /** The device log line for a text at a local time: "H:MM:SS:mmm> text" and CR LF. */
    static juce::String FormatDevlogLine(const juce::Time& time, const juce::String& text);

    void SendGeneralPurposeString(int id, const juce::String& text, bool forceMulticast);
    void SendIndexedGeneralPurposeString(int index, int id, const juce::String& text, bool flag);
    void _SendNetworkConfig(bool dhcp, const KIP& ip, const KIP& mask, const KIP& gateway);
    void SendImmediateReset();

    /** The device's tool-side status, kept by its state machine. */
    int GetTarvikStatus() const noexcept;
    float GetTarvikProgress() const;
    void SetTarvikStatus(int status, float progress);
    NetworkModelDeviceStateMachine& GetStateMachine() noexcept { return *m_pStateMachine; }

    /** A name a device announced, made safe as a file name: no separator, no "..", no reserved or control
        character, at most MaxFileNameLength characters, never empty. */
    static juce::String MakeLegalFileName(const juce::String& instanceName);
    static constexpr int MaxFileNameLength = 64;

    /** Where device logs and memory statistics go; tests point them into a temporary folder. */
    static juce::File GetDevlogFolder();
    static juce::File GetDebugFolder();
    static void SetFolders(const juce::File& devlogFolder, const juce::File& debugFolder);

    /** A text a device sent (a name or a reply) as the toolkit's string: bytes that are not valid UTF-8 become
        "?", since the toolkit's strings must hold valid UTF-8. */
    static juce::String TextFromDevice(const CNM::String& bytes);

    /** Device types with a model of their own; every other model code counts as 0. */
    static int DeviceTypeFromModelCode(juce::uint32 modelCode) noexcept;

    /** The name of the configuration the device runs; replaced whole when the device announces another.
        Any thread. */
    juce::String GetSystemName() const
    {
        const juce::SpinLock::ScopedLockType sl(m_SystemNameLock);
        return m_SystemName;
    }
    void SetSystemName(const juce::String& name)
    {
        const juce::SpinLock::ScopedLockType sl(m_SystemNameLock);
        m_SystemName = name;
    }

    const CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> m_pRemoteApp;
    const int m_DeviceType;
    std::atomic<int> m_CallAlarmFlags { DeviceCallAlarm_None }; // written by the collection only
    NetworkModelDeviceCurrentStatus m_CurrentStatus;
    juce::File m_DevlogFile;
    std::vector<MemorySeries> m_MemoryStatistics;
    int m_FirstMemorySampleTime = 0;
    juce::File m_MemoryStatisticsFile;
    int m_LastMemoryLineTime = 0;

    /** One sample of the memory statistics: its time in ms after the first sample and one value for each of
        the first values.size() series (the later series have no value in it). */
    struct MemorySample
    {
        float x = 0.0f;
        std::vector<float> values;
    };
    /** The samples the network model recorded from the device's memory reports, and how many of them are in
        the memory-statistics file. Written on the message thread, read by the diagnostics under the lock. */
    juce::CriticalSection m_MemoryLock; // guards m_MemorySamples, m_ExportedMemorySamples, m_FirstMemorySampleTime
    std::vector<MemorySample> m_MemorySamples;
    size_t m_ExportedMemorySamples = 0;
    /** Set when the engine reported the device lost, cleared when it is present again. Message thread. */
    bool m_WasLost = false;

    /** The device's shell log, read over HTTP on request. */
    NetworkModelDeviceShellOutput& GetShellOutput() noexcept { return m_ShellOutput; }

    /** Tries to learn the device's MAC address from the host's neighbour table; any thread. */
    void _LearnMACAddress();
    static constexpr int MaxMACLookups = 5;

private:
    bool _IsAccessible() const;
    static juce::File _ChooseDevlogFile(const juce::String& legalName);
    static juce::File _ChooseMemoryStatisticsFile(const juce::String& legalName);

    std::unique_ptr<NetworkModelDeviceStateMachine> m_pStateMachine;
    juce::SpinLock m_SystemNameLock; // guards m_SystemName
    juce::String m_SystemName;
    juce::CriticalSection m_DevlogLock; // guards appends to m_DevlogFile, so lines never interleave
    NetworkModelDeviceShellOutput m_ShellOutput;
    std::atomic<int> m_MACLookups { 0 };

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDevice)
};
