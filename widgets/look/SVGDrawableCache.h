#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The SVG documents of an image store, each parsed once, when it is first looked up, and kept with its main
    colour (the colour that a recolouring replaces). Message thread only. */
class SVGDrawableCache
{
public:
    struct Item
    {
        int id = 0;
        std::unique_ptr<juce::Drawable> drawable; // null when the text is not an SVG document
        juce::Colour colour { 0x00000000 };
        juce::String source;
        bool parsed = false; // the source has been parsed into drawable and colour
    };

    SVGDrawableCache() = default;
    ~SVGDrawableCache();

    /** Registers a document under an id, replacing any earlier one. */
    void SetSVGDoc(int id, const juce::String& svg);

    /** Registers bytes, taken one character each, up to the first zero byte or the size. */
    void SetSVGDoc(int id, const void* data, size_t size);

    /** Enters a ready-made picture with its main colour (pictures built in code rather than parsed). */
    void SetDrawable(int id, std::unique_ptr<juce::Drawable> drawable, juce::Colour colour);

    void Remove(int id);
    void Clear();

    /** The item of the id, its document parsed, or null. */
    const Item* Find(int id) const;

    /** The main colour of a document text: the first `fill="#` or else `fill:#` colour, opaque when it has
        no alpha; black when neither occurs. */
    static juce::Colour FindMainColour(const juce::String& svg);

private:
    void _Add(std::unique_ptr<Item> item);
    static void _Parse(Item& item);

    std::vector<std::unique_ptr<Item>> m_Items;
    juce::HashMap<int, Item*> m_ItemsById { 101 };

    JUCE_DECLARE_NON_COPYABLE(SVGDrawableCache)
};
