#include "setup/installer/PlatformInstaller.h"

#include "setup/installer/mac/MacInstaller.h"

std::unique_ptr<BaseInstaller> CreatePlatformInstaller(BaseInstaller::Listener* listener)
{
    return std::make_unique<MacInstaller>(listener);
}
