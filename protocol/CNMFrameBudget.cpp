/*
 * Counts reserved bytes in one atomic that many threads share, while a Hold polls it until its
 * share fits and gives that share back on Reset.
 */
#include "protocol/CNMFrameBudget.h"

#include "protocol/CNMTime.h"

namespace CNM
{

bool FrameBudget::TryReserve(int64_t bytes) noexcept
{
    if (bytes < 0)
        return false;
    int64_t used = m_InUse.load();
    do
    {
        // Subtracting from the limit avoids the overflow that used + bytes could cause. A failed
        // exchange reloads used, so the check is repeated.
        if (bytes > m_Limit - used)
            return false;
    } while (! m_InUse.compare_exchange_weak(used, used + bytes));
    return true;
}

void FrameBudget::Release(int64_t bytes) noexcept
{
    if (bytes > 0)
        m_InUse -= bytes;
}

bool FrameBudget::Hold::Acquire(int64_t bytes, uint32_t timeoutMs, const std::function<bool()>& shouldStop)
{
    // Released first, so a hold never waits for its own bytes.
    Reset();
    const uint32_t start = GetMillisecondCounter();
    while (! m_Budget.TryReserve(bytes))
    {
        if (bytes > m_Budget.GetLimit() || GetMillisecondCounter() - start >= timeoutMs || (shouldStop && shouldStop()))
            return false;
        // Frames of other sessions finish or time out; their bytes come back.
        SleepMs(10);
    }
    m_Bytes = bytes;
    return true;
}

void FrameBudget::Hold::Reset() noexcept
{
    m_Budget.Release(m_Bytes);
    m_Bytes = 0;
}

} // namespace CNM
