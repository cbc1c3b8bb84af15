#pragma once

#include <cstdint>

namespace platform
{
/** The CPU time this process has used so far, user and system, in microseconds, all threads together. */
std::int64_t ProcessCpuMicroseconds();
} // namespace platform
