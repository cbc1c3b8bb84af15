/*
 * Tells whose identity a process or security id carries, by comparing ids as text. The answers
 * rest on reading a process token: ProcessUserSid opens it, TokenUserSid turns its user into a
 * string, and the access list is built from that same string. An empty string means the read
 * failed, so callers have to rule it out before they compare or build.
 */
#include "platform/windows/UserIdentity.h"

#include <memory>

#include <sddl.h>

namespace platform
{
namespace
{
/** The user of a token as text; empty when it cannot be read. */
std::wstring TokenUserSid(HANDLE token)
{
    DWORD size = 0;
    // Expected to fail: it only reports the size needed, which varies because the id itself is
    // stored behind the structure in the same buffer.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    std::wstring result;
    if (GetTokenInformation(token, TokenUser, buffer.get(), size, &size))
    {
        LPWSTR sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &sid))
        {
            // Copied first, since the converted text is a system allocation that LocalFree ends.
            result = sid;
            LocalFree(sid);
        }
    }
    return result;
}

/** The default owner of what a token's process creates, as text. */
std::wstring TokenOwnerSid(HANDLE token)
{
    DWORD size = 0;
    GetTokenInformation(token, TokenOwner, nullptr, 0, &size);
    if (size == 0)
        return {};
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    std::wstring result;
    if (GetTokenInformation(token, TokenOwner, buffer.get(), size, &size))
    {
        LPWSTR sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_OWNER*>(buffer.get())->Owner, &sid))
        {
            result = sid;
            LocalFree(sid);
        }
    }
    return result;
}

std::wstring ProcessUserSid(HANDLE process)
{
    HANDLE token = nullptr;
    if (! OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    auto result = TokenUserSid(token);
    CloseHandle(token);
    return result;
}
} // namespace

std::wstring CurrentUserSid()
{
    return ProcessUserSid(GetCurrentProcess());
}

bool IsOwnSid(PSID sid)
{
    LPWSTR text = nullptr;
    if (sid == nullptr || ! ConvertSidToStringSidW(sid, &text))
        return false;
    const std::wstring given = text;
    LocalFree(text);
    // A converted id is never empty, so a failed read of the current user cannot match here.
    if (given == CurrentUserSid())
        return true;
    HANDLE token = nullptr;
    if (! OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    const bool owner = given == TokenOwnerSid(token);
    CloseHandle(token);
    return owner;
}

bool ProcessRunsAsCurrentUser(DWORD processId)
{
    // Without this check two failed reads would compare equal as empty strings, and a process that
    // cannot be queried would count as the user's own.
    const auto own = CurrentUserSid();
    if (own.empty())
        return false;
    if (processId == GetCurrentProcessId())
        return true;
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr)
        return false;
    const bool same = ProcessUserSid(process) == own;
    CloseHandle(process);
    return same;
}

PSECURITY_DESCRIPTOR NewOwnerOnlyDescriptor()
{
    const auto sid = CurrentUserSid();
    if (sid.empty())
        return nullptr;
    // P keeps inherited entries out, and the single entry allows (A) full access (FA), passed on
    // to files (OI) and folders (CI). Whoever matches no entry of the list is refused, so no deny
    // entry is needed.
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (! ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    return descriptor;
}
} // namespace platform
