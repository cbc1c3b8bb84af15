/*
 * Gives the document tree its walks: finding atoms, finding the link or character under a point,
 * and dumping the tree for debugging. Hit testing relies on paintBounds, which is cleared before
 * each paint, so an item with an empty box counts as not shown. Character boxes are stored
 * relative to their word's box and are moved by its position before use. Apart from the destructor
 * the walks recurse, which the depth limit in CreateDOM keeps bounded.
 */
#include "widgets/markup/HTMLEditor_DOMItem.h"

#include "widgets/markup/HTMLEditor_Document.h"
#include "widgets/markup/HTMLEditor_LinkOpener.h"

#include <memory>
#include <vector>

HTMLEditor_DOMItem::HTMLEditor_DOMItem(HTMLEditor_Document* doc, HTMLEDITORTag itemTag, int startPosition,
                                       const juce::StringPairArray& itemAttributes, const HTMLEditor_Style& itemStyle)
    : document(doc), tag(itemTag), start(startPosition), end(startPosition), style(itemStyle)
{
    // The end is inclusive and starts out equal to the start, so a new text item already covers
    // its first character.
    attributes.addArray(itemAttributes);
}

HTMLEditor_DOMItem::~HTMLEditor_DOMItem()
{
    // Each item taken off the list has already given up its children, so deleting it recurses no further.
    std::vector<std::unique_ptr<HTMLEditor_DOMItem>> pending;

    auto takeChildren = [&pending](juce::OwnedArray<HTMLEditor_DOMItem>& from) {
        // Taking from the back spares the array from shifting its elements. As the list is also
        // emptied from the back, the first child is the first to go.
        for (int i = from.size(); --i >= 0;)
            pending.emplace_back(from.removeAndReturn(i));
    };

    takeChildren(children);

    while (! pending.empty())
    {
        auto item = std::move(pending.back());
        pending.pop_back();
        takeChildren(item->children);
    }
}

HTMLEditor_DOMItem* HTMLEditor_DOMItem::GetFirstNotContainer()
{
    if (IsAtom())
        return this;

    // A container may hold no atom at all, so the search goes on to the next child: in
    // "<b></b>word" the empty element gives null and the word is found.
    for (auto* child : children)
        if (auto* found = child->GetFirstNotContainer())
            return found;

    return nullptr;
}

HTMLEditor_DOMItem* HTMLEditor_DOMItem::GetLastNotContainer()
{
    if (IsAtom())
        return this;

    for (int i = children.size(); --i >= 0;)
        if (auto* found = children.getUnchecked(i)->GetLastNotContainer())
            return found;

    return nullptr;
}

void HTMLEditor_DOMItem::cleanupPaintBounds()
{
    // An empty box is how the hit tests recognise an item that was not painted.
    paintBounds = {};

    for (auto* child : children)
        child->cleanupPaintBounds();
}

juce::String HTMLEditor_DOMItem::GetSourceText() const
{
    // For an element the range covers only its opening tag: in "<b>hi</b>" the element gives "<b>"
    // and the word gives "hi".
    return document != nullptr ? document->Substring(start, end) : juce::String();
}

juce::String HTMLEditor_DOMItem::Dump(const juce::String& prefix, bool details) const
{
    juce::String line = prefix + g_arTags[tag].text;

    // The root starts at -1 and has no source text to print.
    if (start >= 0)
        line << " \"" << GetSourceText() << "\"";

    for (int i = 0; i < attributes.size(); ++i)
        line << " " << attributes.getAllKeys()[i] << "=" << attributes.getAllValues()[i].quoted();

    if (details)
        line << " font=" << style.font.getTypefaceName() << "/" << juce::String(style.font.getHeight(), 2) << "/"
             << style.font.getTypefaceStyle() << (style.font.isUnderlined() ? "+underlined" : "")
             << " text=" << style.textColour.toDisplayString(true)
             << " bkg=" << style.backgroundColour.toDisplayString(true) << " just=" << style.justification.getFlags();

    line << "\n";

    for (auto* child : children)
        line << child->Dump(prefix + "    ", details);

    return line;
}

bool HTMLEditor_DOMItem::_ContentContains(juce::Point<float> position) const
{
    if (! paintBounds.isEmpty() && paintBounds.contains(position))
        return true;

    // The link's own box is not enough, since its words may sit several levels down, as in a link
    // around bold text.
    for (auto* child : children)
        if (child->_ContentContains(position))
            return true;

    return false;
}

HTMLEditor_DOMItem* HTMLEditor_DOMItem::FindLinkAt(juce::Point<float> position)
{
    // An inline link has no box of its own: it is hit where one of its words, spaces or images was painted.
    if (tag == HTMLEDITORTag_A && _ContentContains(position))
        return this;

    for (auto* child : children)
        if (auto* link = child->FindLinkAt(position))
            return link;

    return nullptr;
}

bool HTMLEditor_DOMItem::mouseMove(juce::Point<float> position, juce::Component& viewer)
{
    // Nothing is reset on a miss; the viewer restores the normal cursor before it calls.
    if (FindLinkAt(position) == nullptr)
        return false;

    viewer.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    return true;
}

bool HTMLEditor_DOMItem::mouseDown(juce::Point<float> position)
{
    auto* link = FindLinkAt(position);

    if (link == nullptr)
        return false;

    // A hit counts as handled whatever the opener does with the target.
    HTMLEditor_LinkOpener::Open(link->attributes.getValue("href", {}));
    return true;
}

bool HTMLEditor_DOMItem::GetPositionAt(int x, int y, HTMLEditor_Position& position)
{
    const juce::Point<float> point((float) x, (float) y);

    if (! children.isEmpty())
    {
        // Inline elements have no box of their own; their words answer for them.
        if (! paintBounds.isEmpty() && ! paintBounds.contains(point))
            return false;

        // A painted box that misses the point has already ruled out the whole subtree, so the
        // children are asked only when the box holds the point or is empty.
        for (auto* child : children)
            if (child->GetPositionAt(x, y, position))
                return true;

        return false;
    }

    if (paintBounds.isEmpty() || ! paintBounds.contains(point))
        return false;

    if (tag == HTMLEDITORTag_Text && ! charBoxes.isEmpty())
    {
        for (int i = 0; i < charBoxes.size(); ++i)
        {
            // For a word painted at x 100 whose second character box runs from 8 to 15, a point at
            // x 110 falls in 108 to 115 and gives index 1.
            const auto box = charBoxes.getReference(i) + paintBounds.getPosition();

            if (box.contains(point))
            {
                position = { charPositions[i], box, this, i };
                return true;
            }
        }
    }

    // Spaces, images and points between character boxes answer with the whole item and index 0.
    position = { start, paintBounds, this, 0 };
    return true;
}
