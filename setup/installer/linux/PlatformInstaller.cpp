/*
 * Builds the Linux installer for the current user, with its places picked by the working mode.
 */
#include "setup/installer/PlatformInstaller.h"

#include "foundation/WorkingModeMonitor.h"
#include "setup/installer/LinuxInstaller.h"

std::unique_ptr<BaseInstaller> CreatePlatformInstaller(BaseInstaller::Listener* listener)
{
    // When no monitor instance exists, WM_HardProduction decides the places.
    const int mode = WorkingModeMonitor::m_pInstance != nullptr ? WorkingModeMonitor::m_pInstance->GetWorkingMode()
                                                                : WM_HardProduction;
    return std::make_unique<LinuxInstaller>(listener, LinuxInstaller::GetDefaultPayloadFolder(),
                                            LinuxInstaller::Places::ForCurrentUser(mode));
}
