#include "network/NetworkModelFirmwareTransferCache.h"

int NetworkModelFirmwareTransferCache::GetFileId(const FirmwareCacheFile::Ptr& image)
{
    for (auto& entry : m_Entries)
        if (entry.image->file.getFullPathName().equalsIgnoreCase(image->file.getFullPathName()))
        {
            // The engine may still point at the earlier image's bytes: keep them alive, serve the newer one.
            if (entry.image != image)
            {
                m_Retired.add(entry.image);
                entry.image = image;
            }
            return entry.fileId;
        }
    m_Entries.push_back({ m_NextId, image });
    return m_NextId++;
}
