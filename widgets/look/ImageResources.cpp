/*
 * Keeps pictures under integer ids: SVGs in a cache, decoded PNGs as a drawable plus an image, and
 * PNGs still to be decoded in a pending map. The PNG setters first remove whatever the id held, so
 * an older picture cannot resurface. GetPng and GetDrawable first move a pending entry into the
 * decoded maps, and GetDrawable then prefers a PNG to an SVG.
 */
#include "widgets/look/ImageResources.h"

#include "widgets/look/SafeImageLoader.h"
#include "WidgetsResources.h"

#include <algorithm>

namespace
{
struct EmbeddedSvg
{
    int id;
    const char* data;
    int size;
};

// Each row carries its own id, so the order is free. The dot and the mouse cursor are not listed
// because _RegisterToolkitPictures adds them separately.
const EmbeddedSvg kToolkitSvgs[] = {
    { ImageResources::IMG_Cancel, WidgetsResources::_002_cancel_svg, WidgetsResources::_002_cancel_svgSize },
    { ImageResources::IMG_CheckOff, WidgetsResources::_003_check_off_svg, WidgetsResources::_003_check_off_svgSize },
    { ImageResources::IMG_CheckOn, WidgetsResources::_004_check_on_svg, WidgetsResources::_004_check_on_svgSize },
    { ImageResources::IMG_CheckPartial, WidgetsResources::_005_check_partial_svg,
      WidgetsResources::_005_check_partial_svgSize },
    { ImageResources::IMG_ChevronClosed, WidgetsResources::_006_chevron_closed_svg,
      WidgetsResources::_006_chevron_closed_svgSize },
    { ImageResources::IMG_ChevronOpen, WidgetsResources::_007_chevron_open_svg,
      WidgetsResources::_007_chevron_open_svgSize },
    { ImageResources::IMG_Error, WidgetsResources::_008_error_svg, WidgetsResources::_008_error_svgSize },
    { ImageResources::IMG_Help, WidgetsResources::_009_help_svg, WidgetsResources::_009_help_svgSize },
    { ImageResources::IMG_Info, WidgetsResources::_010_info_svg, WidgetsResources::_010_info_svgSize },
    { ImageResources::IMG_Copy, WidgetsResources::_011_copy_svg, WidgetsResources::_011_copy_svgSize },
    { ImageResources::IMG_ReadOnly, WidgetsResources::_012_read_only_svg, WidgetsResources::_012_read_only_svgSize },
    { ImageResources::IMG_PlusOutline, WidgetsResources::_013_plus_outline_svg,
      WidgetsResources::_013_plus_outline_svgSize },
    { ImageResources::IMG_Plus, WidgetsResources::_014_plus_svg, WidgetsResources::_014_plus_svgSize },
    { ImageResources::IMG_LogoMark, WidgetsResources::_015_logo_mark_svg, WidgetsResources::_015_logo_mark_svgSize },
    { ImageResources::IMG_Warning, WidgetsResources::_016_warning_svg, WidgetsResources::_016_warning_svgSize },
};
} // namespace

ImageResources::ImageResources(Content content)
{
    if (content == Content::ToolkitPictures)
        _RegisterToolkitPictures();
}

ImageResources::~ImageResources()
{
    Clear();
}

void ImageResources::Clear()
{
    // This map holds bare pointers into m_PngDrawables, so it is emptied before their owner.
    m_PngDrawablesById.clear();
    m_PngDrawables.clear();
    m_PngImages.clear();
    m_PendingPngs.clear();
    m_SVGCache.Clear();
}

void ImageResources::_RegisterToolkitPictures()
{
    for (const EmbeddedSvg& svg : kToolkitSvgs)
        m_SVGCache.SetSVGDoc(svg.id, svg.data, (size_t) svg.size);

    // The dot is built in code rather than parsed.
    auto dot = std::make_unique<juce::DrawablePath>();
    juce::Path ellipse;
    ellipse.addEllipse(0.0f, 0.0f, 8.0f, 8.0f);
    dot->setPath(ellipse);
    dot->setStrokeType(juce::PathStrokeType(1.0f));
    // Black is given as the dot's main colour, the one a first replaceColour on a copy looks for.
    m_SVGCache.SetDrawable(IMG_Dot, std::move(dot), juce::Colour(0xFF000000));

    SetEmbeddedPng(IMG_MouseCursor, WidgetsResources::_8193_mouse_png, (size_t) WidgetsResources::_8193_mouse_pngSize);
}

