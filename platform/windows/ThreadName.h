#pragma once

#include <string>

namespace platform
{
/** Names the calling thread for debuggers and crash reports, where the system keeps thread names. */
void SetCurrentThreadName(const wchar_t* name);

/** The name the system keeps for a thread (by handle), as UTF-8; empty when it keeps none. */
std::string GetThreadNameOf(void* threadHandle);
} // namespace platform
