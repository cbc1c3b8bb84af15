#pragma once

#include <juce_core/juce_core.h>

/** One firmware image as the tool offers it to devices: its path, its whole content (loaded once and kept,
    so the bytes registered with the engine stay valid), the version word at byte 28, the device type word at
    byte 32 and its check value. Reference-counted: the firmware transfer cache and the scenarios share it.
    Immutable after construction; any thread. */
class FirmwareCacheFile : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FirmwareCacheFile>;

    FirmwareCacheFile(const juce::String& path, juce::MemoryBlock bytes);

    /** The image in a file, or null when it cannot be read. */
    static Ptr Load(const juce::File& file);

    const juce::String& GetPath() const noexcept { return m_Path; }
    const juce::MemoryBlock& GetData() const noexcept { return m_Data; }
    juce::uint32 GetSize() const noexcept { return (juce::uint32) m_Data.getSize(); }
    /** 0 for an image too short to hold the word. */
    juce::uint32 GetVersionWord() const noexcept { return m_Version; }
    int GetDeviceType() const noexcept { return m_DeviceType; }
    juce::uint32 GetCheckValue() const noexcept { return m_CheckValue; }

    static constexpr size_t VersionOffset = 28;
    static constexpr size_t DeviceTypeOffset = 32;

private:
    const juce::String m_Path;
    const juce::MemoryBlock m_Data;
    juce::uint32 m_Version = 0;
    int m_DeviceType = 0;
    juce::uint32 m_CheckValue = 0;

    JUCE_DECLARE_NON_COPYABLE(FirmwareCacheFile)
};
