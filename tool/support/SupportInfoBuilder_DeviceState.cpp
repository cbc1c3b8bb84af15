/*
 * Questions one device over its remote shell and builds up its diagnostics text in m_Text. The
 * task thread calls DoJob again and again, and m_Step remembers where the sequence stands, from
 * the identity over network and PTP state to the PTP and sync logs. _SendCmd sends a command; its
 * answer arrives in onDeviceShellOutputChange, which hands it to the task thread in m_Output and
 * m_NewOutput under m_Lock. Long pauses are steps of their own that return at once, so that other
 * devices get their turn.
 */
#include "tool/support/SupportInfoBuilder_DeviceState.h"

#include "content/KVersion.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelDevice.h"
#include "protocol/CNMMessages.h"

namespace
{
// The shell's prompt, left out of the blocking captures.
const char* const kPrompt = "dev://shell/>";
const char* const kTimeoutLine = "**** SHELL LOGGING TIMEOUT ****\n";
const char* const kDone = "DONE";

// Capture headers: 49 characters and a line end each.
juce::String Header(const juce::String& title)
{
    // Example: "ps" gives 2 characters, a space and 48 - 2 = 46 signs, 49 in all. A title may
    // therefore have at most 48 characters.
    return title + " " + juce::String::repeatedString("=", 48 - title.length()) + "\n";
}

constexpr int kCapturePasses = 200;
constexpr int kPassMs = 100;
constexpr int kCaptureDelayMs = 1000;
constexpr int kShellTimerMs = 100;
constexpr juce::int64 kSupportDataWaitMs = 20000;
} // namespace

SupportInfoBuilder::Task::DeviceState::DeviceState(NetworkModelDevice::Ptr device, juce::Thread& task,
                                                   DevicePauses pauses)
    : m_pDevice(std::move(device)), m_Task(task), m_Pauses(pauses)
{
}

// Clears the flag that callbacks posted by _StartCapture test before they use their plain pointer
// to this job. They run on this same thread, so none can be halfway through.
SupportInfoBuilder::Task::DeviceState::~DeviceState()
{
    // Runs on the message thread (the task is deleted there), as the shell output's Cleanup must.
    *m_pAlive = false;
    m_pDevice->GetShellOutput().Cleanup(this);
}

// Each notice replaces m_Output with the log's whole text; nothing is appended. The text is
// fetched before m_Lock is taken, so the lock is held just for the hand-over.
void SupportInfoBuilder::Task::DeviceState::onDeviceShellOutputChange(NetworkModelDevice* device)
{
    if (device != m_pDevice.get())
        return;
    const auto text = device->GetShellOutput().GetText();
    const juce::ScopedLock sl(m_Lock);
    m_Output = text;
    m_NewOutput = true;
}

bool SupportInfoBuilder::Task::DeviceState::_Sleep(int ms)
{
    juce::Thread::yield();
    juce::Thread::sleep(ms);
    return ! m_Task.threadShouldExit();
}

