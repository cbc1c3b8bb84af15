#pragma once

#include "widgets/markup/ETV_Tag.h"

#include <memory>

class ETV_ResourceCache;

/**
    Parses note markup into an ETV_Tag tree under a root "P" element. The first fault (a "<" without ">", an
    empty tag, an end tag that does not name the innermost open element, an element other than "LI" directly in
    a "UL", an attribute without a name, an element nested deeper than s_MaxDepth) ends the parse; the tree
    built up to it remains and the fault is recorded. Message thread only.
*/
class ETV_Parser
{
public:
    struct ContentError
    {
        int start = 0; ///< character position where the fault was found
        int end = 0;   ///< length of the whole text in characters
        juce::String message;
    };

    /** The fault texts. */
    static const char* const ErrorNoParent;
    static const char* const ErrorMissingEnd;
    static const char* const ErrorMissingKeyword;
    static const char* const ErrorEndMismatch;
    static const char* const ErrorMissingAttributeName;
    static const char* const ErrorTooDeep;

    /** The deepest an element with content may stand below the root. The tree, and every walk over it, stays
        this shallow whatever the text; notes never come near it. */
    static constexpr int s_MaxDepth = 256;

    explicit ETV_Parser(ETV_ResourceCache* cache);

    /** Replaces the tree by a new empty root "P" (id 0). */
    void CreateRoot();

    /** Parses the text into the current root. */
    void ParseContent(const juce::String& text);

    ETV_Tag* GetRoot() const { return m_pRoot.get(); }
    const juce::Array<ContentError>& GetErrors() const { return m_Errors; }

    /** Splits at the separator (and, for a blank, at tabs); a section in single or double quotes is not split and
        keeps its quotes. Empty parts are kept only when asked for. */
    static juce::StringArray SplitProtected(const juce::String& text, juce::juce_wchar separator, bool keepEmpty);

private:
    int _ParseTag(const std::u32string& text, int position, ETV_Tag* parent, int& counter, int depth);
    void _AddError(int start, int length, const juce::String& message);

    ETV_ResourceCache* m_pCache;
    std::unique_ptr<ETV_Tag> m_pRoot;
    juce::Array<ContentError> m_Errors;

    JUCE_DECLARE_NON_COPYABLE(ETV_Parser)
};
