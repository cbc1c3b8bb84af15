#pragma once

#include <cstddef>
#include <string>

namespace platform
{

/** What reading a file as a regular file found. */
enum class RegularFileResult
{
    Read,
    Missing,
    NotRegularFile,
    TooLarge,
    ReadError
};

/** Reads a file whose path (links followed) names a regular file, at most maxBytes + 1 bytes of it. The open
    never waits (a pipe without a writer, a device) and the type is checked on the opened handle, so what was
    checked is what is read; a file that turns out longer than maxBytes is TooLarge, whatever size it claims
    (a device claims 0). Any thread. */
RegularFileResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes);

} // namespace platform
