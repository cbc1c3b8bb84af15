/*
 * Records transfers as items in order of start and matches each chunk request to its item through
 * a map keyed by file id and device hash. InitiateFileTransfer must come before the requests, as a
 * request without a matching key only sets the changed flag. Each matched request updates the
 * item's chunk step, figures and state. Readers poll TakeChanged and fetch copies with GetItems.
 * Where both locks are needed, m_Lock is taken first and m_KeyLock inside it.
 */
#include "network/NetworkModelFileTransferMonitor.h"

#include <algorithm>

NetworkModelFileTransferMonitor::~NetworkModelFileTransferMonitor()
{
    const juce::ScopedLock sl(m_Lock);
    {
        const juce::ScopedLock kl(m_KeyLock);
        m_Keys.clear();
    }
    m_Items.clear();
}

juce::uint32 NetworkModelFileTransferMonitor::HashOf(const CNM::InstanceID& id) noexcept
{
    juce::uint32 h = id.m_Bytes[0];
    // Unsigned arithmetic wraps modulo 2^32; first bytes 1 and 2 give 1 * 127 + 2 = 129 after the
    // first step.
    for (size_t i = 1; i < sizeof(id.m_Bytes); ++i)
        h = h * 127u + id.m_Bytes[i];
    return h;
}

juce::uint64 NetworkModelFileTransferMonitor::MakeKey(juce::uint32 fileId, const CNM::InstanceID& device) noexcept
{
    // The file id fills the upper 32 bits and the hash the lower: id 1 with hash 5 gives
    // 0x100000005.
    return (static_cast<juce::uint64>(fileId) << 32) | HashOf(device);
}

void NetworkModelFileTransferMonitor::InitiateFileTransfer(const CNM::InstanceID& device, bool firmware, int fileId,
                                                           juce::uint32 size)
{
    const juce::ScopedLock sl(m_Lock);
    if (! m_Enabled)
        return;
    Item::Ptr item = new Item();
    item->device = device;
    item->firmware = firmware;
    item->fileId = fileId;
    item->size = size;
    item->started = juce::Time::currentTimeMillis();
    m_Items.add(item);
    {
        // A later transfer of the same file to the same device takes the key over; the earlier item stays.
        const juce::ScopedLock kl(m_KeyLock);
        m_Keys[MakeKey(static_cast<juce::uint32>(fileId), device)] = item.get();
        while (m_Items.size() > MaxItems)
        {
            auto* oldest = m_Items.getObjectPointerUnchecked(0);
            // The map holds plain pointers, so entries for the oldest item must go before the
            // array releases it. An item whose key was taken over has no entry here.
            for (auto it = m_Keys.begin(); it != m_Keys.end();)
                it = it->second == oldest ? m_Keys.erase(it) : std::next(it);
            m_Items.remove(0);
        }
    }
    m_Changed = true;
}

void NetworkModelFileTransferMonitor::ChunkFigures::Add(juce::uint32 offset, juce::int64 time, int chunkSize)
{
    // The first request has no predecessor, so delays, steps and retries are counted from the
    // second one on.
    if (count == 0)
    {
        firstOffset = offset;
    }
    else
    {
        const int delay = (int) (time - lastTime);
        delaySum += delay;
        shortestDelay = shortestDelay < 0 ? delay : juce::jmin(shortestDelay, delay);
        longestDelay = juce::jmax(longestDelay, delay);
        // Compared in 64 bits so that a step backwards stays negative instead of wrapping. With
        // chunk size 1000, a repeat of offset 2000 is a step of 0 and counts both as a bad step
        // and as a retry.
        if ((juce::int64) offset - (juce::int64) lastOffset != (juce::int64) chunkSize)
            ++badSteps;
        if (lastOffset >= offset)
            ++retries;
        _CountDelay(delay);
    }
    ++count;
    lastOffset = offset;
    lastTime = time;
}

