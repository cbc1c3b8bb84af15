#include "platform/PrivateFolder.h"

#include "platform/windows/WideText.h"

#include <memory>
#include <random>
#include <windows.h>

#include <sddl.h>

namespace platform
{
namespace
{
/** A protected access list that lets only the current user in, inherited by everything inside; empty when the
    user's identity cannot be read. */
std::wstring OwnerOnlyDescriptor()
{
    HANDLE token = nullptr;
    if (! OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    std::wstring result;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.get(), size, &size))
    {
        LPWSTR sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &sid))
        {
            result = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return result;
}
} // namespace

bool CreatePrivateFolder(const std::string& parent, const std::string& prefix, std::string& created)
{
    const std::wstring sddl = OwnerOnlyDescriptor();
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (sddl.empty()
        || ! ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes { sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE };

    std::string base = parent;
    if (! base.empty() && base.back() != '/' && base.back() != '\\')
        base += '\\';
    base += prefix;
    static const char s_Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> letter(0, static_cast<int>(sizeof(s_Letters)) - 2);
    bool done = false;
    // The folder is created with its access list in one call, so nobody else can open it in between; a name
    // that exists already is drawn again.
    for (int attempt = 0; attempt < 100 && ! done; ++attempt)
    {
        std::string path = base;
        for (int i = 0; i < 6; ++i)
            path += s_Letters[letter(random)];
        if (CreateDirectoryW(Widen(path).c_str(), &attributes))
        {
            created = path;
            done = true;
        }
        else if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    LocalFree(descriptor);
    return done;
}
bool MakeFilePrivate(const std::string&)
{
    // A file made in a private folder inherits its access list, which lets only the current user in.
    return true;
}

} // namespace platform
