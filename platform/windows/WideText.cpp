/*
 * Converts between UTF-8 and UTF-16, each way in two calls: one measures, the next fills a string
 * of exactly that size.
 */
#include "platform/windows/WideText.h"

#include <windows.h>

namespace platform
{
std::wstring Widen(const std::string& text)
{
    // The system call rejects a length of zero, so empty text is answered beforehand.
    if (text.empty())
        return {};
    // With the length given, size counts no terminator: the two bytes of "é" give 1.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

std::string Narrow(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}
} // namespace platform
