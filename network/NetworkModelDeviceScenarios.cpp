/*
 * Fills the fixed scenario table and registers the runner in m_pInstance for its lifetime.
 */
#include "network/NetworkModelDeviceScenarios.h"

NetworkModelDeviceScenarios* NetworkModelDeviceScenarios::m_pInstance = nullptr;

NetworkModelDeviceScenarios::NetworkModelDeviceScenarios()
    : m_Scenarios {
          { 0, "NMDSTSID_SyncConfigFiles", { 2, 4, 6, 0, 3, 4, 6, 1 } },
          { 1, "NMDSTSID_UpdateFirmware", { 5, 6 } },
          { 2, "NMDSTSID_UpdateMandatoryFirmware", { 4, 6 } },
          { 3, "NMDSTSID_UpdateMandatoryFirmwareThenUpload", { 4, 6, 7 } },
          { 4, "NMDSTSID_UpdateMandatoryFirmwareThenShowAdvancedNetworkSettings", { 4, 6, 8 } },
          { 5, "NMDSTSID_Reset", { 6 } },
          { 6, "NMDSTSID_ShowAdvancedNetworkSettings", { 8 } },
      }
{
    m_pInstance = this;
}

NetworkModelDeviceScenarios::~NetworkModelDeviceScenarios()
{
    // Only the registered runner clears the pointer, so destroying an older one leaves a newer one
    // registered.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}
