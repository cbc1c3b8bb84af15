#pragma once

#include "scenarios/NMDST_BaseTask.h"

/** Task 2, the first of the synchronisation: in fixed-address mode, stops the scenario before anything is sent
    when a device has no address assigned in the document and its current address lies outside the system's
    network, and asks for the advanced network settings for those devices. Keeps no state. Message thread. */
class NMDST_ApplyNetworkSettingsV2_Precheck : public NMDST_BaseTask
{
public:
    NMDST_ApplyNetworkSettingsV2_Precheck(int id, NetworkModelDeviceScenarios* scenarios);

    int Run(bool first) override;
    juce::String GetName() override { return "NMDST_ApplyNetworkSettingsV2_Precheck"; }
    juce::String GetStatusDescription() override { return {}; }
};
