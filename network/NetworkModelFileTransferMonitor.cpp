#include "network/NetworkModelFileTransferMonitor.h"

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
    for (size_t i = 1; i < sizeof(id.m_Bytes); ++i)
        h = h * 127u + id.m_Bytes[i];
    return h;
}

juce::uint64 NetworkModelFileTransferMonitor::MakeKey(juce::uint32 fileId, const CNM::InstanceID& device) noexcept
{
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
            for (auto it = m_Keys.begin(); it != m_Keys.end();)
                it = it->second == oldest ? m_Keys.erase(it) : std::next(it);
            m_Items.remove(0);
        }
    }
    m_Changed = true;
}

void NetworkModelFileTransferMonitor::OnChunkRequest(const CNM::InstanceID& device, juce::uint32 fileId,
                                                     juce::uint32 offset)
{
    const juce::ScopedLock sl(m_Lock);
    if (! m_Enabled)
        return;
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
    item->chunkRequests.add({ offset, juce::Time::currentTimeMillis() });
    if (item->chunkRequests.size() >= 2 && item->chunkStep == 0)
        item->chunkStep = static_cast<int>(item->chunkRequests[1].offset - item->chunkRequests[0].offset);
    item->state =
        offset + static_cast<juce::uint32>(item->chunkStep) < item->size ? State_InProgress : State_LastChunkRequested;
}

void NetworkModelFileTransferMonitor::Enable(bool enable)
{
    const juce::ScopedLock sl(m_Lock);
    {
        const juce::ScopedLock kl(m_KeyLock);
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
    for (auto* item : m_Items)
        copies.push_back(*item);
    return copies;
}

void NetworkModelFileTransferMonitor::SetDeviceName(const CNM::InstanceID& device, const juce::String& name)
{
    const juce::ScopedLock sl(m_Lock);
    for (auto* item : m_Items)
        if (item->device == device && item->deviceName.isEmpty())
            item->deviceName = name;
}
