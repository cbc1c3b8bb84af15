#pragma once

#include "scenarios/NMDST__BaseDeviceRecoverAfterResetTask.h"

/** Task 6: restarts the scenario's wait set of devices, the speaker stations and chain heads first, and waits
    until each has gone silent and come back with a fresh up time, showing the progress overlay. Gives up,
    with a log line and a message, on devices that do not come back and on a wait that does not end. */
class NMDST_WaitForDeviceReset : public NMDST__BaseDeviceRecoverAfterResetTask
{
public:
    /** The longest the wait may take from its first run before it gives up. */
    static constexpr juce::uint32 kGiveUpWaitMs = 600000;
    static constexpr juce::int64 kRequeryMs = 2000;

    NMDST_WaitForDeviceReset(int id, NetworkModelDeviceScenarios* scenarios);

    int Run(bool first) override;
    juce::String GetName() override { return "NMDST_WaitForDeviceReset"; }

    /** The texts this task shows. */
    struct Texts
    {
        static const char* const closing;
        static const char* const waitForDevices;
        static const char* const restartDevices;
        static const char* const completed;
        static const char* const givenUpTitle;
        static const char* const givenUpDevices;
        static const char* const givenUpWait;
    };

protected:
    void DoOperation(NetworkModelDevice::Ptr, DeviceStatusItem&) override {}
    int DoCheckOnRecovered(NetworkModelDevice::Ptr device, DeviceStatusItem& item) override;

private:
    int m_bDone = 0;
    float m_LastProgress = -1.0f;
    juce::String m_LastText;
    juce::uint32 m_StartCounter = 0;
};
