#pragma once

#include <juce_core/juce_core.h>

#include "network/FirmwareImageHeader.h"
#include "content/KVersion.h"

/** One firmware image loaded whole into memory, with the version and device type of its header. Shared by
    reference count between the firmware cache, the updater, the chooser, the scenario runner and the network
    model, and never modified after construction, so any thread may read it. */
class FirmwareCacheFile : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FirmwareCacheFile>;

    /** The check value sent with the upload request of every image. */
    static constexpr juce::uint32 kCheckValue = 0xFFFFFFFFu;

    /** Loads and reads one image; never fails: an image that cannot be read, is cut short, too large or of an
        unknown device type is not `valid` and holds no data, version or type (see GetHeaderResult). */
    explicit FirmwareCacheFile(const juce::File& imageFile);

    /** Why an image is not valid; Valid for a valid one, Truncated also for a file that cannot be read. */
    FirmwareImageHeader::Result GetHeaderResult() const noexcept { return m_HeaderResult; }

    const juce::File file;
    const juce::int64 time;       ///< modification time, ms since 1970; 0 when unknown
    const juce::MemoryBlock data; ///< the whole image as sent to devices
    const KVersion version;
    const juce::uint32 deviceType; ///< a known device type code, 0 when not valid
    const juce::uint32 check = kCheckValue;
    const bool valid;

private:
    struct Loaded
    {
        juce::int64 time = 0;
        juce::MemoryBlock data;
        FirmwareImageHeader header;
    };
    static Loaded _Load(const juce::File& imageFile);
    FirmwareCacheFile(const juce::File& imageFile, Loaded loaded);

    FirmwareImageHeader::Result m_HeaderResult;

    JUCE_DECLARE_NON_COPYABLE(FirmwareCacheFile)
};
