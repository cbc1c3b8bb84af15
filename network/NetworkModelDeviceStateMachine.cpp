/*
 * Turns the status words a device reports into the tool's status for that device, and repeats the
 * system file request until the device starts to download. OnRemoteAppStatusChange finds the table
 * row for the reported state, and SetTarvikStatus is the one place that changes the status and
 * posts the change. StartSystemFileUpload sets a deadline that the timer callback checks, resends
 * on and renews. The methods call each other while holding m_Lock, which works because a JUCE
 * critical section may be re-entered by its own thread. The hooks also run under that lock, so a
 * hook must not wait for another thread that needs it.
 */
#include "network/NetworkModelDeviceStateMachine.h"

#include "foundation/MessageQueue.h"
#include "network/NetworkModelMessageTypes.h"

namespace
{
// Indexed by the status value, so the order must stay that of TarvikStatus.
const char* const kStatusNames[] = { "KS_Idle",
                                     "KS_UploadingFirmware",
                                     "KS_FirmwareUploadRejected",
                                     "KS_FirmwareUploadFailed",
                                     "KS_FirmwareFlashing",
                                     "KS_FirmwareFlashingFailed",
                                     "KS_FirmwareFlashingSucceeded",
                                     "KS_ResetFactorySettings",
                                     "KS_UploadingSystemFile",
                                     "KS_SystemFileUploadFailed",
                                     "KS_SystemFileUploadSucceeded",
                                     "KS_ResetPending",
                                     "KS_Resetting" };

/** One row of the device-state table: what a state of the status word does to the tool status. */
struct DeviceStateRow
{
    // Compared with the upper 16 bits of the status word.
    juce::uint16 state;
    const char* text;
    enum Kind
    {
        NotConfigured,
        Running,
        Progress, // sets its status whatever the current one, logged once per entry into the state
        End       // sets its status only from the matching running status
    } kind;
    TarvikStatus status;   // the status set
    TarvikStatus from;     // End: the running status it ends
    TarvikStatus fromAlso; // End: a second running status it ends (same as `from` when none)
    bool queryConfig;      // then QueryParametersAndStatusOnConfigChange, in any case
};

// The first row with the reported state applies; a state without a row changes nothing but
// m_LastDeviceState. A failed flash (0x0104) ends an upload as well as a flash, since the flashing
// report in between may not have been seen, while a successful one (0x0105) counts only from
// KS_FirmwareFlashing.
const DeviceStateRow kDeviceStates[] = {
    { 0x0001, "Not configured", DeviceStateRow::NotConfigured, KS_Idle, KS_Idle, KS_Idle, true },
    { 0x0002, "running", DeviceStateRow::Running, KS_Idle, KS_Idle, KS_Idle, false },
    { 0x0100, "Downloading firmware", DeviceStateRow::Progress, KS_UploadingFirmware, KS_Idle, KS_Idle, false },
    { 0x0101, "Firmware rejected", DeviceStateRow::End, KS_FirmwareUploadRejected, KS_UploadingFirmware,
      KS_UploadingFirmware, false },
    { 0x0102, "Firmware download failed", DeviceStateRow::End, KS_FirmwareUploadFailed, KS_UploadingFirmware,
      KS_UploadingFirmware, false },
    { 0x0103, "Flashing firmware", DeviceStateRow::Progress, KS_FirmwareFlashing, KS_Idle, KS_Idle, false },
    { 0x0104, "Firmware flash failed", DeviceStateRow::End, KS_FirmwareFlashingFailed, KS_UploadingFirmware,
      KS_FirmwareFlashing, false },
    { 0x0105, "Firmware flash succeeded", DeviceStateRow::End, KS_FirmwareFlashingSucceeded, KS_FirmwareFlashing,
      KS_FirmwareFlashing, false },
    { 0x0200, "Downloading system", DeviceStateRow::Progress, KS_UploadingSystemFile, KS_Idle, KS_Idle, false },
    { 0x0201, "System download failed", DeviceStateRow::End, KS_SystemFileUploadFailed, KS_UploadingSystemFile,
      KS_UploadingSystemFile, false },
    { 0x0202, "System download succeeded", DeviceStateRow::End, KS_SystemFileUploadSucceeded, KS_UploadingSystemFile,
      KS_UploadingSystemFile, true },
};
} // namespace

