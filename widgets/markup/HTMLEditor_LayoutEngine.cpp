/*
 * Turns the DOM into a tree of boxes and paints it. RecalcLayout first walks the DOM to make
 * containers and measured atoms, then fills the lines, sizing a container once its content is
 * placed, then shifts centred lines and images, and last adds up absolute bounds. The order
 * matters: each pass reads what the one before it stored in the boxes. Positions are relative to
 * the enclosing container until the last pass, and paint draws from the absolute bounds.
 * currentContainer carries the enclosing box through the first and the last walk.
 */
#include "widgets/markup/HTMLEditor_LayoutEngine.h"

#include "widgets/markup/HTMLEditor.h"
#include "widgets/markup/HTMLEditor_Document.h"
#include "widgets/markup/IHTMLEditor_ResourceCache.h"

#include <cmath>

namespace
{
// Drops the fraction toward zero (7.9 gives 7, -7.9 gives -7), to keep box sizes and line heights
// on whole pixels.
float Truncate(float value)
{
    return std::trunc(value);
}

// Rounds up because Place truncates: a text 12.3 wide gets a box of 13, not one of 12 that is
// narrower than the text.
float LayoutTextWidth(const juce::Font& font, const juce::String& text)
{
    return std::ceil(font.getStringWidthFloat(text));
}

// Starts below the tallest box so far and reserves the minimum height at once; Place raises it for
// taller boxes. After a line of 20-pixel text the extent is 20, so the cursor goes to 20 and the
// extent to 32, then to 40 when text of the same height follows.
void NewLine(HTMLEditor_LayoutEngine::Layout& layout)
{
    layout.cursor = { layout.lineStartX, layout.extent.y };
    layout.extent.y += 12.0f;
}

// Puts the box at the cursor and moves the cursor past it. Callers wrap first, since the width is
// not checked here. A second call for the same box replaces its position and size, but the cursor
// and extent keep the advance of the first.
void Place(HTMLEditor_LayoutEngine::DisplayBlock& block, HTMLEditor_LayoutEngine::Layout& layout, float w, float h)
{
    w = Truncate(w);
    h = Truncate(h);
    block.position = layout.cursor;
    block.size = { w, h };
    layout.cursor.x += w;
    layout.extent = { juce::jmax(layout.extent.x, layout.cursor.x), juce::jmax(layout.extent.y, layout.cursor.y + h) };
}

/** The characters of a word from the source, with the four entities decoded; records each shown character's
    source position. Entities are matched exactly: one written in capitals is shown as written. */
void DecodeText(HTMLEditor_DOMItem& item)
{
    struct Entity
    {
        const char* text;
        juce::juce_wchar shown;
    };
    static const Entity entities[] = { { "&nbsp;", ' ' }, { "&amp;", '&' }, { "&gt;", '>' }, { "&lt;", '<' } };

    const auto& document = *item.document;
    juce::String shown;

    // The end is inclusive. Each pass adds one shown character and one position, so both share an
    // index: a word from 10 to 15 made of a letter, a four-character entity and a letter gets the
    // positions 10, 11 and 15.
    for (int n = item.start; n <= item.end;)
    {
        item.charPositions.add(n);
        int advance = 1;
        juce::juce_wchar character = document.CharAt(n);

        for (auto& entity : entities)
        {
            const int entityLength = (int) strlen(entity.text);

            // The length test keeps an entity that would run past the end of the word from
            // matching characters of the next item.
            if (n + entityLength - 1 <= item.end && document.Substring(n, n + entityLength - 1) == entity.text)
            {
                character = entity.shown;
                advance = entityLength;
                break;
            }
        }

        shown += character;
        // Steps over the whole entity, so a decoded ampersand is not read again as the start of
        // another one.
        n += advance;
    }

    item.displayText = shown;
}
} // namespace

