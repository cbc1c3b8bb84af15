#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace CNM
{

/** The bytes that the readers of one TCP server may hold for incoming frames, all sessions
    together. A reader reserves a whole frame before it reads the payload and keeps the
    reservation until the decoded message is handled; any thread may reserve and release. */
class FrameBudget
{
public:
    explicit FrameBudget(int64_t limitBytes) : m_Limit(limitBytes) {}

    /** All or nothing: false (and nothing reserved) when bytes do not fit. */
    bool TryReserve(int64_t bytes) noexcept;
    void Release(int64_t bytes) noexcept;

    int64_t GetInUse() const noexcept { return m_InUse.load(); }
    int64_t GetLimit() const noexcept { return m_Limit; }

    /** One reader's reservation, released when it is reset or destroyed. */
    class Hold
    {
    public:
        explicit Hold(FrameBudget& budget) noexcept : m_Budget(budget) {}
        ~Hold() { Reset(); }

        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        /** Waits until bytes fit the budget, until timeoutMs have passed or shouldStop says so.
            Replaces what was held before. */
        bool Acquire(int64_t bytes, uint32_t timeoutMs, const std::function<bool()>& shouldStop);
        void Reset() noexcept;
        int64_t GetBytes() const noexcept { return m_Bytes; }

    private:
        FrameBudget& m_Budget;
        int64_t m_Bytes = 0;
    };

private:
    const int64_t m_Limit;
    std::atomic<int64_t> m_InUse { 0 };
};

} // namespace CNM
