/*
 * Finds pictures among the embedded resources by file name and hands out decoded images or just
 * their sizes. Get decodes through a store shared by all callers, while GetBounds reads only the
 * header and leaves that store alone. A data override, while set, takes the place of the resources
 * in both paths. The store and the override are unguarded statics, so calls must stay on one
 * thread.
 */
#include "tool/pages/roleio/DevicePictureImages.h"

#include "widgets/look/SafeImageLoader.h"

#include "RoleIOPictures.h"

#include <array>

namespace
{
// Indexed by the Picture enum, so both must keep the same order.
const char* const kFiles[DevicePictureImages::PictureCount] = {
    "keyset_beltpack_main.png",        "keyset_beltpack_alternate.png",   "keyset_wallmount_main.png",
    "keyset_wallmount_alternate.png",  "keyset_speaker_station_main.png", "keyset_speaker_station_alternate.png",
    "keyset_wireless_main_0.png",      "keyset_wireless_main_1.png",      "keyset_wireless_alternate_0.png",
    "keyset_wireless_alternate_1.png", "keyset_wireless_alternate_2.png", "keyset_wireless_alternate_3.png",
};

// The single override slot; null means the embedded data is used.
std::unique_ptr<juce::MemoryBlock>& Override()
{
    static std::unique_ptr<juce::MemoryBlock> data;
    return data;
}

/** The embedded bytes of a picture, or the test's replacement; null when there are none. */
const void* PictureData(int picture, size_t& size)
{
    size = 0;
    if (const auto& data = Override())
    {
        size = data->getSize();
        return data->getData();
    }
    for (int i = 0; i < RoleIOPictures::namedResourceListSize; ++i)
        if (juce::String(RoleIOPictures::originalFilenames[i]) == kFiles[picture])
        {
            int bytes = 0;
            const char* data = RoleIOPictures::getNamedResource(RoleIOPictures::namedResourceList[i], bytes);
            size = data != nullptr ? (size_t) bytes : 0;
            return data;
        }
    return nullptr;
}

/** The pictures decoded so far, each once; they go with the toolkit's other shared objects at its shutdown. */
struct DecodedPictures : juce::DeletedAtShutdown
{
    // Clearing the pointer lets Decoded build a new store if it is called after a toolkit
    // shutdown, instead of using a deleted one.
    ~DecodedPictures() override { s_pInstance = nullptr; }

    std::array<juce::Image, DevicePictureImages::PictureCount> images;
    // Separate from the images, because an invalid image alone cannot tell "not tried yet" from
    // "did not decode".
    std::array<bool, DevicePictureImages::PictureCount> decoded {};
    static DecodedPictures* s_pInstance;
};
DecodedPictures* DecodedPictures::s_pInstance = nullptr;

DecodedPictures& Decoded()
{
    if (DecodedPictures::s_pInstance == nullptr)
        DecodedPictures::s_pInstance = new DecodedPictures();
    return *DecodedPictures::s_pInstance;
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
    size_t size = 0;
    // Decoded afresh each time and kept out of the store, so replaced data cannot outlast its
    // override.
    if (const auto& data = Override())
        return juce::ImageFileFormat::loadFrom(data->getData(), data->getSize());

    auto& store = Decoded();
    if (! store.decoded[(size_t) picture])
    {
        // Marked before decoding, so data that fails is not tried again at every paint.
        store.decoded[(size_t) picture] = true;
        if (const void* data = PictureData(picture, size))
            store.images[(size_t) picture] = juce::ImageFileFormat::loadFrom(data, size);
    }
    return store.images[(size_t) picture];
}

juce::Rectangle<int> DevicePictureImages::GetBounds(int picture)
{
    if (picture < 0 || picture >= PictureCount)
        return {};
    size_t size = 0;
    const void* data = PictureData(picture, size);
    return SafeImageLoader::ReadPngBounds(data, size);
}

DevicePictureImages::ScopedDataOverride::ScopedDataOverride(juce::MemoryBlock data)
{
    Override() = std::make_unique<juce::MemoryBlock>(std::move(data));
}

DevicePictureImages::ScopedDataOverride::~ScopedDataOverride()
{
    Override().reset();
}
