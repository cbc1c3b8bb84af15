#pragma once

#include <string>

namespace platform
{
/** UTF-8 to the UTF-16 of Windows' wide calls, and back. */
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);
} // namespace platform
