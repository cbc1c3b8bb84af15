#include "tool/pages/look/MyLookAndFeel.h"

#include "tool/pages/look/ToolImageIds.h"

#include "ToolResources.h"

namespace
{
/** PNG pictures that show the same picture as another id: they share its pixels. */
struct SamePicture
{
    int id;
    int sameAs;
};
const SamePicture kSamePictures[] = { { 12299, 12292 }, { 12300, 12293 }, { 12301, 12294 } };

// Embedded beside the numbered pictures; it has no id of its own.
const char* const kGenericDevicePicture = "generic_device.png";
} // namespace

MyLookAndFeel::MyLookAndFeel() : KLookAndFeel(&m_MyLayoutManager)
{
    _RegisterToolPictures();
}

// The layout manager (its fonts and animator) goes first, as a member; the base follows.
MyLookAndFeel::~MyLookAndFeel() = default;

MyLayoutManager* MyLookAndFeel::GetDefaultLayout()
{
    auto* lookAndFeel = dynamic_cast<MyLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel());
    return lookAndFeel != nullptr ? &lookAndFeel->m_MyLayoutManager : nullptr;
}

juce::Image MyLookAndFeel::GetGenericDevicePicture()
{
    for (int i = 0; i < ToolResources::namedResourceListSize; ++i)
    {
        const char* resourceName = ToolResources::namedResourceList[i];
        if (juce::String(ToolResources::getNamedResourceOriginalFilename(resourceName)) != kGenericDevicePicture)
            continue;
        int size = 0;
        const char* data = ToolResources::getNamedResource(resourceName, size);
        return juce::ImageCache::getFromMemory(data, size);
    }
    return {};
}

void MyLookAndFeel::_RegisterToolPictures()
{
    // Each resource file's name starts with its image id ("4103_disk.svg").
    auto& images = GetImageResources();
    for (int i = 0; i < ToolResources::namedResourceListSize; ++i)
    {
        const char* resourceName = ToolResources::namedResourceList[i];
        const juce::String fileName = ToolResources::getNamedResourceOriginalFilename(resourceName);
        const int id = fileName.upToFirstOccurrenceOf("_", false, false).getIntValue();
        int size = 0;
        const char* data = ToolResources::getNamedResource(resourceName, size);
        if (id <= 0 || data == nullptr)
            continue;

        if (fileName.endsWithIgnoreCase(".svg"))
            images.m_SVGCache.SetSVGDoc(id, data, (size_t) size);
        else if (fileName.endsWithIgnoreCase(".png"))
            images.SetEmbeddedPng(id, data, (size_t) size);
    }

    for (const SamePicture& same : kSamePictures)
        images.SetPngSameAs(same.id, same.sameAs);
}
