/*
 * Queues a message carrying the scenario's device ids, hides the overlay and finishes in one run,
 * without waiting for the popup's outcome.
 */
#include "scenarios/NMDST_ShowAdvancedNetworkSettings.h"

#include "foundation/MessageQueue.h"
#include "scenarios/MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario.h"
#include "scenarios/NetworkModelDeviceScenarios.h"

int NMDST_ShowAdvancedNetworkSettings::Run(bool)
{
    MessageQueue::QueueMessage(new MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario(m_pScenarios->m_DeviceIDs));
    m_pScenarios->GetAccess().HideProgress();
    return RC_Done;
}
