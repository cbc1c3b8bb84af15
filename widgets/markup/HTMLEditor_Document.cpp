/*
 * Turns the source text into a tree of elements, words and spaces in a single pass. Set must come
 * first: it stores the characters by index, and every item refers to its source by those inclusive
 * positions. CreateDOM keeps the innermost open element and hangs new items on it, while text
 * inside a tag or inside skipped content is passed over. Each item copies its parent's style, and
 * an element then applies its tag's changes and last its style attribute, so later steps win.
 */
#include "widgets/markup/HTMLEditor_Document.h"

namespace
{
bool IsWhiteSpace(juce::juce_wchar c)
{
    // A tab is an ordinary character here: it joins the words around it.
    return c == ' ' || c == '\n' || c == '\r';
}

/** Splits at the separator; a part in single or double quotes is not split and keeps its quotes. */
juce::StringArray SplitProtected(const juce::String& text, juce::juce_wchar separator)
{
    // There is at least one part, even for empty text, and separators in a row give empty parts.
    // At a space, a href="x y" gives a and href="x y"; a quote that is never closed protects the
    // rest of the text.
    juce::StringArray parts;
    juce::String current;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == quote)
                quote = 0;
            current += c;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
            current += c;
        }
        else if (c == separator)
        {
            parts.add(current);
            current.clear();
        }
        else
        {
            current += c;
        }
    }

    parts.add(current);
    return parts;
}

juce::String TrimQuotes(const juce::String& text)
{
    // All leading and trailing quotes go, whichever kind and however many.
    return text.trimCharactersAtStart("\"'").trimCharactersAtEnd("\"'");
}

/** "#rrggbb" gives an opaque colour, any other count of digits is read as it stands (so "#abc" has alpha 0). */
juce::Colour ParseHexColour(const juce::String& value)
{
    auto digits = value.substring(1);

    if (digits.length() == 6)
        digits = "ff" + digits;

    juce::uint32 argb = 0;

    for (auto p = digits.getCharPointer(); ! p.isEmpty();)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue(p.getAndAdvance());

        // Each digit pushes the earlier ones up by four bits, so beyond eight digits only the last
        // eight count. Characters that are not hex digits are passed over.
        if (digit >= 0)
            argb = (argb << 4) | (juce::uint32) digit;
    }

    return juce::Colour(argb);
}

juce::Font WithOnlyStyle(const juce::Font& font, int styleFlags)
{
    // The flags replace the font's style and do not add to it: bold text inside an underlined
    // element is bold and no longer underlined.
    return font.withStyle(styleFlags);
}

void ApplyTagStyle(HTMLEDITORTag tag, HTMLEditor_Style& style)
{
    if (HTMLEditor_IsHeading(tag))
    {
        const int level = tag - HTMLEDITORTag_H1;
        // A heading drops the inherited font altogether. H3 is level 2 and takes the third heading
        // font; a level without an entry falls back to the default font.
        style.font = level < style.headingFonts.size() ? style.headingFonts.getReference(level) : juce::Font();
        return;
    }

    switch (tag)
    {
        case HTMLEDITORTag_U: style.font = WithOnlyStyle(style.font, juce::Font::underlined); break;
        case HTMLEDITORTag_B: style.font = WithOnlyStyle(style.font, juce::Font::bold); break;
        case HTMLEDITORTag_I: style.font = WithOnlyStyle(style.font, juce::Font::italic); break;
        case HTMLEDITORTag_IMG: style.justification = HTMLEditor_Style::JustifyCentre; break;
        case HTMLEDITORTag_A:
            style.textColour = juce::Colour(0xffadd8e6);
            style.font = WithOnlyStyle(style.font, juce::Font::underlined);
            break;
        default: break;
    }
}

