#pragma once

#include <cstdint>
#include <string>

namespace platform
{

/** The file's last modification in milliseconds since 1970, from the seconds and nanoseconds the
    system keeps (sub-second changes count); 0 when the file cannot be examined. */
int64_t FileModificationTimeMs(const std::string& path) noexcept;

} // namespace platform
