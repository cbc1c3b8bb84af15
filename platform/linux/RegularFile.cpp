#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

RegularFileResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes)
{
    bytes.clear();
    // Without O_NONBLOCK the open of a pipe waits for a writer that may never come.
    const int handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (handle < 0)
        return errno == ENOENT || errno == ENOTDIR ? RegularFileResult::Missing : RegularFileResult::ReadError;

    struct stat info
    {
    };
    auto result = RegularFileResult::Read;
    if (::fstat(handle, &info) != 0)
        result = RegularFileResult::ReadError;
    else if (! S_ISREG(info.st_mode))
        result = RegularFileResult::NotRegularFile;

    // The size the system reports is only a first guess: the file may grow while it is read.
    const std::size_t limit = maxBytes + 1;
    if (result == RegularFileResult::Read)
        bytes.reserve(info.st_size > 0 && (std::size_t) info.st_size < limit ? (std::size_t) info.st_size : 0);
    char buffer[65536];
    while (result == RegularFileResult::Read && bytes.size() < limit)
    {
        const std::size_t wanted = std::min(sizeof(buffer), limit - bytes.size());
        const ssize_t got = ::read(handle, buffer, wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            result = RegularFileResult::ReadError;
        else if (got == 0)
            break;
        else
            bytes.append(buffer, (std::size_t) got);
    }
    ::close(handle);

    if (result == RegularFileResult::Read && bytes.size() > maxBytes)
        result = RegularFileResult::TooLarge;
    if (result != RegularFileResult::Read)
        bytes.clear();
    return result;
}

} // namespace platform