void ApplyStyleAttribute(const juce::String& declarations, HTMLEditor_Style& style)
{
    for (auto& declaration : SplitProtected(declarations, ';'))
    {
        auto pieces = SplitProtected(declaration, ':');

        // This also drops the empty part after a closing semicolon: "text-align:center;" splits
        // into the declaration and an empty text that has only one piece.
        if (pieces.size() != 2)
            continue;

        const auto key = pieces[0].trim();
        const auto value = pieces[1].trim();

        // Plain comparison is enough for keys and values, because ParseAttributes has already
        // lower-cased them.
        if (key == "font-weight")
        {
            // Normal takes away only the bold flag and keeps italic and underline, whereas bold
            // replaces the whole style.
            if (value == "normal")
                style.font.setBold(false);
            else if (value == "bold")
                style.font = WithOnlyStyle(style.font, juce::Font::bold);
        }
        else if (key == "text-align")
        {
            style.justification = value == "center"  ? HTMLEditor_Style::JustifyCentre
                                  : value == "right" ? HTMLEditor_Style::JustifyRight
                                                     : HTMLEditor_Style::JustifyLeft;
        }
        else if (key == "background-color")
        {
            // Colour names are not read; they leave the inherited background as it is.
            if (value.startsWithChar('#'))
                style.backgroundColour = ParseHexColour(value);
        }
    }
}

/** Attribute names and values from the tokens after the tag name; both lower-cased. */
juce::StringPairArray ParseAttributes(const juce::StringArray& tokens)
{
    juce::StringPairArray attributes(true);
    juce::String pending;

    // Token 0 is the tag name. A name and value may come as one token or be spread over several,
    // as in "width = 5", where the name waits in pending until the value arrives.
    for (int i = 1; i < tokens.size(); ++i)
    {
        const auto& token = tokens[i];

        if (token == "=")
            continue;

        const int equals = token.indexOfChar('=');

        if (equals >= 0)
        {
            // The name stays pending after a token with an equals sign, so that in "width= 5" the
            // empty value set here is replaced by the next token.
            pending = token.substring(0, equals).toLowerCase();
            attributes.set(pending, TrimQuotes(token.substring(equals + 1)).toLowerCase());
        }
        else if (pending.isEmpty())
        {
            pending = token.toLowerCase();
        }
        else
        {
            attributes.set(pending, TrimQuotes(token).toLowerCase());
            pending.clear();
        }
    }

    return attributes;
}
} // namespace

void HTMLEditor_Document::Set(const juce::String& text)
{
    // Positions count from the trimmed text, not from the text passed in.
    sourceText = text.trim();
    m_Characters.clearQuick();

    // A JUCE string has to be walked to reach its n-th character; the array lets the parser and
    // Substring reach it directly.
    for (auto p = sourceText.getCharPointer(); ! p.isEmpty();)
        m_Characters.add(p.getAndAdvance());

    length = m_Characters.size();
    // The items' positions index the old characters, so the tree cannot outlive them.
    root.reset();
}

juce::String HTMLEditor_Document::Substring(int first, int last) const
{
    // Both ends are inclusive and clamped. The root's range of -1 to -1 becomes 0 to -1 and gives
    // an empty text.
    first = juce::jmax(0, first);
    last = juce::jmin(length - 1, last);

    if (last < first)
        return {};

    // The array has no terminating zero, so the count has to be passed along.
    return juce::String(juce::CharPointer_UTF32(
                            reinterpret_cast<const juce::CharPointer_UTF32::CharType*>(m_Characters.begin() + first)),
                        (size_t) (last - first + 1));
}