void SupportInfoBuilder::Task::DeviceState::_WriteIdentity()
{
    auto app = m_pDevice->GetRemoteApp();
    const auto identity = app->GetIdentity();
    const auto text = [](const CNM::String& s) { return NetworkModelDevice::TextFromDevice(s); };

    // The device's polled values: its support data is asked for once more when it is not known yet.
    auto& status = m_pDevice->m_CurrentStatus;
    const auto supportDataValid = [&status] {
        const juce::ScopedLock sl(status.m_Lock);
        return status.m_SupportDataInfo.m_Valid;
    };
    if (! supportDataValid())
    {
        status.QuerySupportDataInfo();
        // At most 20000 / 100 = 200 passes. After a timeout or a stop the identity is still
        // written, with the support data as it stands.
        for (juce::int64 waited = 0; waited < kSupportDataWaitMs && ! supportDataValid(); waited += kPassMs)
            if (! _Sleep(kPassMs))
                break;
    }

    // One 64-bit value holds both versions, hardware in the upper 32 bits and software in the
    // lower: 0x0000000200000005 passes 2 and 5 to FormatValue.
    const auto versions = status.GetVersionInfo();
    juce::String supportData;
    bool dhcp = false;
    {
        // Both values are copied under the lock and put into the text after it. DHCP reads "N"
        // also while the network settings aren't valid yet.
        const juce::ScopedLock sl(status.m_Lock);
        supportData = status.m_SupportDataInfo.m_Text;
        dhcp = status.m_NetworkSettings.m_Valid && status.m_NetworkSettings.m_DHCP;
    }
    m_Text << "InstanceName: " << text(identity.InstanceName) << "\n"
           << "Model: 0x" << juce::String::toHexString((juce::int64) identity.ModelCode) << " ("
           << text(identity.ModelName) << ")\n"
           << "Manufacturer: 0x" << juce::String::toHexString((juce::int64) identity.ManufacturerCode) << "("
           << text(identity.ManufacturerName) << ")\n"
           << "Versions: HW " << KVersion::FormatValue((juce::uint32)(versions >> 32)) << " SW "
           << KVersion::FormatValue((juce::uint32) versions) << "\n"
           << "DHCP: " << (dhcp ? "Y" : "N") << "\n"
           << "ActualIP: " << m_pDevice->GetRemoteServerIP().ToString() << "\n";
    // Left out when the device was heard through no adapter of a known network.
    if (auto* model = NetworkModel::m_pInstance)
    {
        auto& networks = model->GetPhysicalNetworks();
        const auto signature = networks.GetPhysicalNetworkSignatureForDevice(*m_pDevice);
        for (const auto& network : networks.GetPhysicalNetworks())
            if (signature != 0 && network.signature == signature)
            {
                m_Text << "Physical Network: #" << network.number << "\n";
                break;
            }
    }
    m_Text << "SupportData: " << supportData << "\n";
}

// The log is cleared first because a capture takes its whole text and would otherwise repeat
// earlier output. False means that nothing was sent.
bool SupportInfoBuilder::Task::DeviceState::_SendCmd(const juce::String& command)
{
    if (m_Task.threadShouldExit())
        return false;
    m_pDevice->GetShellOutput().ClearLog();
    m_pDevice->SendGeneralPurposeString((juce::int32) GPSID_ShellCommand, command, false);
    return true;
}

void SupportInfoBuilder::Task::DeviceState::_StartCapture(const juce::String& header)
{
    {
        const juce::ScopedLock sl(m_Lock);
        m_NewOutput = false;
        m_Output.clear();
    }
    m_Text << header;
    // The listener and the timer belong to the message thread; a job deleted meanwhile starts nothing.
    juce::MessageManager::callAsync([device = m_pDevice, listener = this, alive = m_pAlive] {
        if (! *alive)
            return;
        device->GetShellOutput().AddListener(listener);
        device->GetShellOutput().startTimer(kShellTimerMs);
    });
}

// Example: "ab\ncd\n" becomes "    | ab" and "    | cd"; an empty entry left by the final line end
// is removed. A prompt is dropped only when it fills the line by itself, so one followed by a
// command stays.
void SupportInfoBuilder::Task::DeviceState::_AppendOutput(const juce::String& output, bool dropPrompt)
{
    auto lines = juce::StringArray::fromLines(output);
    if (output.endsWithChar('\n') && lines.size() > 0 && lines[lines.size() - 1].isEmpty())
        lines.remove(lines.size() - 1);
    for (const auto& line : lines)
        if (! dropPrompt || line != kPrompt)
            m_Text << "    | " << line << "\n";
}

// Blocks the task thread for up to about 21 s: one second first, then 200 passes of 100 ms. The
// first notice ends the capture. A silent device gets the timeout line and still true, so the
// sequence goes on; false means a stop.
bool SupportInfoBuilder::Task::DeviceState::_waitForShellOutput(const juce::String& header)
{
    if (! _Sleep(kCaptureDelayMs))
        return false;
    _StartCapture(header);
    for (int pass = 0; pass < kCapturePasses; ++pass)
    {
        {
            const juce::ScopedLock sl(m_Lock);
            if (m_NewOutput)
            {
                _AppendOutput(m_Output, true);
                return true;
            }
        }
        if (! _Sleep(kPassMs))
            return false;
    }
    m_Text << kTimeoutLine;
    return true;
}

