#pragma once

#include "widgets/markup/HTMLEDITORTag.h"
#include "widgets/markup/HTMLEditor_Style.h"

#include <juce_gui_basics/juce_gui_basics.h>

class HTMLEditor_Document;
class HTMLEditor_DOMItem;

/** A place in a shown HTMLEditor document: one character (or, without character boxes, one whole atom). */
struct HTMLEditor_Position
{
    int characterIndex = -1;            ///< source position of the character; -1 for none
    juce::Rectangle<float> box;         ///< the character's box in the viewer's coordinates
    HTMLEditor_DOMItem* item = nullptr; ///< the item holding it, not owned
    int indexInItem = -1;               ///< index into the item's charPositions; -1 for none
};

/**
    One node of an HTMLEditor document: the root, an element, a word (text) or a run of white space.
    Built by HTMLEditor_Document::CreateDOM; the layout fills the display fields. Message thread only.
*/
class HTMLEditor_DOMItem
{
public:
    HTMLEditor_DOMItem(HTMLEditor_Document* document, HTMLEDITORTag tag, int start,
                       const juce::StringPairArray& attributes, const HTMLEditor_Style& style);

    /** Deletes the subtree one item at a time, so that no depth of tree can exhaust the stack. */
    ~HTMLEditor_DOMItem();

    /** This item if it is an atom (BR, text, space), else the first atom of its subtree; null if none. */
    HTMLEditor_DOMItem* GetFirstNotContainer();
    /** This item if it is an atom (BR, text, space), else the last atom of its subtree; null if none. */
    HTMLEditor_DOMItem* GetLastNotContainer();

    /** Zeroes paintBounds of this item and its whole subtree. */
    void cleanupPaintBounds();

    /** The subtree as indented lines, one per item: tag and source text, and with details also the font and
        colours. A debugging aid. */
    juce::String Dump(const juce::String& prefix, bool details) const;

    /** Link hover: sets the pointing-hand cursor on the viewer when a link lies under the position (content
        coordinates as the layout painted them); true on a hit. */
    bool mouseMove(juce::Point<float> position, juce::Component& viewer);
    /** Link click: opens the target of the link under the position (if the link rules allow it); true on a hit. */
    bool mouseDown(juce::Point<float> position);
    /** The link element ("A") whose words lie under the position, depth first; null if none. */
    HTMLEditor_DOMItem* FindLinkAt(juce::Point<float> position);

    /** The character or atom under (x, y) in this subtree; false when the point lies outside it. */
    bool GetPositionAt(int x, int y, HTMLEditor_Position& position);

    /** The source characters from start to end, as written. */
    juce::String GetSourceText() const;

    bool IsAtom() const { return tag == HTMLEDITORTag_BR || tag == HTMLEDITORTag_Text || tag == HTMLEDITORTag_Space; }

    HTMLEditor_Document* document;
    HTMLEDITORTag tag;
    int start;
    int end;
    juce::StringPairArray attributes { true }; // keys ignore case
    HTMLEditor_DOMItem* parent = nullptr;
    juce::OwnedArray<HTMLEditor_DOMItem> children;
    HTMLEditor_Style style;
    juce::Array<int> charPositions;
    juce::Array<juce::Rectangle<float>> charBoxes;
    juce::String displayText;
    juce::Rectangle<float> paintBounds;

private:
    bool _ContentContains(juce::Point<float> position) const;

    JUCE_DECLARE_NON_COPYABLE(HTMLEditor_DOMItem)
};
