#pragma once

#include "widgets/markup/ETV_Style.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ETV_ResourceCache;
class ETV_Renderer;

/**
    One node of a note-markup tree: an element (upper-cased name, attributes under upper-cased keys) or a run
    of text as written. Holds its resolved style and the state of the last layout: the bounds it was laid out
    in, where it started and ended, and the box it occupies. Message thread only.
*/
class ETV_Tag
{
public:
    /** An element from the tokens of its start tag; an IMG starts loading its "SRC" at once. */
    ETV_Tag(const juce::StringArray& tokens, int id, ETV_ResourceCache* cache);

    /** A run of text, kept as written. */
    static std::unique_ptr<ETV_Tag> CreateText(const juce::String& text, int id, ETV_ResourceCache* cache);

    /** Appends the child (ownership passes) and makes this its parent. */
    void AddChild(ETV_Tag* child);

    /** The "HREF" of this node or of the nearest ancestor that has one; empty if none does. */
    juce::String GetHRef() const;

    /** True when this node or an ancestor is an "A" element. */
    bool IsInLink() const;

    /** Resolves the style of this node and of its subtree. */
    void PrepareDOM();

    /** Lays this node and its subtree out between left and right, starting at (x, y), adding the shown lines
        and bullets to the renderer. */
    void CalcLayout(int left, int right, int x, int y, ETV_Renderer* renderer);

    /** Paints backgrounds, rules and images of the subtree, shifted by (dx, dy). */
    void Render(juce::Graphics& g, int dx, int dy);

    bool IsText() const { return m_Name.isEmpty(); }

    ETV_ResourceCache* m_pCache;
    juce::String m_Name;
    juce::String m_Text;
    int m_ID;
    juce::PropertySet m_Attributes;
    juce::OwnedArray<ETV_Tag> m_Children;
    ETV_Tag* m_pParent = nullptr;
    ETV_Style m_Style;

    // State of the last layout.
    int m_Left = 0;
    int m_Right = 0;
    int m_StartX = 0;
    int m_StartY = 0;
    int m_EndX = 0;
    int m_EndY = 0;
    ETV_Renderer* m_pRenderer = nullptr;
    juce::Image m_Image;
    juce::Rectangle<int> m_Box;

private:
    ETV_Tag(int id, ETV_ResourceCache* cache);

    void _LayoutText();
    void _LayoutList();
    void _LayoutChildren();
    void _LineBreakBefore();

    JUCE_DECLARE_NON_COPYABLE(ETV_Tag)
};