// Only notes the start; DoJob's waiting steps ask _PauseOver on each call instead of blocking the
// thread.
void SupportInfoBuilder::Task::DeviceState::_Pause(juce::int64 lengthMs)
{
    m_PauseStart = juce::Time::currentTimeMillis();
    m_PauseLength = lengthMs;
}

bool SupportInfoBuilder::Task::DeviceState::_PauseOver() const
{
    return juce::Time::currentTimeMillis() - m_PauseStart >= m_PauseLength;
}

// The even steps from 4 to 12 wait out a pause and the odd step after each carries on: 3 sends
// "ptpt hist", 4 waits, 5 captures the answer. Step -1 matches no case, so a finished job does
// nothing more.
void SupportInfoBuilder::Task::DeviceState::DoJob()
{
    // A send or capture that answers false (a stop request) leaves the step as it is.
    switch (m_Step)
    {
        case 0:
            _WriteIdentity();
            if (! _waitForShellOutput(Header("Initial Shell output")) || ! _SendCmd("ptpt l 0")
                || ! _SendCmd("sync l 0") || ! _SendCmd("ps") || ! _waitForShellOutput(Header("ps")))
                return;
            m_Step = 1;
            return;
        case 1:
            if (! _SendCmd("sys time"))
                return;
            _StartCapture(Header("sys time"));
            m_CaptureStart = juce::Time::currentTimeMillis();
            m_Step = 2;
            return;
        case 2:
        {
            const auto waited = juce::Time::currentTimeMillis() - m_CaptureStart;
            // This capture is polled across calls: up to 999 ms nothing is read, from 1000 to
            // 20999 ms a notice is taken, and from 21000 ms the timeout line is written. Step 3
            // follows either way. Prompt lines are kept here.
            if (waited <= 999)
                return;
            if (waited > 20999)
            {
                m_Text << kTimeoutLine;
            }
            else
            {
                const juce::ScopedLock sl(m_Lock);
                if (! m_NewOutput)
                    return;
                _AppendOutput(m_Output, false);
            }
            m_Step = 3;
            return;
        }
        case 3:
            if (! _SendCmd("sys net") || ! _waitForShellOutput(Header("sys net")) || ! _SendCmd("ptpt")
                || ! _waitForShellOutput(Header("ptpt")))
                return;
            // Searches all the text gathered so far, not just the last capture.
            m_Master = m_Text.contains("PTP State: PTP2_STATE_MASTER");
            if (! _SendCmd("ptpt hist"))
                return;
            _Pause(m_Pauses.shortMs);
            m_Step = 4;
            return;
        case 5:
            if (! _waitForShellOutput(Header("ptpt hist")) || ! _SendCmd("ptpt l 1"))
                return;
            _Pause(m_Pauses.longMs);
            m_Step = 6;
            return;
        case 7:
            if (! _waitForShellOutput(Header("ptpt log")) || ! _SendCmd("ptpt l 0") || ! _SendCmd("sync l 1"))
                return;
            _Pause(m_Pauses.longMs);
            m_Step = 8;
            return;
        case 9:
            if (! _waitForShellOutput(Header("sync log")) || ! _SendCmd("sync l 0"))
                return;
            // A PTP master is finished here. Other devices get a PTP reset, a long pause and a
            // second look at state and history.
            if (m_Master)
            {
                m_Text << kDone;
                m_Step = -1;
                return;
            }
            if (! _SendCmd("ptpt reset") || ! _waitForShellOutput(Header("ptpt reset")))
                return;
            _Pause(m_Pauses.longMs);
            m_Step = 10;
            return;
        case 11:
            if (! _SendCmd("ptpt") || ! _waitForShellOutput(Header("ptpt")) || ! _SendCmd("ptpt hist"))
                return;
            _Pause(m_Pauses.shortMs);
            m_Step = 12;
            return;
        case 13:
            if (! _waitForShellOutput(Header("ptpt hist")))
                return;
            m_Text << kDone;
            m_Step = -1;
            m_pDevice->GetShellOutput().ClearLog();
            return;
        case 4:
        case 6:
        case 8:
        case 10:
        case 12:
            if (_PauseOver())
                ++m_Step;
            return;
        default: return;
    }
}
