#pragma once

#include <juce_core/juce_core.h>

/** The configuration files offered to devices, each loaded once under an upload id (from 1). Devices pull the
    bytes later, chunk by chunk, through the engine, so items keep their data in place and are never removed
    while the model exists. A file offered again unchanged (same path ignoring case, same modification time)
    reuses its item. Message thread. */
class NetworkModelFileTransferCache
{
public:
    struct Item
    {
        int uploadId = 0;
        juce::String path;
        juce::int64 modificationTime = 0; // ms since 1970 when loaded; 0 when it could not be examined
        juce::MemoryBlock data;
        juce::uint32 checkValue = 0;
    };

    NetworkModelFileTransferCache() = default;

    /** The item for the file as it is now, loading it when it is new or changed; null when the file cannot
        be read or the ids are used up. */
    const Item* FindOrAdd(const juce::File& file);
    const Item* FindItem(int uploadId) const;

    int GetNextId() const noexcept { return m_NextId; }
    int GetItemCount() const noexcept { return m_Items.size(); }

    /** The check value devices expect with a file of `size` bytes: 0xFFFFFFFF shifted right by 8 bits per
        byte, complemented. It does not depend on the bytes; devices compute it the same way. */
    static juce::uint32 ComputeCheckValue(size_t size) noexcept;

    /** No file is accepted once the next id would reach this: the ids above belong to firmware images
        (NetworkModelFirmwareTransferCache), and the engine serves files by id alone. */
    static constexpr int LastUploadId = 0x40000001;

private:
    int m_NextId = 1;
    juce::OwnedArray<Item> m_Items;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelFileTransferCache)
};
