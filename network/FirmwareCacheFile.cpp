#include "network/FirmwareCacheFile.h"

#include "network/NetworkModelFileTransferCache.h"

namespace
{
juce::uint32 readLittleEndian32(const juce::MemoryBlock& data, size_t offset) noexcept
{
    if (data.getSize() < offset + 4)
        return 0;
    return juce::ByteOrder::littleEndianInt(static_cast<const char*>(data.getData()) + offset);
}
} // namespace

FirmwareCacheFile::FirmwareCacheFile(const juce::String& path, juce::MemoryBlock bytes)
    : m_Path(path), m_Data(std::move(bytes))
{
    m_Version = readLittleEndian32(m_Data, VersionOffset);
    m_DeviceType = static_cast<int>(readLittleEndian32(m_Data, DeviceTypeOffset));
    m_CheckValue = NetworkModelFileTransferCache::ComputeCheckValue(m_Data.getSize());
}

FirmwareCacheFile::Ptr FirmwareCacheFile::Load(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || ! file.loadFileAsData(bytes))
        return nullptr;
    return new FirmwareCacheFile(file.getFullPathName(), std::move(bytes));
}
