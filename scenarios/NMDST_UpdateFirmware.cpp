/*
 * Configures the shared firmware update task with limits counted in one-second runs, and reports
 * how many devices are pending and their progress.
 */
#include "scenarios/NMDST_UpdateFirmware.h"

NMDST_UpdateFirmware::NMDST_UpdateFirmware(int id, NetworkModelDeviceScenarios* scenarios)
    : NMDST__BaseFirmwareUpdateTask(id, scenarios, { 30, RC_Retry1000ms, RC_Retry1000ms, 20, RC_Retry1000ms })
{
}

juce::String NMDST_UpdateFirmware::GetStatusDescription()
{
    return "Pending devices(" + juce::String(m_SentDevices.size()) + "), Progress: " + juce::String(m_Progress * 100.0f)
           + " % ";
}
