#pragma once

#include "widgets/look/KDrawable.h"
#include "widgets/look/SVGDrawableCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

/** The program's pictures by integer image id: SVG documents (parsed once, when first asked for) and PNG images
    (the program's own decoded when first asked for). Components never share a picture: they ask GetDrawable for
    their own copy and recolour it. The constructor registers the toolkit's own pictures unless asked for an empty
    store. Filled at start-up and only read afterwards; message thread only. */
class ImageResources
{
public:
    /** The toolkit's own image ids. */
    enum ToolkitImageIds
    {
        IMG_Cancel = 2,
        IMG_CheckOff = 3,
        IMG_CheckOn = 4,
        IMG_CheckPartial = 5,
        IMG_ChevronClosed = 6,
        IMG_ChevronOpen = 7,
        IMG_Error = 8,
        IMG_Help = 9,
        IMG_Info = 10,
        IMG_Copy = 11,
        IMG_ReadOnly = 12,
        IMG_PlusOutline = 13,
        IMG_Plus = 14,
        IMG_LogoMark = 15,
        IMG_Warning = 16,
        IMG_Dot = 2049,
        IMG_MouseCursor = 8193,
    };

    /** What a new store holds. */
    enum class Content
    {
        ToolkitPictures, ///< the toolkit's own pictures (the look-and-feel's store)
        Empty,           ///< nothing: a store for another set, such as a help file's, that skips their parsing
    };

    explicit ImageResources(Content content = Content::ToolkitPictures);
    ~ImageResources();

    /** Registers a PNG image; it replaces any SVG or older PNG under the id. */
    void SetPng(int id, const juce::Image& image);

    /** Decodes PNG bytes and registers the result (a null image when they do not decode). */
    void SetPng(int id, const void* data, size_t size);

    /** Registers PNG bytes that stay where they are as long as the store (the program's own data), decoded when
        the picture is first asked for; it replaces any SVG or older PNG under the id. */
    void SetEmbeddedPng(int id, const void* data, size_t size);

    /** Registers the picture of another id under this one too, sharing its pixels once either is asked for. */
    void SetPngSameAs(int id, int sameAsId);

    /** The registered image (shared pixels), or a null image. */
    juce::Image GetPng(int id) const;

    /** Empties the store in place: every image, the pictures made from them and the SVG documents, the
        toolkit's own included (a store that holds another set, such as the help file's). */
    void Clear();

    /** A new picture component for the id: null for ids of 0 or less, an empty one for unknown ids. */
    std::unique_ptr<KDrawable> GetDrawable(int id) const;

    SVGDrawableCache m_SVGCache;

private:
    /** PNG bytes, or another id's picture, not decoded yet. */
    struct PendingPng
    {
        const void* data = nullptr;
        size_t size = 0;
        int sameAsId = 0;
    };

    void _RegisterToolkitPictures();
    void _RemovePicture(int id);
    void _AddPng(int id, const juce::Image& image);
    /** Decodes the id's pending picture, if it has one, and registers it. */
    void _DecodePending(int id) const;

    juce::HashMap<int, juce::Drawable*> m_PngDrawablesById { 101 };
    std::vector<std::unique_ptr<juce::Drawable>> m_PngDrawables;
    juce::HashMap<int, juce::Image> m_PngImages { 101 };
    std::map<int, PendingPng> m_PendingPngs;

    JUCE_DECLARE_NON_COPYABLE(ImageResources)
};
