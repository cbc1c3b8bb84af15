/*
 * Gives a file's modification time in milliseconds since 1970, links followed, or 0 when stat
 * fails.
 */
#include "platform/FileTimes.h"

#include <sys/stat.h>

namespace platform
{

int64_t FileModificationTimeMs(const std::string& path) noexcept
{
    struct stat info
    {
    };
    if (stat(path.c_str(), &info) != 0)
        return 0;
    return (int64_t) info.st_mtim.tv_sec * 1000 + (int64_t) info.st_mtim.tv_nsec / 1000000;
}

} // namespace platform
