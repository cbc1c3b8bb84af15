#include "platform/InstanceLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform
{

InstanceLock::~InstanceLock()
{
    Release();
}

bool InstanceLock::TryAcquire(const std::string& path)
{
    if (IsHeld())
        return true;
    if (path.empty())
        return false;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int result = 0;
    while ((result = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR)
    {
    }
    if (result != 0)
    {
        close(fd);
        return false;
    }
    m_Handle = fd;
    return true;
}

void InstanceLock::Release()
{
    if (! IsHeld())
        return;
    // Closing the only descriptor drops the lock; the file stays, so a start that opened it meanwhile still
    // locks the same file.
    close(static_cast<int>(m_Handle));
    m_Handle = kNoHandle;
}

} // namespace platform
