#pragma once

#include <memory>

namespace platform
{

/** A recursive mutex that lends its owner the priority of a higher-priority waiter where the
    system allows it (a plain recursive mutex otherwise). Any thread; Lock and Unlock in pairs. */
class RecursiveMutex
{
public:
    RecursiveMutex();
    ~RecursiveMutex();

    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void Lock() noexcept;
    void Unlock() noexcept;

private:
    struct Native;
    std::unique_ptr<Native> m_pNative;
};

} // namespace platform
