#pragma once

#include <juce_core/juce_core.h>

#include <vector>

#include "network/FirmwareCacheFile.h"

/** The firmware images offered to devices, each under a file id. An image is found again by its path ignoring
    case; entries are never removed while the model exists, so the bytes registered with the engine stay valid.
    The engine serves files by id alone, so firmware ids start at FirstFileId, above every upload id of the
    configuration files: an image never replaces a configuration file a device is pulling, nor the other way
    round. Message thread. */
class NetworkModelFirmwareTransferCache
{
public:
    NetworkModelFirmwareTransferCache() = default;

    /** The image's file id, adding the image under the next id when its path is new. An image loaded again
        from a known path takes the entry over; the earlier one is kept, as the engine may still serve it. */
    int GetFileId(const FirmwareCacheFile::Ptr& image);

    int GetNextId() const noexcept { return m_NextId; }

    static constexpr int FirstFileId = 0x40000001;

private:
    struct Entry
    {
        int fileId;
        FirmwareCacheFile::Ptr image;
    };

    int m_NextId = FirstFileId;
    std::vector<Entry> m_Entries;
    juce::ReferenceCountedArray<FirmwareCacheFile> m_Retired;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelFirmwareTransferCache)
};
