#pragma once

#include "scenarios/NMDST_BaseTask.h"

/** Task 8: asks for the advanced network settings popup for the scenario's devices and hides the progress
    overlay. Message thread. */
class NMDST_ShowAdvancedNetworkSettings : public NMDST_BaseTask
{
public:
    NMDST_ShowAdvancedNetworkSettings(int id, NetworkModelDeviceScenarios* scenarios) : NMDST_BaseTask(id, scenarios) {}

    int Run(bool first) override;
    juce::String GetName() override { return "NMDST_ShowAdvancedNetworkSettings"; }
    juce::String GetStatusDescription() override { return {}; }
};
