#pragma once

namespace platform
{
/** Starts the socket library once per process, before the first socket or name look-up; false when it cannot. */
bool StartWinsock();
} // namespace platform