//==============================================================================
HTMLEditor_LayoutEngine::DisplayBlock::DisplayBlock(HTMLEditor_DOMItem* itemToShow, bool atom)
    : item(itemToShow), isAtom(atom)
{
}

void HTMLEditor_LayoutEngine::DisplayBlock::paint(juce::Graphics& g, juce::Range<float> visibleRange)
{
    // A box that only touches the range counts as outside: with 100 to 300 visible, one from 80 to
    // 100 is skipped. Children can be skipped with their container because the line pass made it
    // high enough to hold them. Skipped items keep the paintBounds they had.
    if (! (absoluteBounds.getY() < visibleRange.getEnd() && visibleRange.getStart() < absoluteBounds.getBottom()))
        return;

    item->paintBounds = absoluteBounds.translated(0.0f, -visibleRange.getStart());

    // Breaks and dropped spaces have no width, so they draw nothing, though their paintBounds are
    // recorded.
    if (size.x > 0.0f && size.y > 0.0f)
        _PaintItem(g, item->paintBounds);

    for (auto* child : children)
        child->paint(g, visibleRange);
}

void HTMLEditor_LayoutEngine::DisplayBlock::_PaintItem(juce::Graphics& g, juce::Rectangle<float> box)
{
    const auto& style = item->style;

    if (style.backgroundColour.getAlpha() != 0)
    {
        g.setColour(style.backgroundColour);
        g.fillRect(box);
    }

    switch (item->tag)
    {
        case HTMLEDITORTag_HR:
        {
            // Dims each colour channel of the text colour, 255 becoming 182, and keeps the alpha.
            const float darken = 1.0f / 1.4f;
            const auto& c = style.textColour;
            g.setColour(juce::Colour((juce::uint8)(c.getRed() * darken), (juce::uint8)(c.getGreen() * darken),
                                     (juce::uint8)(c.getBlue() * darken), c.getAlpha()));
            g.fillRect(box.getX(), Truncate(box.getY() + box.getHeight() * 0.5f), box.getWidth(), 1.0f);
            break;
        }

        case HTMLEDITORTag_LI:
        {
            // Despite its name this is the element around the item: an LI outside a list gets no
            // dot, and an OL gets the same dot as a UL.
            const auto* listItem = item->parent;

            if (listItem != nullptr && (listItem->tag == HTMLEDITORTag_UL || listItem->tag == HTMLEDITORTag_OL))
            {
                // The dot is as wide as an "o" and stands one such width clear of the item, inside
                // the indent of the list: for an item at x 40 and an "o" of 10 it covers 20 to 30.
                // Its height is centred on the first font height, not on the whole item.
                const float d = LayoutTextWidth(style.font, "o");
                g.setColour(style.textColour);
                g.fillEllipse(box.getX() - 2.0f * d, box.getY() + Truncate((style.font.getHeight() - d) * 0.5f), d, d);
            }
            break;
        }

        case HTMLEDITORTag_IMG:
        {
            auto* owner = item->document != nullptr ? item->document->owner : nullptr;
            auto* cache = owner != nullptr ? owner->GetResourceCache() : nullptr;

            if (cache != nullptr)
            {
                // The picture is made for this paint only and deleted right after.
                if (auto picture = cache->Get(item->attributes.getValue("src", {})))
                {
                    if (auto* drawable = picture->GetDrawable())
                    {
                        // Restores the resampling quality at the end of the scope, so boxes
                        // painted later are not affected.
                        juce::Graphics::ScopedSaveState state(g);
                        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
                        drawable->drawWithin(g, box, juce::RectanglePlacement::centred, 1.0f);
                    }
                }
            }
            break;
        }

        case HTMLEDITORTag_Text:
            g.setColour(style.textColour);
            g.setFont(style.font);
            g.drawText(item->displayText, box, juce::Justification::centred, false);
            break;

        default: break;
    }
}

