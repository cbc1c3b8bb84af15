#pragma once

#include <string>
#include <windows.h>

namespace platform
{
/** The current user's security id as text ("S-1-5-..."); empty when the process token cannot be read. */
std::wstring CurrentUserSid();

/** True when the security id is the current user's, or the default owner of what the process creates (the
    administrators' group for an elevated administrator). */
bool IsOwnSid(PSID sid);

/** True when the process runs as the current user; false also when it cannot be asked. */
bool ProcessRunsAsCurrentUser(DWORD processId);

/** A protected access list that lets only the current user in, inherited by what is created inside; freed with
    LocalFree. Null when the user's identity cannot be read. */
PSECURITY_DESCRIPTOR NewOwnerOnlyDescriptor();
} // namespace platform
