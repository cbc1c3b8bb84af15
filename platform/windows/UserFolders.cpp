/*
 * Finds the user's roaming application data folder as UTF-8; the result stays empty when the
 * lookup fails.
 */
#include "platform/UserFolders.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <shlobj.h>

namespace platform
{

std::string UserApplicationDataFolder()
{
    PWSTR path = nullptr;
    std::string folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        folder = Narrow(path);
    // Called after a failure too: freeing null does nothing.
    CoTaskMemFree(path);
    return folder;
}

} // namespace platform