//==============================================================================
juce::Point<int> HTMLEditor_LayoutEngine::GetImageSize(HTMLEditor_DOMItem& item)
{
    auto* owner = item.document != nullptr ? item.document->owner : nullptr;
    auto* cache = owner != nullptr ? owner->GetResourceCache() : nullptr;

    if (cache != nullptr)
        if (auto picture = cache->Get(item.attributes.getValue("src", {})))
            return { picture->getWidth(), picture->getHeight() };

    // A size of 0 by 0 makes an atom that takes no room on its line.
    return {};
}

// The boxes point at DOM items without owning them, so lay out again after the DOM changes and do
// not paint old boxes once its items are gone. A null root just drops the boxes.
void HTMLEditor_LayoutEngine::RecalcLayout(HTMLEditor_DOMItem* root, bool, float width, float height,
                                           bool centreVertically)
{
    rootBlock.reset();
    currentContainer = nullptr;

    if (root == nullptr)
        return;

    _FindContainersAndAtoms(root);

    if (rootBlock == nullptr)
        return;

    Layout layout(width);
    _DetermineAtomDistributionAndContainerWidth(rootBlock.get(), layout);
    _DetermineHorizontalPosition(rootBlock.get());

    // Has to come before the absolute bounds, which start from the root's position. A root 300
    // high in a height of 400 moves down by 50; a taller one stays at the top.
    if (centreVertically && rootBlock->size.y < height)
        rootBlock->position.y += (height - rootBlock->size.y) * 0.5f;

    currentContainer = rootBlock.get();
    _DetermineAbsoluteBounds(rootBlock.get());
    currentContainer = nullptr;
}

// The container owns the new atom; the caller fills in the measured size. Needs an open container,
// which a walk starting at an item without a parent has set up.
HTMLEditor_LayoutEngine::DisplayBlock* HTMLEditor_LayoutEngine::_AddBlock(HTMLEditor_DOMItem* item)
{
    auto* block = currentContainer->children.add(new DisplayBlock(item, true));
    block->parent = currentContainer;
    return block;
}

// Walks in document order, which becomes the order of the boxes on their lines. The first
// container met becomes the root, because currentContainer starts as null.
void HTMLEditor_LayoutEngine::_FindContainersAndAtoms(HTMLEditor_DOMItem* item)
{
    if (item->parent == nullptr || g_arTags[item->tag].isBlock)
    {
        DisplayBlock* block;

        if (currentContainer == nullptr)
        {
            rootBlock = std::make_unique<DisplayBlock>(item, false);
            block = rootBlock.get();
        }
        else
        {
            block = currentContainer->children.add(new DisplayBlock(item, false));
            block->parent = currentContainer;
        }

        auto* outer = currentContainer;
        currentContainer = block;

        for (auto* child : item->children)
            _FindContainersAndAtoms(child);

        // Siblings after this block must join the outer container again.
        currentContainer = outer;
        return;
    }

    // DecodeText and the Space case only append positions, so a repeated layout of the same DOM
    // has to start from empty lists.
    item->charPositions.clearQuick();
    item->charBoxes.clearQuick();
    item->displayText.clear();

    const float fontHeight = item->style.font.getHeight();

    switch (item->tag)
    {
        case HTMLEDITORTag_BR:
        {
            auto* block = _AddBlock(item);
            block->height = fontHeight;
            break;
        }

        case HTMLEDITORTag_HR:
        {
            auto* block = _AddBlock(item);
            block->widthIsRelative = true;
            block->width = 1.0f;
            block->height = fontHeight;
            break;
        }

        case HTMLEDITORTag_IMG:
        {
            const auto natural = GetImageSize(*item);
            auto* block = _AddBlock(item);
            block->width = (float) natural.x;
            block->height = (float) natural.y;
            break;
        }

        case HTMLEDITORTag_Text:
        {
            DecodeText(*item);
            auto* block = _AddBlock(item);
            block->width = LayoutTextWidth(item->style.font, item->displayText);
            block->height = fontHeight;
            break;
        }

        case HTMLEDITORTag_Space:
        {
            item->charPositions.add(item->start);
            item->displayText = " ";
            auto* block = _AddBlock(item);
            block->width = LayoutTextWidth(item->style.font, item->displayText);
            block->height = fontHeight;
            break;
        }

        default: break; // inline elements have no box: their atoms land in the enclosing container
    }

    for (auto* child : item->children)
        _FindContainersAndAtoms(child);
}

