#pragma once

#include "scenarios/NMDST_BaseTask.h"

/** Task 7: hands over to the synchronisation: makes scenario 0 the pending scenario, which the runner starts right
    after this run (the scenario that held this task gets no end message). Message thread. */
class NMDST_RedirectToSyncConfigFiles : public NMDST_BaseTask
{
public:
    NMDST_RedirectToSyncConfigFiles(int id, NetworkModelDeviceScenarios* scenarios) : NMDST_BaseTask(id, scenarios) {}

    int Run(bool first) override;
    juce::String GetName() override { return "NMDST_RedirectToSyncConfigFiles"; }
    juce::String GetStatusDescription() override { return {}; }
};