NetworkModelDeviceStateMachine::NetworkModelDeviceStateMachine(NetworkModelDevice& device, Hooks hooks, Clock clock)
    : SharedTimer("NetworkModelDeviceStateMachine"), m_Device(device), m_Hooks(std::move(hooks)),
      m_Clock(clock ? std::move(clock) : Clock([] { return juce::Time::getMillisecondCounter(); }))
{
}

NetworkModelDeviceStateMachine::~NetworkModelDeviceStateMachine()
{
    // Stopped while the members that the callback uses still exist.
    stop();
}

const char* NetworkModelDeviceStateMachine::GetStatusName(int status) noexcept
{
    // A value outside the table gives an empty name instead of a read past its end.
    return status >= 0 && status < int(std::size(kStatusNames)) ? kStatusNames[status] : "";
}

void NetworkModelDeviceStateMachine::_Log(const juce::String& line)
{
    if (m_Hooks.writeDevlog)
        m_Hooks.writeDevlog(line);
}

void NetworkModelDeviceStateMachine::SetTarvikStatus(TarvikStatus status, float progress)
{
    // A message is posted only when the status itself changes; a new progress value alone is
    // stored silently. While a reset is pending, a call with any status but KS_Resetting changes
    // neither status nor progress.
    const juce::ScopedLock sl(m_Lock);
    if (status != KS_Resetting)
    {
        // A pending reset is left only through the reset itself.
        if (m_Status.load() == KS_ResetPending)
            return;
        // A report of zero progress leaves the resends running. The word 0x02000000 therefore
        // keeps the deadline, while 0x02000001 gives 1/65535 and clears it.
        if (status == KS_UploadingSystemFile && progress > 0.0f)
            m_ResendDeadline = 0; // the device has started downloading
    }
    if (status != m_Status.load())
    {
        _Log(juce::String("SetTarvikStatus ") + GetStatusName(status));
        m_Status = status;
        MessageQueue::QueueMessage(
            new NetworkModelMessages_OnTarvikStatusChange(NetworkModelDevice::Ptr(&m_Device), GetStatusName(status)));
    }
    m_Progress = progress;
}

void NetworkModelDeviceStateMachine::OnRemoteAppStatusChange(juce::uint32 statusWord)
{
    const juce::ScopedLock sl(m_Lock);
    // The lower half is a fraction of 65535 and the upper half the state: 0x01008000 is state
    // 0x0100 at 32768/65535, about 50 percent. For the running state the lower half is used as
    // flags instead.
    const float progress = float(statusWord & 0xFFFF) / 65535.0f;
    const auto state = juce::uint16(statusWord >> 16);

    for (const auto& row : kDeviceStates)
    {
        if (row.state != state)
            continue;
        const juce::String line = juce::String("OnRemoteAppStatusChange ") + row.text;
        switch (row.kind)
        {
            case DeviceStateRow::NotConfigured: _Log(line); break;
            case DeviceStateRow::Running:
                _Log(line);
                SetTarvikStatus(KS_Idle, 0.0f);
                if (m_Hooks.queryOnStatusChange)
                    m_Hooks.queryOnStatusChange(m_LastRunningFlags, statusWord & 0xFFFF);
                // Replaced only after the hook has been given the previous flags next to the new
                // ones.
                m_LastRunningFlags = statusWord & 0xFFFF;
                break;
            case DeviceStateRow::Progress:
                // m_LastDeviceState is written at the end of this method, so here it still holds
                // the state of the previous report.
                if (m_LastDeviceState != state)
                    _Log(line);
                SetTarvikStatus(row.status, progress);
                break;
            case DeviceStateRow::End:
                _Log(line);
                // An end report that matches no running operation is logged but leaves the status
                // alone, so a late or repeated one cannot overwrite a newer status.
                if (m_Status.load() == row.from || m_Status.load() == row.fromAlso)
                    SetTarvikStatus(row.status, 0.0f);
                break;
        }
        // Independent of the status test above: 0x0202 reported while the tool is idle leaves the
        // status idle but still queries the configuration.
        if (row.queryConfig && m_Hooks.queryOnConfigChange)
            m_Hooks.queryOnConfigChange();
        break;
    }
    m_LastDeviceState = state;
}

// Sends nothing itself. The deadline one millisecond ahead makes the timer callback send the
// request, and the count starts again at zero.
void NetworkModelDeviceStateMachine::StartSystemFileUpload(juce::int32 uploadId, juce::uint32 purpose)
{
    const juce::ScopedLock sl(m_Lock);
    // Ignored while a reset is pending; the timer callback then finds another status and sends
    // nothing.
    SetTarvikStatus(KS_UploadingSystemFile, 0.0f);
    m_UploadPurpose = purpose;
    m_UploadId = uploadId;
    const auto now = m_Clock();
    m_ResendDeadline = now + 1;
    m_SendCount = 0;
    _ArmForDeadline(now);
}

