/*
 * Maps integer ids to pictures held either as unparsed SVG text or as ready drawables. m_Items
 * owns the entries and m_ItemsById points into them, so both must change together. SetSVGDoc only
 * stores text; Find parses it on the first lookup. A pointer returned by Find is dangling once its
 * id is replaced or removed, or the cache is cleared.
 */
#include "widgets/look/SVGDrawableCache.h"

#include <algorithm>
#include <vector>

SVGDrawableCache::~SVGDrawableCache()
{
    Clear();
}

juce::Colour SVGDrawableCache::FindMainColour(const juce::String& svg)
{
    static const juce::String attributeMark("fill=\"#");
    static const juce::String styleMark("fill:#");

    // The attribute form wins wherever it stands, even when a style colour comes earlier in the
    // text.
    int found = svg.indexOf(attributeMark);
    int markLength = attributeMark.length();
    if (found < 0)
    {
        found = svg.indexOf(styleMark);
        markLength = styleMark.length();
    }
    if (found < 0)
        return juce::Colour(0xFF000000);

    // For example, "FF8000" reads as 0x00FF8000, and adding 0xFF000000 makes it opaque:
    // 0xFFFF8000.
    const juce::uint32 value = (juce::uint32) svg.substring(found + markLength, found + markLength + 6).getHexValue32();
    return juce::Colour(value < 0x1000000u ? value + 0xFF000000u : value);
}

void SVGDrawableCache::SetSVGDoc(int id, const juce::String& svg)
{
    Remove(id);

    auto item = std::make_unique<Item>();
    item->id = id;
    item->source = svg;
    // Parsed when first looked up: most pictures are not drawn at start, many never.
    _Add(std::move(item));
}

void SVGDrawableCache::_Parse(Item& item)
{
    // Set before the outcome is known, so text that fails to parse keeps a null drawable and is
    // not tried again.
    item.parsed = true;
    juce::XmlDocument document(item.source);
    if (std::unique_ptr<juce::XmlElement> outer = document.getDocumentElement(false))
    {
        if (outer->getTagName().equalsIgnoreCase("svg"))
        {
            item.drawable = juce::Drawable::createFromSVG(*outer);
            item.colour = FindMainColour(item.source);
        }
    }
}

void SVGDrawableCache::SetSVGDoc(int id, const void* data, size_t size)
{
    juce::String text;
    if (data != nullptr)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        const size_t length = (size_t) (std::find(bytes, bytes + size, (unsigned char) 0) - bytes);
        // Each byte is one character: 0x80 to 0xFF become U+0080 to U+00FF.
        std::vector<juce::juce_wchar> characters(bytes, bytes + length);
        // The string constructor reads up to a terminating zero, which the copied range does not
        // include.
        characters.push_back(0);
        text = juce::String(juce::CharPointer_UTF32(characters.data()));
    }
    SetSVGDoc(id, text);
}

void SVGDrawableCache::SetDrawable(int id, std::unique_ptr<juce::Drawable> drawable, juce::Colour colour)
{
    Remove(id);
    auto item = std::make_unique<Item>();
    item->id = id;
    item->drawable = std::move(drawable);
    item->colour = colour;
    item->parsed = true;
    _Add(std::move(item));
}

void SVGDrawableCache::_Add(std::unique_ptr<Item> item)
{
    // The map takes the raw address before ownership moves. Growth of the vector moves only the
    // unique_ptrs, so the addresses in the map stay valid.
    m_ItemsById.set(item->id, item.get());
    m_Items.push_back(std::move(item));
}

void SVGDrawableCache::Remove(int id)
{
    if (! m_ItemsById.contains(id))
        return;
    Item* item = m_ItemsById[id];
    // Erasing from m_Items destroys the item, so its map entry must go too.
    m_ItemsById.remove(id);
    m_Items.erase(std::remove_if(m_Items.begin(), m_Items.end(),
                                 [item](const std::unique_ptr<Item>& candidate) { return candidate.get() == item; }),
                  m_Items.end());
}

void SVGDrawableCache::Clear()
{
    m_ItemsById.clear();
    m_Items.clear();
}

const SVGDrawableCache::Item* SVGDrawableCache::Find(int id) const
{
    // An unknown id has to leave here, because the item is dereferenced below.
    if (! m_ItemsById.contains(id))
        return nullptr;
    Item* item = m_ItemsById[id];
    if (! item->parsed)
        _Parse(*item); // the cache's own item, filled in behind its const face
    return item;
}
