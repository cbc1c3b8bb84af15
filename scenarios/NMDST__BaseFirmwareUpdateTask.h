#pragma once

#include "scenarios/NMDST_BaseTask.h"
#include "scenarios/NMDST_DeviceAccess.h"

/** The base of the two tasks that send firmware images to the scenario's devices and follow them through the
    upload and the flashing: phase 0 waits until every accessible device has told its version, phase 1 sends
    each device the first image of the runner's list that fits it, phase 2 follows the devices' tool status
    until each has ended, then hands the devices it sent to to the reset wait. The concrete task gives its
    limits and may decide itself which devices get an image. Message thread. */
class NMDST__BaseFirmwareUpdateTask : public NMDST_BaseTask
{
public:
    enum Phase
    {
        PH_WaitingForVersions = 0,
        PH_ReadyToSend = 1,
        PH_Following = 2
    };

    /** How long the task waits and how often it runs again, in runs and run results. */
    struct Limits
    {
        juce::uint32 waitRuns;
        int waitRerun;
        int sendResult;
        juce::uint32 followRuns;
        int followRerun;
    };

    /** The texts both tasks show. */
    struct Texts
    {
        static const char* const uploading;
        static const char* const flashing;
        static const char* const devicesUpdated;
        static const char* const errorTitle;
        static const char* const impossible;
    };

    static constexpr int kProgressAnimation = 4;

    int Run(bool first) override;

    int GetPhase() const noexcept { return m_Phase; }
    float GetProgress() const noexcept { return m_Progress; }
    const juce::Array<CNM::InstanceID>& GetWaitingDevices() const noexcept { return m_WaitingDevices; }
    const juce::Array<CNM::InstanceID>& GetSentDevices() const noexcept { return m_SentDevices; }

protected:
    NMDST__BaseFirmwareUpdateTask(int id, NetworkModelDeviceScenarios* scenarios, Limits limits);

    /** Phase 1, run once: sends and returns the run result; this base sends every device its image. */
    virtual int _Send();
    /** Phase 0 found every version received. */
    virtual void _OnAllVersionsReceived() {}

    /** The first non-empty image of the runner's list that fits the device; null when none fits. */
    FirmwareCacheFile::Ptr _PickImage(NetworkModelDevice& device);
    /** The online device, when it is also accessible; null otherwise. */
    NetworkModelDevice::Ptr _FindAccessible(const CNM::InstanceID& id);
    /** After the sends: follows the sent devices, or ends the task when none was sent. */
    int _StartFollowing();
    void _ShowFailure(const juce::StringArray& names);
    NMDST_DeviceAccess& _Access();

    juce::Array<CNM::InstanceID> m_WaitingDevices;
    juce::Array<CNM::InstanceID> m_SentDevices;
    // Sent devices that have ended, well or not: a device that restarts or drops off afterwards stays ended.
    juce::Array<CNM::InstanceID> m_SucceededDevices, m_FailedDevices;
    juce::uint32 m_Counter = 0;
    int m_Phase = PH_WaitingForVersions;
    float m_Progress = 0.0f;

    // Of the last first run, for the log: its duration and the longest single device reads, in ms.
    double m_FirstRunMs = 0.0, m_LongestAccessTestMs = 0.0, m_LongestVersionReadMs = 0.0;

private:
    int _WaitForVersions();
    int _Follow();
    int _TimeOut(const juce::StringArray& busyNames);
    /** Names the devices not done and hands the ones that succeeded to the reset wait; the run result. */
    int _EndWithFailures(const juce::StringArray& names);

    const Limits m_Limits;
};
