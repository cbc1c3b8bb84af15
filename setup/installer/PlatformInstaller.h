#pragma once

#include "setup/installer/BaseInstaller.h"

#include <memory>

/** The installer of the system this build runs on, over the payload beside the setup program, not started.
    Each system's folder (linux/, mac/) holds its definition. */
std::unique_ptr<BaseInstaller> CreatePlatformInstaller(BaseInstaller::Listener* listener);
