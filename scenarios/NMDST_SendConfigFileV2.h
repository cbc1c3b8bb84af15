#pragma once

#include "scenarios/NMDST_BaseTask.h"
#include "scenarios/NMDST_DeviceAccess.h"

/** Tasks 0 and 1: bring the scenario's document onto every device of its set whose announced configuration
    differs. Offers the document's file to each such device, follows the devices' tool-side status once a
    second, asks idle and failing devices again and gives up when the overall progress stops moving. Task 0
    (the first send) may first ask the user how to resolve the mismatch and gives up silently; task 1 (the
    second send) names the devices left behind. Message thread. */
class NMDST_SendConfigFileV2 : public NMDST_BaseTask
{
public:
    /** One device to update. */
    struct SCFItem
    {
        CNM::InstanceID m_InstanceID;
        juce::String m_Name;
        juce::uint32 m_DeviceConfigHash = 0; // announced when the item was made
        int m_PollCount = 0;
        int m_Attempts = 0;
        bool m_bRequested = false;
        bool m_bDone = false;
    };

    /** The polls an idle device is given before it is asked again, the repeats a failing device gets, and
        the polls without progress before the task gives up. */
    static constexpr int kIdlePolls = 10;
    static constexpr int kMaxFailedAttempts = 4;
    static constexpr int kStallPolls = 10;

    /** The id says which send this is (NMDSTTID_SendConfigFileV2 or NMDSTTID_SendConfigFileV2_SecondRun). */
    NMDST_SendConfigFileV2(int id, NetworkModelDeviceScenarios* scenarios);

    int Run(bool first) override;
    juce::String GetName() override;
    juce::String GetStatusDescription() override;

    const juce::OwnedArray<SCFItem>& GetItems() const noexcept { return m_Items; }

    /** The texts this task shows. */
    struct Texts
    {
        static const char* const updating;
        static const char* const mismatchTitle;
        static const char* const mismatchWithLoad;
        static const char* const mismatchWithoutLoad;
        static const char* const overwrite;
        static const char* const load;
        static const char* const save;
        static const char* const failedTitle;
        static const char* const failedDevices;
    };

private:
    int _FirstRun();
    /** The mismatch question; -1 to go on with the sends, else the task's answer. */
    int _AskOnMismatch();
    int _Poll();
    void _Request(SCFItem& item, NetworkModelDevice& device);
    void _ShowProgress(float progress);
    NMDST_DeviceAccess& _Access();

    const bool m_bSecondRun;
    juce::File m_File;
    juce::uint32 m_ConfigHash = 0;
    float m_LastProgress = -1.0f;
    int m_StallCount = 0;
    juce::OwnedArray<SCFItem> m_Items;
};
