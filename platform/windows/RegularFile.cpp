/*
 * Reads a whole disk file into memory, up to the caller's limit. The file is opened first and
 * checked through its handle, so the check and the reads concern the same file even if the path is
 * renamed meanwhile. From then on the outcome travels in result, which also ends the read loop.
 */
#include "platform/RegularFile.h"

#include "platform/windows/WideText.h"

#include <algorithm>
#include <windows.h>

namespace platform
{

RegularFileResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    // Others may go on writing, renaming or deleting the file while it is read, as on other systems.
    const HANDLE handle =
        CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
    {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? RegularFileResult::Missing
                                                                              : RegularFileResult::ReadError;
    }

    // Pipes and character devices answer other types; a folder cannot be opened this way at all.
    BY_HANDLE_FILE_INFORMATION info {};
    auto result = RegularFileResult::Read;
    if (GetFileType(handle) != FILE_TYPE_DISK || ! GetFileInformationByHandle(handle, &info))
        result = RegularFileResult::NotRegularFile;
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        result = RegularFileResult::NotRegularFile;

    // One byte past the limit is enough to detect a file that is too large: with maxBytes 100 the
    // loop stops at 101 bytes, while a file of exactly 100 ends on an empty read and stays Read.
    const std::size_t limit = maxBytes + 1;
    char buffer[65536];
    while (result == RegularFileResult::Read && bytes.size() < limit)
    {
        // Never above 65536, so the cast loses nothing. With maxBytes 70000 a long file is asked
        // for 65536 bytes, then 4465.
        const DWORD wanted = (DWORD) std::min(sizeof(buffer), limit - bytes.size());
        DWORD got = 0;
        if (! ReadFile(handle, buffer, wanted, &got, nullptr))
            result = RegularFileResult::ReadError;
        else if (got == 0)
            break;
        else
            bytes.append(buffer, got);
    }
    CloseHandle(handle);

    if (result == RegularFileResult::Read && bytes.size() > maxBytes)
        result = RegularFileResult::TooLarge;
    // A partly read or oversized file must not reach the caller as content.
    if (result != RegularFileResult::Read)
        bytes.clear();
    return result;
}

} // namespace platform
