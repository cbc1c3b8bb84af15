/*
 * Loads a file when it is first offered, files it under the next upload id and finds it again by
 * path and time or by id, both with a linear search.
 */
#include "network/NetworkModelFileTransferCache.h"

#include "platform/FileTimes.h"

juce::uint32 NetworkModelFileTransferCache::ComputeCheckValue(size_t size) noexcept
{
    juce::uint32 value = 0xFFFFFFFFu;
    // The value is 0 after four shifts, so the loop can stop there: size 1 gives 0xFF000000, size
    // 4 and above 0xFFFFFFFF.
    for (size_t i = 0; i < size && value != 0; ++i)
        value >>= 8;
    return ~value;
}

const NetworkModelFileTransferCache::Item* NetworkModelFileTransferCache::FindOrAdd(const juce::File& file)
{
    if (m_NextId >= LastUploadId)
        return nullptr;
    const auto path = file.getFullPathName();
    const auto modified = platform::FileModificationTimeMs(path.toStdString());
    for (auto* item : m_Items)
        if (item->path.equalsIgnoreCase(path) && item->modificationTime == modified)
            return item;

    auto item = std::make_unique<Item>();
    item->path = path;
    item->modificationTime = modified;
    if (! file.existsAsFile() || ! file.loadFileAsData(item->data))
        return nullptr;
    // Taken only after the load succeeded, so a file that cannot be read uses up no id.
    item->uploadId = m_NextId++;
    item->checkValue = ComputeCheckValue(item->data.getSize());
    return m_Items.add(item.release());
}

const NetworkModelFileTransferCache::Item* NetworkModelFileTransferCache::FindItem(int uploadId) const
{
    for (auto* item : m_Items)
        if (item->uploadId == uploadId)
            return item;
    return nullptr;
}
