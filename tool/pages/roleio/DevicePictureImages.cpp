#include "tool/pages/roleio/DevicePictureImages.h"

#include "RoleIOPictures.h"

namespace
{
const char* const kFiles[DevicePictureImages::PictureCount] = {
    "keyset_beltpack_main.png",        "keyset_beltpack_alternate.png",   "keyset_wallmount_main.png",
    "keyset_wallmount_alternate.png",  "keyset_speaker_station_main.png", "keyset_speaker_station_alternate.png",
    "keyset_wireless_main_0.png",      "keyset_wireless_main_1.png",      "keyset_wireless_alternate_0.png",
    "keyset_wireless_alternate_1.png", "keyset_wireless_alternate_2.png", "keyset_wireless_alternate_3.png",
};

std::unique_ptr<juce::MemoryBlock>& Override()
{
    static std::unique_ptr<juce::MemoryBlock> data;
    return data;
}
} // namespace

const char* DevicePictureImages::GetFileName(int picture)
{
    return picture >= 0 && picture < PictureCount ? kFiles[picture] : "";
}

juce::Image DevicePictureImages::Get(int picture)
{
    if (picture < 0 || picture >= PictureCount)
        return {};
    if (const auto& data = Override())
        return juce::ImageFileFormat::loadFrom(data->getData(), data->getSize());

    for (int i = 0; i < RoleIOPictures::namedResourceListSize; ++i)
        if (juce::String(RoleIOPictures::originalFilenames[i]) == kFiles[picture])
        {
            int size = 0;
            const char* bytes = RoleIOPictures::getNamedResource(RoleIOPictures::namedResourceList[i], size);
            if (bytes == nullptr)
                return {};
            return juce::ImageCache::getFromMemory(bytes, size);
        }
    return {};
}

DevicePictureImages::ScopedDataOverride::ScopedDataOverride(juce::MemoryBlock data)
{
    Override() = std::make_unique<juce::MemoryBlock>(std::move(data));
}

DevicePictureImages::ScopedDataOverride::~ScopedDataOverride()
{
    Override().reset();
}
