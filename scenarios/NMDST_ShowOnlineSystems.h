#pragma once

#include "scenarios/NMDST_BaseTask.h"

/** Task 9: asks for the online systems page without the mandatory-firmware check and hides the progress
    overlay. Message thread. */
class NMDST_ShowOnlineSystems : public NMDST_BaseTask
{
public:
    NMDST_ShowOnlineSystems(int id, NetworkModelDeviceScenarios* scenarios) : NMDST_BaseTask(id, scenarios) {}

    int Run(bool first) override;
    juce::String GetName() override { return "NMDST_ShowOnlineSystems"; }
    juce::String GetStatusDescription() override { return {}; }
};
