#pragma once

#include "widgets/markup/HTMLEditor_DOMItem.h"

#include <memory>

/**
    Lays out the DOM of an HTMLEditor document: block elements become containers that shrink to their content
    (a centred one spans its whole room, so that its lines are centred in the page), everything else becomes atoms (words, spaces, breaks, rules, images) placed left to right in lines of at
    least 12 pixels, and a 12-pixel gap follows every block. Also paints the result. Message thread only.
*/
class HTMLEditor_LayoutEngine
{
public:
    /** One box: a container (block element or root) or an atom. */
    class DisplayBlock
    {
    public:
        DisplayBlock(HTMLEditor_DOMItem* item, bool isAtom);

        /** Paints this box and its subtree when they meet the visible vertical range of the content, and records
            each painted item's paintBounds (y relative to the range's start). */
        void paint(juce::Graphics& g, juce::Range<float> visibleRange);

        DisplayBlock* parent = nullptr;
        juce::OwnedArray<DisplayBlock> children;
        HTMLEditor_DOMItem* item;
        bool isAtom;
        bool placed = true;
        bool widthIsRelative = false;
        float width = 0.0f;
        bool heightIsRelative = false;
        float height = 0.0f;
        juce::Point<float> position;
        juce::Point<float> size;
        /** A container's room: from its x to the right edge of the width it was laid out in. */
        float frameWidth = 0.0f;
        juce::Rectangle<float> absoluteBounds;

    private:
        void _PaintItem(juce::Graphics& g, juce::Rectangle<float> box);

        JUCE_DECLARE_NON_COPYABLE(DisplayBlock)
    };

    /** The running state of one container's line layout. */
    struct Layout
    {
        explicit Layout(float width) : availableWidth(width) {}

        float availableWidth;
        juce::Point<float> extent { 0.0f, 12.0f }; // even an empty first line is 12 pixels high
        float lineStartX = 0.0f;
        float blockGap = 12.0f;
        juce::Point<float> cursor;
    };

    HTMLEditor_LayoutEngine() = default;

    /** Builds the boxes for the DOM under root and lays them out in the width; with centreVertically a root
        shorter than height moves down to the middle. The caret mode has no effect on the layout. */
    void RecalcLayout(HTMLEditor_DOMItem* root, bool caretMode, float width, float height, bool centreVertically);

    /** The natural size of the image an IMG item names, from the viewer's resource cache; empty when unknown. */
    static juce::Point<int> GetImageSize(HTMLEditor_DOMItem& item);

    std::unique_ptr<DisplayBlock> rootBlock;
    DisplayBlock* currentContainer = nullptr;

private:
    void _FindContainersAndAtoms(HTMLEditor_DOMItem* item);
    DisplayBlock* _AddBlock(HTMLEditor_DOMItem* item);
    void _DetermineAtomDistributionAndContainerWidth(DisplayBlock* block, Layout& layout);
    void _DetermineHorizontalPosition(DisplayBlock* block);
    void _DetermineAbsoluteBounds(DisplayBlock* block);

    JUCE_DECLARE_NON_COPYABLE(HTMLEditor_LayoutEngine)
};
