#pragma once

#include "scenarios/NMDST__BaseFirmwareUpdateTask.h"

/** Task 5: sends the images the firmware updater chose to every device of the scenario, without asking and
    whatever the device's version, and follows the transfers (30 s for the versions, 20 s without progress). */
class NMDST_UpdateFirmware : public NMDST__BaseFirmwareUpdateTask
{
public:
    NMDST_UpdateFirmware(int id, NetworkModelDeviceScenarios* scenarios);

    juce::String GetName() override { return "NMDST_UpdateFirmware"; }
    juce::String GetStatusDescription() override;
};
