/*
 * Reads an image in a static step and passes the result to a private constructor, so that the
 * public fields can be const.
 */
#include "network/FirmwareCacheFile.h"

FirmwareCacheFile::Loaded FirmwareCacheFile::_Load(const juce::File& imageFile)
{
    Loaded loaded;
    loaded.time = imageFile.getLastModificationTime().toMilliseconds();

    // The size is checked before the file is read, so that a huge file the user picked is not loaded at all.
    const auto size = imageFile.getSize();
    // A negative size is raised to 0 first, as the unsigned cast would otherwise turn it into a
    // huge number.
    loaded.header.m_Result = FirmwareImageHeader::CheckSize(juce::uint64(juce::jmax<juce::int64>(0, size)));
    if (loaded.header.m_Result != FirmwareImageHeader::Result::Valid)
        return loaded;

    juce::MemoryBlock content;
    // Also refuses a file whose length changed between the size query and the read.
    if (! imageFile.loadFileAsData(content) || juce::int64(content.getSize()) != size)
    {
        loaded.header.m_Result = FirmwareImageHeader::Result::Truncated;
        return loaded;
    }
    loaded.header = FirmwareImageHeader::Read(content.getData(), content.getSize());
    // The bytes are kept for a valid header alone; otherwise they are freed on return.
    if (loaded.header.IsValid())
        loaded.data = std::move(content);
    return loaded;
}

FirmwareCacheFile::FirmwareCacheFile(const juce::File& imageFile) : FirmwareCacheFile(imageFile, _Load(imageFile)) {}

FirmwareCacheFile::FirmwareCacheFile(const juce::File& imageFile, Loaded loaded)
    : file(imageFile), time(loaded.time), data(std::move(loaded.data)),
      version(loaded.header.IsValid() ? KVersion(loaded.header.m_VersionValue) : KVersion()),
      deviceType(juce::uint32(loaded.header.m_DeviceType)), valid(loaded.header.IsValid()),
      m_HeaderResult(loaded.header.m_Result)
{
}