void HTMLEditor_Document::CreateDOM(const HTMLEditor_Style& style)
{
    // Releasing the old tree first means that two trees never exist side by side.
    root.reset();
    root = std::make_unique<HTMLEditor_DOMItem>(this, HTMLEDITORTag_DIV, -1, juce::StringPairArray(true), style);

    HTMLEditor_DOMItem* current = root.get();
    int depth = 0;   // elements open below the root
    int leftOut = 0; // elements opened beyond s_MaxDepth and not closed yet
    int tagStart = -1;
    HTMLEDITORTag skipTag = HTMLEDITORTag_None;
    bool newRun = true;
    bool pendingSpace = false;

    auto append = [&current](std::unique_ptr<HTMLEditor_DOMItem> item) {
        // The lambda holds current by reference, so it follows the element that is open at the
        // time of the call. The children array takes over ownership.
        item->parent = current;
        return current->children.add(item.release());
    };

    auto processTag = [&](int last) {
        auto inner = Substring(tagStart + 1, last - 1).trim();

        enum class Kind
        {
            opening,
            closing,
            selfClosed
        };
        auto kind = Kind::opening;

        if (inner.startsWithChar('/'))
        {
            kind = Kind::closing;
            inner = inner.substring(1).trim();
        }
        else if (inner.endsWithChar('/'))
        {
            kind = Kind::selfClosed;
            inner = inner.dropLastCharacters(1).trim();
        }

        const auto tokens = SplitProtected(inner, ' ');
        const auto tag = HTMLEditor_FindTag(tokens[0]);

        // This overrides a leading slash too, so "</br>" adds a line break and closes nothing.
        if (g_arTags[tag].selfClosing)
            kind = Kind::selfClosed;

        if (kind == Kind::closing)
        {
            // While content is skipped, closing tags of other kinds must not touch the open
            // elements: inside HEAD, "</title>" changes nothing.
            if (skipTag != HTMLEDITORTag_None)
            {
                if (tag == skipTag)
                    skipTag = HTMLEDITORTag_None;
            }
            else if (leftOut > 0)
            {
                // Left-out elements are the innermost ones, so they use up closing tags first.
                // After two of them, the third closing tag is the one that closes an element in
                // the tree.
                --leftOut;
            }
            else if (current != nullptr)
            {
                // Closing tags are not matched by name: they close the innermost open element.
                current = current->parent;
                // A closing tag with only the root open makes current null, and nothing is added
                // from then on; this is why the code below tests it.
                --depth;
            }
            return;
        }

        if (skipTag != HTMLEDITORTag_None)
            return;

        if (g_arTags[tag].skipContent)
        {
            // A self-closed tag has no closing tag to wait for. If "!DOCTYPE" started skipping,
            // the rest of the text would be lost.
            if (kind != Kind::selfClosed)
                skipTag = tag;
            return;
        }

        if (current == nullptr)
            return;

        // This limit bounds the recursive walks over the tree. Self-closed tags are still added,
        // as nothing can nest inside them.
        if (kind != Kind::selfClosed && depth >= s_MaxDepth)
        {
            ++leftOut;
            return;
        }

        // Attributes and style only for an element that is made: a page of many tags pays for no others.
        const auto attributes = ParseAttributes(tokens);

        HTMLEditor_Style itemStyle = current->style;
        // The tag comes before the style attribute, so an H1 with "font-weight:normal" ends up
        // without bold.
        ApplyTagStyle(tag, itemStyle);

        const auto declarations = attributes.getValue("style", {});
        if (declarations.isNotEmpty())
            ApplyStyleAttribute(declarations, itemStyle);

        auto* element = append(std::make_unique<HTMLEditor_DOMItem>(this, tag, tagStart, attributes, itemStyle));
        element->end = last;

        if (kind != Kind::selfClosed)
        {
            // A self-closed element never becomes current, so the text after it is its sibling.
            current = element;
            ++depth;
        }
    };

    for (int i = 0; i < length; ++i)
    {
        const auto c = m_Characters.getUnchecked(i);

        if (c == '<')
        {
            // A second "<" before any ">" starts the tag afresh, and the characters since the
            // first one produce no text.
            tagStart = i;
            continue;
        }

        // A ">" with no "<" before it is plain text: there is no tag for it to end.
        if (c == '>' && tagStart >= 0)
        {
            processTag(i);
            tagStart = -1;
            // In "ab<title>x</title>cd" no element is added in between, so without this flag "cd"
            // would extend "ab" and its range would take in the markup.
            newRun = true;
            continue;
        }

        // Characters inside a tag are not collected here; processTag reads them back by position
        // once the tag ends.
        if (tagStart >= 0 || skipTag != HTMLEDITORTag_None)
            continue;

        if (IsWhiteSpace(c))
        {
            // A run of white space gives one item at its first character, and none at the start of
            // an element. The flag outlives tags, so "a <br> c" has a space item before the break
            // but none after it.
            if (current != nullptr && ! current->children.isEmpty() && ! pendingSpace)
                append(std::make_unique<HTMLEditor_DOMItem>(this, HTMLEDITORTag_Space, i, juce::StringPairArray(true),
                                                            current->style));
            pendingSpace = true;
            continue;
        }

        if (current == nullptr)
            continue;

        auto* last = current->children.getLast();

        // "Hi all" becomes a word from 0 to 1, a space at 2 and a word from 3 to 5. Unknown tags
        // share the text tag, so an item that has children is not taken for a word to extend.
        if (newRun || pendingSpace || last == nullptr || last->tag != HTMLEDITORTag_Text || ! last->children.isEmpty())
        {
            append(std::make_unique<HTMLEditor_DOMItem>(this, HTMLEDITORTag_Text, i, juce::StringPairArray(true),
                                                        current->style));
            newRun = false;
            pendingSpace = false;
        }
        else
        {
            last->end = i;
        }
    }
}
