#pragma once

#include "widgets/markup/HTMLEditor_DOMItem.h"

#include <memory>

class HTMLEditor;

/**
    The source text of an HTMLEditor and the DOM built from it by a forgiving parser: every input gives a DOM,
    unknown tags show as text, a closing tag closes the innermost open element whatever its name. Elements
    opened deeper than s_MaxDepth are left out (their content joins the deepest element, their closing tags
    close them), so the DOM and every walk over it stay shallow.
    Positions are character (code point) indices into the trimmed source. Message thread only.
*/
class HTMLEditor_Document
{
public:
    HTMLEditor_Document() = default;
    virtual ~HTMLEditor_Document() = default;

    /** The deepest an element with content may stand below the root; pages never come near it. */
    static constexpr int s_MaxDepth = 256;

    /** Takes the text (trimmed) as the new source and drops the DOM; does not parse. */
    void Set(const juce::String& text);

    /** Builds a new DOM from the source; the style becomes the root's and so the default of the document. */
    void CreateDOM(const HTMLEditor_Style& style);

    /** The source character at a position, or 0 outside the source. */
    juce::juce_wchar CharAt(int position) const
    {
        return juce::isPositiveAndBelow(position, length) ? m_Characters.getUnchecked(position) : 0;
    }

    /** The source characters from first to last (both included, clipped to the source). */
    juce::String Substring(int first, int last) const;

    HTMLEditor* owner = nullptr;
    juce::String sourceText;
    int length = 0;
    std::unique_ptr<HTMLEditor_DOMItem> root;

private:
    class Parser;

    juce::Array<juce::juce_wchar> m_Characters; // sourceText by code point, for indexing by position

    JUCE_DECLARE_NON_COPYABLE(HTMLEditor_Document)
};