void ImageResources::_RemovePicture(int id)
{
    // A pending entry left behind would be decoded at the next request and take the place of the
    // newer picture.
    m_PendingPngs.erase(id);
    if (m_PngDrawablesById.contains(id))
    {
        // Read before the map entry goes, as the pointer is the only way to find the owning
        // element in the vector.
        juce::Drawable* old = m_PngDrawablesById[id];
        m_PngDrawablesById.remove(id);
        m_PngDrawables.erase(std::remove_if(m_PngDrawables.begin(), m_PngDrawables.end(),
                                            [old](const std::unique_ptr<juce::Drawable>& d) { return d.get() == old; }),
                             m_PngDrawables.end());
    }
    m_SVGCache.Remove(id);
    m_PngImages.remove(id);
}

void ImageResources::SetPng(int id, const juce::Image& image)
{
    _RemovePicture(id);
    _AddPng(id, image);
}

// Expects an id without a decoded picture: an older drawable would stay in the vector, out of
// reach by id. SetPng removes it beforehand, and pending entries are only made after such a
// removal.
void ImageResources::_AddPng(int id, const juce::Image& image)
{
    auto drawable = std::make_unique<juce::DrawableImage>(image);
    // Taken before the move empties the local pointer. It stays valid when the vector grows, since
    // only the owning pointers move, not the drawables.
    m_PngDrawablesById.set(id, drawable.get());
    m_PngDrawables.push_back(std::move(drawable));
    m_PngImages.set(id, image);
}

void ImageResources::SetPng(int id, const void* data, size_t size)
{
    SetPng(id, SafeImageLoader::LoadImage(data, size));
}

void ImageResources::SetEmbeddedPng(int id, const void* data, size_t size)
{
    _RemovePicture(id);
    PendingPng pending;
    pending.data = data;
    pending.size = size;
    m_PendingPngs[id] = pending;
}

// The other id is looked up at the first request, so it may be registered later than this one;
// once decoded, this id no longer follows changes to it. An id of 0 cannot be named, as 0 marks an
// entry with bytes of its own.
void ImageResources::SetPngSameAs(int id, int sameAsId)
{
    _RemovePicture(id);
    PendingPng pending;
    pending.sameAsId = sameAsId;
    m_PendingPngs[id] = pending;
}

void ImageResources::_DecodePending(int id) const
{
    const auto found = m_PendingPngs.find(id);
    if (found == m_PendingPngs.end())
        return;
    // Decoding on demand fills the store behind its const face; what it holds stays the same either way.
    auto& self = const_cast<ImageResources&>(*this);
    // A copy, because the erase below destroys the entry that found points to.
    const PendingPng pending = found->second;
    self.m_PendingPngs.erase(id); // first: two ids named as each other's twins must not ask each other for ever
    // If 5 and 7 name each other, asking for 5 asks for 7, which asks for 5 again, finds nothing
    // pending and gets a null image; both ids end up with null images. A twin that is an SVG gives
    // a null image too.
    self._AddPng(id, pending.sameAsId != 0 ? GetPng(pending.sameAsId)
                                           : SafeImageLoader::LoadImage(pending.data, pending.size));
}

juce::Image ImageResources::GetPng(int id) const
{
    _DecodePending(id);
    return m_PngImages.contains(id) ? m_PngImages[id] : juce::Image();
}

std::unique_ptr<KDrawable> ImageResources::GetDrawable(int id) const
{
    if (id <= 0)
        return nullptr;

    _DecodePending(id);
    auto result = std::make_unique<KDrawable>();
    if (m_PngDrawablesById.contains(id))
    {
        // The colour is only a filler: KDrawable recolours a PNG by its pixels, not by its current
        // colour.
        result->_SetSource(*m_PngDrawablesById[id], juce::Colour(0x00000000));
        return result;
    }

    const SVGDrawableCache::Item* item = m_SVGCache.Find(id);
    if (item == nullptr)
    {
        // An unknown id still gives a component; it paints nothing and ignores replaceColour, so
        // callers need a null check only for ids of 0 or less.
        result->m_CurrentColour = juce::Colour(0xFF000000);
        return result;
    }
    // An entry without a drawable keeps its colour but paints nothing.
    if (item->drawable == nullptr)
    {
        result->m_CurrentColour = item->colour;
        return result;
    }
    result->_SetSource(*item->drawable, item->colour);
    return result;
}
