/*
 * Writes, reads and deletes registry strings and keys that are named by a single path. The public
 * functions start with SplitPath, which turns the path into a root, a subkey and, for values, a
 * name, and they return false when it cannot. They work in the 64-bit view even from a 32-bit
 * process, so what one of them writes the others find. Both delete functions take a missing key as
 * success, so a removal can be repeated.
 */
#include "platform/windows/InstallerSystem.h"
#include "platform/windows/WideText.h"

#include <windows.h>

namespace platform
{
namespace
{
// The root is one of the system's predefined keys, which need no closing.
struct KeyPath
{
    HKEY root = nullptr;
    std::wstring subkey;
    std::wstring name;
};

/** Splits "ROOT\sub\key\name" (hasName) or "ROOT\sub\key". */
bool SplitPath(const std::string& path, bool hasName, KeyPath& result)
{
    // HKCU\Software\App\Version with hasName gives HKEY_CURRENT_USER, Software\App and Version. On
    // false the result may be partly filled.
    const auto wide = Widen(path);
    const auto rootEnd = wide.find(L'\\');
    if (rootEnd == std::wstring::npos)
        return false;
    const auto root = wide.substr(0, rootEnd);
    if (root == L"HKEY_LOCAL_MACHINE" || root == L"HKLM")
        result.root = HKEY_LOCAL_MACHINE;
    else if (root == L"HKEY_CURRENT_USER" || root == L"HKCU")
        result.root = HKEY_CURRENT_USER;
    else
        return false;
    auto rest = wide.substr(rootEnd + 1);
    if (hasName)
    {
        // The last backslash parts the key from the name. A path that ends in one gives an empty
        // name, which is the key's default value.
        const auto nameStart = rest.rfind(L'\\');
        if (nameStart == std::wstring::npos)
            return false;
        result.name = rest.substr(nameStart + 1);
        rest = rest.substr(0, nameStart);
    }
    result.subkey = rest;
    // An empty subkey is refused: it would mean the root itself, and DeleteRegistryKey would then
    // clear that.
    return ! result.subkey.empty();
}
} // namespace

bool SetRegistryString(const std::string& valuePath, const std::string& value)
{
    KeyPath path;
    if (! SplitPath(valuePath, true, path))
        return false;
    HKEY key = nullptr;
    // Opens the key, or creates it with the missing keys above it.
    if (RegCreateKeyExW(path.root, path.subkey.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key,
                        nullptr)
        != ERROR_SUCCESS)
        return false;
    const auto text = Widen(value);
    // The size is in bytes and includes the terminator: "1.0" takes (3 + 1) * 2 = 8.
    const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    const bool ok =
        RegSetValueExW(key, path.name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes)
        == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool ReadRegistryString(const std::string& valuePath, std::string& value)
{
    KeyPath path;
    if (! SplitPath(valuePath, true, path))
        return false;
    DWORD bytes = 0;
    // Values of a type other than REG_SZ are refused.
    const DWORD flags = RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY;
    // Without a buffer the call just reports the size in bytes.
    if (RegGetValueW(path.root, path.subkey.c_str(), path.name.c_str(), flags, nullptr, nullptr, &bytes)
        != ERROR_SUCCESS)
        return false;
    // One character more than reported: 8 bytes give room for 5.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(path.root, path.subkey.c_str(), path.name.c_str(), flags, nullptr, text.data(), &bytes)
        != ERROR_SUCCESS)
        return false;
    // Cuts the terminator and the spare room; the caller's value is set after this, so a failure
    // leaves it as it was.
    text.resize(wcslen(text.c_str()));
    value = Narrow(text);
    return true;
}

bool DeleteRegistryValue(const std::string& valuePath)
{
    KeyPath path;
    if (! SplitPath(valuePath, true, path))
        return false;
    HKEY key = nullptr;
    const auto opened = RegOpenKeyExW(path.root, path.subkey.c_str(), 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key);
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    const auto deleted = RegDeleteValueW(key, path.name.c_str());
    RegCloseKey(key);
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

bool DeleteRegistryKey(const std::string& keyPath)
{
    KeyPath path;
    if (! SplitPath(keyPath, false, path))
        return false;
    HKEY key = nullptr;
    const auto opened = RegOpenKeyExW(path.root, path.subkey.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &key);
    if (opened == ERROR_FILE_NOT_FOUND)
        return true;
    if (opened != ERROR_SUCCESS)
        return false;
    // With no subkey name this empties the key but keeps the key itself. It takes no view flag, so
    // the view comes from the handle. Its result can be passed over: RegDeleteKeyExW refuses a key
    // that still has subkeys, and that failure is returned.
    RegDeleteTreeW(key, nullptr);
    RegCloseKey(key);
    return RegDeleteKeyExW(path.root, path.subkey.c_str(), KEY_WOW64_64KEY, 0) == ERROR_SUCCESS;
}
} // namespace platform
