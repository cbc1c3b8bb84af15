#pragma once

#include "platform/RecursiveMutex.h"

namespace CNM
{

/** The engine's only lock: a recursive, priority-inheriting mutex.
    Always used through ScopedLock so every exit from a block unlocks it. */
class CriticalSection
{
public:
    CriticalSection();
    virtual ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void lock() const noexcept;
    void unlock() const noexcept;

private:
    mutable platform::RecursiveMutex m_Mutex;
};

/** Locks a CriticalSection for the lifetime of the object. */
class ScopedLock
{
public:
    explicit ScopedLock(const CriticalSection& cs) noexcept : m_Lock(cs) { m_Lock.lock(); }
    ~ScopedLock() { m_Lock.unlock(); }

    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    const CriticalSection& m_Lock;
};

} // namespace CNM
