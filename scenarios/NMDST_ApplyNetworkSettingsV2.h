#pragma once

#include "scenarios/NMDST__BaseDeviceRecoverAfterResetTask.h"

/** Task 3: brings each device's network settings in line with the document: sends every device whose settings
    differ its target (DHCP, or the fixed address of its device entry with the document's mask and gateway),
    has it restarted and checks the settings it comes back with; a device whose settings did not take is sent
    them again. Message thread. */
class NMDST_ApplyNetworkSettingsV2 : public NMDST__BaseDeviceRecoverAfterResetTask
{
public:
    /** A device to set: its target mode (0 DHCP, 1 fixed address; -1 for a device that only went silent). */
    class ANSItem : public DeviceStatusItem
    {
    public:
        int m_Mode = -1;
        KIP m_TargetIP { KIP::nullIP };
        bool m_bSettingsAskedAfterRestart = false; // the check waits for a reply from after the restart
    };

    static constexpr juce::int64 kRequeryMs = 2000;

    NMDST_ApplyNetworkSettingsV2(int id, NetworkModelDeviceScenarios* scenarios);

    int Run(bool first) override;
    juce::String GetName() override { return "NMDST_ApplyNetworkSettingsV2"; }
    juce::String GetStatusDescription() override;

    /** The texts this task shows. */
    struct Texts
    {
        static const char* const applying;
    };

protected:
    void DoOperation(NetworkModelDevice::Ptr device, DeviceStatusItem& item) override;
    int DoCheckOnRecovered(NetworkModelDevice::Ptr device, DeviceStatusItem& item) override;
    DeviceStatusItem* _CreateItem(NetworkModelDevice& device) override;

private:
    float m_LastProgress = -1.0f;
};