void NetworkModelFileTransferMonitor::ChunkFigures::_CountDelay(int delay)
{
    // Finds the first entry not below the delay, which is also the place where an insert keeps the
    // order ascending.
    auto at = std::lower_bound(delayCounts.begin(), delayCounts.end(), delay,
                               [](const std::pair<int, juce::int64>& entry, int d) { return entry.first < d; });
    if (at != delayCounts.end() && at->first == delay)
    {
        ++at->second;
        return;
    }
    if ((int) delayCounts.size() < MaxDelayValues)
    {
        delayCounts.insert(at, { delay, 1 });
        return;
    }
    // Full: the nearest kept delay takes it. Only a transfer of very uneven pace gets here, whose histogram
    // buckets are then far wider than the shift.
    if (at == delayCounts.end()
        || (at != delayCounts.begin() && (juce::int64) delay - std::prev(at)->first < (juce::int64) at->first - delay))
        --at;
    // With 10 and 20 as neighbouring entries, 13 counts with 10, while 15 is a tie and goes to 20.
    // A delay past the last entry counts with the last.
    ++at->second;
}

void NetworkModelFileTransferMonitor::OnChunkRequest(const CNM::InstanceID& device, juce::uint32 fileId,
                                                     juce::uint32 offset)
{
    OnChunkRequest(device, fileId, offset, juce::Time::currentTimeMillis());
}

void NetworkModelFileTransferMonitor::OnChunkRequest(const CNM::InstanceID& device, juce::uint32 fileId,
                                                     juce::uint32 offset, juce::int64 timeMs)
{
    const juce::ScopedLock sl(m_Lock);
    if (! m_Enabled)
        return;
    // The pointer stays valid after m_KeyLock is released, because items are only removed under
    // m_Lock, which is still held.
    Item* item = nullptr;
    {
        const juce::ScopedLock kl(m_KeyLock);
        const auto found = m_Keys.find(MakeKey(fileId, device));
        if (found != m_Keys.end())
            item = found->second;
    }
    m_Changed = true;
    if (item == nullptr)
        return;
    // The chunk size is the step between the first two requests.
    if (item->chunks.count == 1)
        item->chunkStep = static_cast<int>(offset - item->chunks.firstOffset);
    // The step is stored before this call, so the second request matches it and is not counted as
    // a bad step.
    item->chunks.Add(offset, timeMs, item->chunkStep);
    // With size 2500 and step 1000, offset 1000 is in progress (2000 < 2500) and offset 2000 asks
    // for the last chunk (3000). A later request for an earlier offset sets the state back to in
    // progress.
    item->state =
        offset + static_cast<juce::uint32>(item->chunkStep) < item->size ? State_InProgress : State_LastChunkRequested;
}

void NetworkModelFileTransferMonitor::Enable(bool enable)
{
    const juce::ScopedLock sl(m_Lock);
    {
        const juce::ScopedLock kl(m_KeyLock);
        // Keys go first, as they point into the items cleared below.
        m_Keys.clear();
    }
    m_Items.clear();
    m_Enabled = enable;
}

bool NetworkModelFileTransferMonitor::IsEnabled() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Enabled;
}

bool NetworkModelFileTransferMonitor::TakeChanged()
{
    const juce::ScopedLock sl(m_Lock);
    const bool changed = m_Changed;
    m_Changed = false;
    return changed;
}

std::vector<NetworkModelFileTransferMonitor::Transfer> NetworkModelFileTransferMonitor::GetItems() const
{
    const juce::ScopedLock sl(m_Lock);
    std::vector<Transfer> copies;
    // Copies only the Transfer part of each item, under the lock, so the caller can read the
    // result without it.
    for (auto* item : m_Items)
        copies.push_back(*item);
    return copies;
}

void NetworkModelFileTransferMonitor::SetDeviceName(const CNM::InstanceID& device, const juce::String& name)
{
    const juce::ScopedLock sl(m_Lock);
    // A name once set is kept. A transfer started later begins without one and needs another call.
    for (auto* item : m_Items)
        if (item->device == device && item->deviceName.isEmpty())
            item->deviceName = name;
}
