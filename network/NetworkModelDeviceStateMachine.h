#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

#include "foundation/MessageBaseClass.h"
#include "foundation/SharedTimer.h"
#include "network/NetworkModelDevice.h"

/** What the configuration tool is doing with one device, as the tool and the device's status word tell it. */
enum TarvikStatus : juce::int32
{
    KS_Idle = 0,
    KS_UploadingFirmware = 1,
    KS_FirmwareUploadRejected = 2,
    KS_FirmwareUploadFailed = 3,
    KS_FirmwareFlashing = 4,
    KS_FirmwareFlashingFailed = 5,
    KS_FirmwareFlashingSucceeded = 6,
    KS_ResetFactorySettings = 7,
    KS_UploadingSystemFile = 8,
    KS_SystemFileUploadFailed = 9,
    KS_SystemFileUploadSucceeded = 10,
    KS_ResetPending = 11,
    KS_Resetting = 12
};

/** The tool-side status of one device: maps each new status word of the device to a `TarvikStatus` and a
    progress, posts every change of the status on the bus, and repeats the system-file upload request until the
    device starts downloading (about 20 ms after the start, then every 5000 ms, four requests in all).
    Owned by its `NetworkModelDevice`. Message thread; the status may be read from any thread. */
class NetworkModelDeviceStateMachine : public SharedTimer
{
public:
    /** What the state machine asks of its device and the network model; the owner fills them in. Unset hooks
        do nothing (the upload request then counts as not sent). */
    struct Hooks
    {
        /** A line of the device log. */
        std::function<void(const juce::String&)> writeDevlog;
        /** `QueryParametersAndStatusOnConfigChange` of the device's current status. */
        std::function<void()> queryOnConfigChange;
        /** `QueryParametersAndStatusOnStatusChange` with the last and the new running flags. */
        std::function<void(juce::uint32 lastFlags, juce::uint32 newFlags)> queryOnStatusChange;
        /** Registers the uploaded file of the id with the engine and sends the upload request to the device;
            false when the network model no longer keeps the file. */
        std::function<bool(juce::uint32 purpose, juce::int32 uploadId)> sendFileUploadRequest;
    };

    /** The millisecond counter the resend deadline uses; tests hand in their own. */
    using Clock = std::function<juce::uint32()>;

    static constexpr juce::uint32 kSystemFilePurpose = 0x101;
    static constexpr int kResendIntervalMs = 5000;
    static constexpr int kMinimumDelayMs = 20;
    static constexpr int kMaxSendCount = 5; // four requests, the last one unanswered for 5000 ms

    explicit NetworkModelDeviceStateMachine(NetworkModelDevice& device, Hooks hooks = {}, Clock clock = {});
    ~NetworkModelDeviceStateMachine() override;

    /** The name text of a status ("KS_Idle" ...); empty for a value out of range. */
    static const char* GetStatusName(int status) noexcept;

    void SetTarvikStatus(TarvikStatus status, float progress);
    void OnRemoteAppStatusChange(juce::uint32 statusWord);

    /** The network model offers the system file kept under `uploadId`: the status becomes
        `KS_UploadingSystemFile` and the first upload request leaves about 20 ms later. */
    void StartSystemFileUpload(juce::int32 uploadId, juce::uint32 purpose = kSystemFilePurpose);

    TarvikStatus GetTarvikStatus() const noexcept { return TarvikStatus(m_Status.load()); }
    float GetProgress() const;
    juce::uint16 GetLastDeviceState() const;
    int GetSendCount() const;
    /** The system file being offered: its upload id and purpose (0 and 0x101 before the first offer). */
    juce::int32 GetUploadId() const;
    juce::uint32 GetUploadPurpose() const;
    bool GetRequeryFlag() const;
    void SetRequeryFlag(bool flag);

    void sharedTimerCallback() override;

protected:
    /** Arms the single-shot upload-request timer; tests replace it to run on their own clock. */
    virtual void _ArmTimer(int ms) { startSingleShot(ms); }

private:
    static bool _IsDeadlineSet(juce::uint32 deadline) noexcept { return deadline != 0 && deadline != 0xFFFFFFFFu; }
    void _ArmForDeadline(juce::uint32 now);
    void _Log(const juce::String& line);

    NetworkModelDevice& m_Device;
    const Hooks m_Hooks;
    const Clock m_Clock;

    juce::CriticalSection m_Lock; // guards every member below; recursive
    juce::uint16 m_LastDeviceState = 0;
    std::atomic<juce::int32> m_Status { KS_Idle }; // also read without the lock
    float m_Progress = 0.0f;
    bool m_RequeryFlag = true;
    juce::uint32 m_UploadPurpose = kSystemFilePurpose;
    juce::int32 m_UploadId = 0;
    juce::uint32 m_ResendDeadline = 0;
    juce::int32 m_SendCount = 0;
    juce::uint32 m_LastRunningFlags = 0;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDeviceStateMachine)
};

/** A device's tool-side status changed; while one is pending for a device, later ones for it are dropped. */
class NetworkModelMessages_OnTarvikStatusChange : public MessageBaseClass
{
public:
    NetworkModelMessages_OnTarvikStatusChange(NetworkModelDevice::Ptr device, const juce::String& statusName);
    juce::String GetDescription() override;

    const NetworkModelDevice::Ptr m_pDevice;
    const juce::String m_StatusName;

protected:
    bool _ComparePayload(MessageBaseClass* other) override;
    bool _GetPayloadHash(juce::uint64& hash) override;
};
