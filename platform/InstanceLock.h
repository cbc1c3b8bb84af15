#pragma once

#include <cstdint>
#include <string>

namespace platform
{

/** An exclusive lock on a file, held while the object lives: one running program of a kind per place. The
    system releases it when the process ends in any way, so a crashed holder never blocks the next start.
    The lock file is created owner-only and is never followed through a link. */
class InstanceLock
{
public:
    InstanceLock() = default;
    ~InstanceLock();

    /** Takes the lock at path without waiting; false when another process holds it or the file cannot be
        opened. A lock that is held already is kept. */
    bool TryAcquire(const std::string& path);
    void Release();
    bool IsHeld() const noexcept { return m_Handle != kNoHandle; }

private:
    /** The system's handle of the open lock file (a descriptor here, a file handle on Windows). */
    static constexpr std::intptr_t kNoHandle = -1;
    std::intptr_t m_Handle = kNoHandle;

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
};

} // namespace platform
