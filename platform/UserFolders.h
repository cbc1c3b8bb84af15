#pragma once

#include <string>

namespace platform
{

/** The folder where the user's programs keep their settings and data: on Linux $XDG_CONFIG_HOME when it holds
    an absolute path, else ~/.config; on Windows the roaming application-data folder. Empty when neither can be
    found. */
std::string UserApplicationDataFolder();

} // namespace platform