// The layout passed in belongs to the parent and carries the cursor from sibling to sibling. A
// container lays out its children in a Layout of its own, whose extent becomes its size.
void HTMLEditor_LayoutEngine::_DetermineAtomDistributionAndContainerWidth(DisplayBlock* block, Layout& layout)
{
    auto& item = *block->item;
    // Taken before any NewLine below, so it tells where the previous sibling left the cursor.
    const bool atLineStart = layout.cursor.x == layout.lineStartX;
    float indent = 0.0f;

    switch (item.tag)
    {
        case HTMLEDITORTag_DIV:
            if (! atLineStart)
            {
                NewLine(layout);
                // Gives a DIV without children its position; one with children is placed again
                // below.
                Place(*block, layout, 0.0f, 0.0f);
            }
            break;

        case HTMLEDITORTag_HR:
            // After other content the rule moves to a line of its own, leaving an empty band above it.
            if (! atLineStart)
            {
                NewLine(layout);
                Place(*block, layout, layout.availableWidth, block->height);
            }
            NewLine(layout);
            // The rule uses up the line, so a word after it wraps to the next one.
            Place(*block, layout, layout.availableWidth, block->height);
            break;

        case HTMLEDITORTag_BR:
        {
            NewLine(layout);
            const float h = Truncate(block->height);
            // The cursor stays at the line start, so a space after the break is dropped. The
            // extent grows by the font height, so two breaks in a row leave an empty line of that
            // height.
            block->position = { layout.lineStartX, layout.cursor.y };
            block->size = { 0.0f, h };
            layout.extent = { juce::jmax(layout.extent.x, layout.lineStartX),
                              juce::jmax(layout.extent.y, layout.cursor.y + h) };
            break;
        }

        case HTMLEDITORTag_Text:
            if (layout.cursor.x + block->width > layout.availableWidth)
                NewLine(layout);
            Place(*block, layout, block->width, block->height);
            break;

        case HTMLEDITORTag_IMG:
        {
            if (layout.cursor.x + block->width > layout.availableWidth)
                NewLine(layout);

            const float w = juce::jmin(layout.availableWidth, block->width);
            // A wide image shrinks in proportion: 600 by 400 in a width of 300 becomes 300 by 200.
            // The test avoids a division by zero for an image of unknown size.
            const float h = block->width == 0.0f ? block->height : block->height * w / block->width;
            Place(*block, layout, w, h);
            break;
        }

        case HTMLEDITORTag_Space:
            // A space that would start a line keeps its zero size and leaves the cursor alone, so
            // the first word begins at the left edge.
            block->placed = ! atLineStart;
            if (block->placed)
                Place(*block, layout, block->width, block->height);
            break;

        case HTMLEDITORTag_UL:
        case HTMLEDITORTag_OL:
            if (! atLineStart)
                NewLine(layout);
            indent = LayoutTextWidth(item.style.font, "oooo");
            break;

        default:
            // P, headings and LI start at the cursor, also right after text on the same line; but on a line
            // already full (after a rule) they would start beyond the right edge, so they take the next line.
            if (layout.cursor.x >= layout.availableWidth && ! atLineStart)
                NewLine(layout);
            break;
    }

    // Atoms end here, and so do empty containers, which therefore get no gap below them.
    if (block->children.isEmpty())
        return;

    if (indent > 0.0f)
    {
        layout.lineStartX += indent;
        layout.cursor.x = layout.lineStartX;
    }

    // Children count from 0 in their own container, so moving it later moves them all. An indent
    // narrows their lines: 300 less 40 leaves 260.
    Layout inner(layout.availableWidth - indent);

    for (auto* child : block->children)
        _DetermineAtomDistributionAndContainerWidth(child, inner);

    // Containers are not measured against the available width: they take what their content needs.
    block->frameWidth = layout.availableWidth - layout.cursor.x;
    Place(*block, layout, inner.extent.x, inner.extent.y);

    if (indent > 0.0f)
    {
        layout.lineStartX -= indent;
        layout.cursor.x = layout.lineStartX;
    }

    // The gap goes into the cursor, not the extent, so it adds height only when something is
    // placed after it; the last block leaves none at the bottom of its container.
    if (item.parent == nullptr || g_arTags[item.tag].isBlock)
        layout.cursor = { layout.lineStartX, layout.extent.y + layout.blockGap };
}

