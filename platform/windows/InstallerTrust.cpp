#include "platform/InstallerTrust.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace platform
{
namespace
{
/** The organisation whose certificate signs our installers. */
constexpr wchar_t kMakerOrganisation[] = L"Korvane";

/** True when the signer of a verified file is the maker. */
bool SignerIsMaker(HANDLE state)
{
    CRYPT_PROVIDER_DATA* data = WTHelperProvDataFromStateData(state);
    CRYPT_PROVIDER_SGNR* signer = data != nullptr ? WTHelperGetProvSignerFromChain(data, 0, FALSE, 0) : nullptr;
    if (signer == nullptr || signer->csCertChain == 0 || signer->pasCertChain == nullptr
        || signer->pasCertChain[0].pCert == nullptr)
        return false;
    wchar_t name[256] = {};
    CertGetNameStringW(signer->pasCertChain[0].pCert, CERT_NAME_ATTR_TYPE, 0,
                       const_cast<char*>(szOID_ORGANIZATION_NAME), name, 256);
    return std::wstring(name) == kMakerOrganisation;
}
} // namespace

bool RunsAsAdministrator()
{
    // An elevated token, and under a disabled user account control the administrators' group enabled in it.
    HANDLE token = nullptr;
    if (! OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation {};
    DWORD size = 0;
    bool elevated = GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size)
                    && elevation.TokenIsElevated != 0;
    CloseHandle(token);
    if (elevated)
        return true;

    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (! AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                   0, &administrators))
        return false;
    BOOL member = FALSE;
    if (! CheckTokenMembership(nullptr, administrators, &member))
        member = FALSE;
    FreeSid(administrators);
    return member != FALSE;
}

bool CarriesMakerSignature(const std::string& path)
{
    // A valid code signature whose certificate chains to a trusted root, and whose signer is the maker; an
    // unsigned file, a broken signature or somebody else's certificate fails.
    const std::wstring widePath = Widen(path);
    WINTRUST_FILE_INFO file {};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = widePath.c_str();
    WINTRUST_DATA trust {};
    trust.cbStruct = sizeof(trust);
    trust.dwUIChoice = WTD_UI_NONE;
    trust.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    trust.dwUnionChoice = WTD_CHOICE_FILE;
    trust.pFile = &file;
    trust.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG verdict = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    const bool trusted = verdict == ERROR_SUCCESS && SignerIsMaker(trust.hWVTStateData);
    trust.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &trust);
    return trusted;
}

} // namespace platform
