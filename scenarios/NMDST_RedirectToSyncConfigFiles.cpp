/*
 * Names the next scenario on the shared scenarios object and finishes in one run.
 */
#include "scenarios/NMDST_RedirectToSyncConfigFiles.h"

#include "scenarios/NetworkModelDeviceScenarios.h"

int NMDST_RedirectToSyncConfigFiles::Run(bool)
{
    m_pScenarios->SetPendingScenario(NetworkModelDeviceScenarios::NMDSTSID_SyncConfigFiles);
    return RC_Done;
}