// Changes only x positions and widths, so the line breaks already made stand.
void HTMLEditor_LayoutEngine::_DetermineHorizontalPosition(DisplayBlock* block)
{
    // A centred block is centred in its whole room, not in the width its content needs; it then spans that
    // room (the root keeps its measured size, which is the content's natural size).
    const bool centred = block->item->style.justification.getFlags() == HTMLEditor_Style::JustifyCentre;
    const float containerWidth = centred ? juce::jmax(block->size.x, Truncate(block->frameWidth)) : block->size.x;
    if (block->parent != nullptr)
        block->size.x = containerWidth;
    auto& children = block->children;

    // Lines: runs of children at the same height as the run's first child.
    for (int first = 0; first < children.size();)
    {
        const float lineY = Truncate(children[first]->position.y);
        int end = first + 1;

        // Heights are truncated when placed and gaps are whole, so the y values of one line
        // compare equal exactly.
        while (end < children.size() && children[end]->position.y == lineY)
            ++end;

        if (centred)
        {
            const auto* firstBlock = children[first];
            const auto* lastBlock = children[end - 1];
            const float lineWidth = Truncate(lastBlock->position.x + lastBlock->size.x - firstBlock->position.x);
            const float shift = Truncate((containerWidth - lineWidth) * 0.5f);

            for (int i = first; i < end; ++i)
                children[i]->position.x += shift;
        }
        else
        {
            // An image is centred in its container; not when it shares its line with something visible, which
            // would draw it over its neighbours, and not a second time in a centred container, whose lines are
            // centred already. A line break belongs to the line it starts, and takes no room on it.
            DisplayBlock* image = nullptr;
            // An image alone on its line gives 1; a word or placed space beside it makes 2 and
            // leaves it where it is.
            int visible = 0;

            for (int i = first; i < end; ++i)
            {
                auto* child = children[i];

                if (child->size.x > 0.0f || ! child->isAtom)
                    ++visible;

                if (child->isAtom && child->item->tag == HTMLEDITORTag_IMG)
                    image = child;
            }

            if (image != nullptr && visible <= 1)
                image->position.x += Truncate((containerWidth - image->size.x) * 0.5f);
        }

        first = end;
    }

    for (auto* child : children)
        if (! child->isAtom)
            _DetermineHorizontalPosition(child);
}

// Works from parent to child: each box adds its position to the finished bounds of
// currentContainer. The root's position is already absolute.
void HTMLEditor_LayoutEngine::_DetermineAbsoluteBounds(DisplayBlock* block)
{
    if (block->parent == nullptr)
        block->absoluteBounds = { block->position.x, block->position.y, block->size.x, block->size.y };
    else
        block->absoluteBounds = { currentContainer->absoluteBounds.getX() + block->position.x,
                                  currentContainer->absoluteBounds.getY() + block->position.y, block->size.x,
                                  block->size.y };

    if (block->isAtom)
        return;

    auto* outer = currentContainer;
    currentContainer = block;

    for (auto* child : block->children)
        _DetermineAbsoluteBounds(child);

    currentContainer = outer;
}