void NetworkModelDeviceStateMachine::_ArmForDeadline(juce::uint32 now)
{
    // Unsigned difference, so that the counter may wrap between now and the deadline.
    const auto ahead = juce::int32(m_ResendDeadline - now);
    // A deadline that is due or past gives zero or less and is raised to the minimum delay. Across
    // a wrap, a deadline of 0x10 seen from 0xFFFFFFF0 is 32 ahead.
    _ArmTimer(juce::jmax(ahead, juce::int32(kMinimumDelayMs)));
}

void NetworkModelDeviceStateMachine::sharedTimerCallback()
{
    const juce::ScopedLock sl(m_Lock);
    // Returning without arming the timer ends the series of resends, once the status has moved on
    // or the deadline was cleared.
    if (m_Status.load() != KS_UploadingSystemFile || ! _IsDeadlineSet(m_ResendDeadline))
        return;

    const auto now = m_Clock();
    // The clock must be past the deadline; a callback at exactly the deadline counts as early and
    // arms the timer again.
    if (juce::int32(now - m_ResendDeadline) <= 0)
    {
        _ArmForDeadline(now); // early: wait for the deadline
        return;
    }

    _Log("_RetryUploadSystemFile");
    ++m_SendCount;
    // The count is raised before this test, so the last expiry sends nothing: a maximum of 3 would
    // give two requests, and the third expiry only clears the deadline. The status stays
    // KS_UploadingSystemFile.
    if (m_SendCount >= kMaxSendCount)
    {
        m_ResendDeadline = 0;
        return;
    }
    m_ResendDeadline = now + kResendIntervalMs;
    _ArmForDeadline(now);
    // Called last, so whatever the hook changes in this object, such as starting a new upload, is
    // not overwritten afterwards.
    if (m_Hooks.sendFileUploadRequest)
        m_Hooks.sendFileUploadRequest(m_UploadPurpose, m_UploadId);
}

float NetworkModelDeviceStateMachine::GetProgress() const
{
    // Each getter locks for its own read only, so two calls in a row may straddle a change.
    const juce::ScopedLock sl(m_Lock);
    return m_Progress;
}

juce::uint16 NetworkModelDeviceStateMachine::GetLastDeviceState() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_LastDeviceState;
}

int NetworkModelDeviceStateMachine::GetSendCount() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_SendCount;
}

juce::int32 NetworkModelDeviceStateMachine::GetUploadId() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_UploadId;
}

juce::uint32 NetworkModelDeviceStateMachine::GetUploadPurpose() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_UploadPurpose;
}

bool NetworkModelDeviceStateMachine::GetRequeryFlag() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_RequeryFlag;
}

void NetworkModelDeviceStateMachine::SetRequeryFlag(bool flag)
{
    const juce::ScopedLock sl(m_Lock);
    m_RequeryFlag = flag;
}

//==============================================================================
NetworkModelMessages_OnTarvikStatusChange::NetworkModelMessages_OnTarvikStatusChange(NetworkModelDevice::Ptr device,
                                                                                     const juce::String& statusName)
    : MessageBaseClass(NetworkModelMessageTypes::CategoryDeviceStatus, NetworkModelMessageTypes::OnTarvikStatusChange,
                       "NetworkModelMessages_OnTarvikStatusChange"),
      m_pDevice(std::move(device)), m_StatusName(statusName)
{
}

juce::String NetworkModelMessages_OnTarvikStatusChange::GetDescription()
{
    return MessageBaseClass::GetDescription() + " "
           + (m_pDevice != nullptr ? m_pDevice->GetInstanceName() : juce::String()) + " " + m_StatusName;
}

bool NetworkModelMessages_OnTarvikStatusChange::_ComparePayload(MessageBaseClass* other)
{
    // The status name takes no part, so messages for two different statuses of one device compare
    // equal. A receiver must not take m_StatusName for the latest status.
    return static_cast<NetworkModelMessages_OnTarvikStatusChange*>(other)->m_pDevice == m_pDevice;
}

bool NetworkModelMessages_OnTarvikStatusChange::_GetPayloadHash(juce::uint64& hash)
{
    // Built from the device alone, to agree with _ComparePayload.
    hash = _HashPointer(m_pDevice.get());
    return true;
}
