/*
 * Reads one text value from the registry as UTF-8. A first query gives the value's type and size,
 * a second fills a buffer of that size, and the steps after the open fall through to the one
 * RegCloseKey. Missing also stands for a value of another type or above 65536 bytes.
 */
#include "platform/Registry.h"

#include "platform/windows/WideText.h"

#include <vector>
#include <windows.h>

namespace platform
{
RegistryRead ReadRegistryText(RegistryRoot root, const std::string& key, const std::string& name, std::string& value)
{
    value.clear();
    const HKEY base = root == RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY opened = nullptr;
    // The 64-bit view: the setup program writes there.
    if (RegOpenKeyExW(base, Widen(key).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened) != ERROR_SUCCESS)
        return RegistryRead::Missing;
    const std::wstring valueName = Widen(name);
    DWORD type = 0, bytes = 0;
    RegistryRead result = RegistryRead::Missing;
    if (RegQueryValueExW(opened, valueName.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS
        && (type == REG_SZ || type == REG_EXPAND_SZ) && bytes <= 65536)
    {
        // Room for a terminator the stored text may lack.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        // The spare element is not counted here: 10 stored bytes make a buffer of 6 wchar_t, and
        // with size 10 the sixth stays zero.
        DWORD size = bytes;
        if (RegQueryValueExW(opened, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size)
            == ERROR_SUCCESS)
        {
            // Built from the pointer, so the text ends at its first null and carries no stored
            // terminator along.
            value = Narrow(std::wstring(buffer.data()));
            result = RegistryRead::Found;
        }
    }
    RegCloseKey(opened);
    return result;
}
} // namespace platform
