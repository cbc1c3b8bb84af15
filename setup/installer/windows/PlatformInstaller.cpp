/*
 * Joins the Windows installer with the system layer, whose ownership passes to the installer, and
 * the table of embedded payload files.
 */
#include "setup/installer/PlatformInstaller.h"

#include "setup/installer/WindowsInstaller.h"
#include "setup/installer/windows/EmbeddedPayload.h"
#include "setup/installer/windows/SystemInstallerLayer.h"

std::unique_ptr<BaseInstaller> CreatePlatformInstaller(BaseInstaller::Listener* listener)
{
    return std::make_unique<WindowsInstaller>(listener, std::make_unique<SystemInstallerLayer>(),
                                              LoadEmbeddedPayload(g_EmbeddedPayload, g_EmbeddedPayloadCount));
}
