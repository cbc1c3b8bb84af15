#pragma once

#include <memory>

#include "network/NetworkModelDevice.h"
#include "network/NetworkModelDeviceShellOutput.h"
#include "tool/support/SupportInfoBuilder.h"

/** The diagnostics of one device for a support request: its identity, versions, network and support data,
    then the output of a fixed series of shell commands, fetched from the device's shell log. The collection
    task calls DoJob on its thread until the job is finished; the shell-output listener call comes on the
    message thread and only copies the log under the job's lock. */
class SupportInfoBuilder::Task::DeviceState : public NetworkModelDeviceShellOutput::Listener
{
public:
    DeviceState(NetworkModelDevice::Ptr device, juce::Thread& task, DevicePauses pauses);
    ~DeviceState() override;

    /** One step of the job; it returns at once or after one blocking capture. */
    void DoJob();
    bool IsRunning() const noexcept { return m_Step >= 0; }

    /** The text collected so far, lines ending with "\n". */
    const juce::String& GetText() const noexcept { return m_Text; }
    NetworkModelDevice* GetDevice() const noexcept { return m_pDevice.get(); }

    void onDeviceShellOutputChange(NetworkModelDevice* device) override;

    static constexpr juce::uint32 GPSID_ShellCommand = 0x8000200;

private:
    bool _SendCmd(const juce::String& command);
    bool _waitForShellOutput(const juce::String& header);
    void _StartCapture(const juce::String& header);
    void _AppendOutput(const juce::String& output, bool dropPrompt);
    void _Pause(juce::int64 lengthMs);
    bool _PauseOver() const;
    /** Writes the identity lines from the device's polled values, waiting for its support data. */
    void _WriteIdentity();
    bool _Sleep(int ms);

    NetworkModelDevice::Ptr m_pDevice;
    juce::Thread& m_Task;
    const DevicePauses m_Pauses;
    juce::String m_Text;
    int m_Step = 0;
    bool m_Master = false;
    juce::int64 m_PauseStart = 0, m_PauseLength = 0;
    juce::int64 m_CaptureStart = 0;

    juce::CriticalSection m_Lock; // guards the fields below, written by the listener calls
    bool m_NewOutput = false;
    juce::String m_Output;
    // Read and cleared on the message thread only: the capture starts it posts check it.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);

    JUCE_DECLARE_NON_COPYABLE(DeviceState)
};
