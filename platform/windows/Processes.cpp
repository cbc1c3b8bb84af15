#include "platform/Processes.h"

#include "platform/windows/WideText.h"

#include <windows.h>

#include <shellapi.h>

namespace platform
{
// The rest of Processes.h has no Windows half yet; the crash reporter needs this one.
bool OpenWithDesktop(const std::string& path)
{
    const auto result = ShellExecuteW(nullptr, L"open", Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}
} // namespace platform
