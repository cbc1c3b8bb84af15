/*
 * Turns markup text into a tree of ETV_Tag nodes by recursive descent. CreateRoot must run before
 * ParseContent, which flattens the text to an array of characters and hands it to _ParseTag. Each
 * call of _ParseTag reads the content of one open element and returns the position after its end
 * tag, where the caller goes on. A fault is recorded and the text length returned instead, which
 * ends the loops of all the callers too. One counter, passed by reference, numbers the nodes in
 * reading order.
 */
#include "widgets/markup/ETV_Parser.h"

const char* const ETV_Parser::ErrorNoParent = "No parent tag";
const char* const ETV_Parser::ErrorMissingEnd = "Missing ending tag";
const char* const ETV_Parser::ErrorMissingKeyword = "Missing tag keyword";
const char* const ETV_Parser::ErrorEndMismatch = "End tag mismatch <";
const char* const ETV_Parser::ErrorMissingAttributeName = "Missing attribute name";
const char* const ETV_Parser::ErrorTooDeep = "Elements nested too deeply";

namespace
{
juce::String ToString(const std::u32string& text, size_t first, size_t last)
{
    juce::String result;
    result.preallocateBytes(last - first);

    for (auto i = first; i < last; ++i)
        result += (juce::juce_wchar) text[i];

    return result;
}

// These elements have no content and no end tag, so the parser does not descend into them.
bool IsEmptyElement(const juce::String& name)
{
    return name == "BR" || name == "HR" || name == "IMG";
}

/** True when an attribute token of a start tag has no name ("=x", or a lone "="). */
bool HasUnnamedAttribute(const juce::StringArray& tokens)
{
    // Token 0 is the tag's keyword, so the attributes start at 1.
    for (int i = 1; i < tokens.size(); ++i)
    {
        // "=x" splits into an empty part and "x" and is caught; "a=x" has a name, and a token
        // without "=" gives a single part.
        const auto parts = ETV_Parser::SplitProtected(tokens[i], '=', true);

        if (parts.size() == 2 && parts[0].isEmpty())
            return true;
    }

    return false;
}
} // namespace

// One pass with the open quote character as its only state. Inside quotes the separator and the
// other kind of quote are plain text, and a quote that is never closed runs to the end. Split at a
// blank, a "b c" d gives three parts, the middle one with its quotes.
juce::StringArray ETV_Parser::SplitProtected(const juce::String& text, juce::juce_wchar separator, bool keepEmpty)
{
    juce::StringArray parts;
    juce::String current;
    juce::juce_wchar quote = 0;

    auto isSeparator = [separator](juce::juce_wchar c) { return c == separator || (separator == ' ' && c == '\t'); };

    auto finishPart = [&] {
        if (keepEmpty || current.isNotEmpty())
            parts.add(current);
        current.clear();
    };

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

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
        else if (isSeparator(c))
        {
            finishPart();
        }
        else
        {
            current += c;
        }
    }

    // The last part has no separator after it. With keepEmpty an empty text therefore gives one
    // empty part, without it none.
    finishPart();
    return parts;
}

ETV_Parser::ETV_Parser(ETV_ResourceCache* cache) : m_pCache(cache) {}

void ETV_Parser::CreateRoot()
{
    m_pRoot = std::make_unique<ETV_Tag>(juce::StringArray("P"), 0, m_pCache);
}

void ETV_Parser::_AddError(int start, int length, const juce::String& message)
{
    m_Errors.add({ start, length, message });
}

void ETV_Parser::ParseContent(const juce::String& content)
{
    // Line breaks are removed, not turned into blanks, and the error positions count characters of
    // the text after this step.
    auto text = content.removeCharacters("\r\n");
    int start = text.indexOfChar('<');

    // Text without any tag is wrapped in one, so that the parse has an element to start from.
    if (start < 0)
    {
        text = "<div>" + text + "</div>";
        start = 0;
    }

    // The parser jumps about by index, so the text is copied to one array element per character.
    std::u32string characters;
    characters.reserve((size_t) text.length());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        characters += (char32_t) p.getAndAdvance();

    // Only the errors are reset: the nodes are added to whatever the current root already holds.
    // Ids start at 1 because the root has 0.
    m_Errors.clearQuick();
    int counter = 1;
    _ParseTag(characters, start, m_pRoot.get(), counter, 0);
}

int ETV_Parser::_ParseTag(const std::u32string& text, int position, ETV_Tag* parent, int& counter, int depth)
{
    const int length = (int) text.size();

    if (parent == nullptr)
    {
        _AddError(position, length, ErrorNoParent);
        return length;
    }

    while (position < length)
    {
        if (text[(size_t) position] != '<')
        {
            auto next = text.find(U'<', (size_t) position + 1);
            const int runEnd = next == std::u32string::npos ? length : (int) next;
            const auto run = ToString(text, (size_t) position, (size_t) runEnd);

            // A run of blanks alone makes no node and uses up no id.
            if (run.trim().isNotEmpty())
                parent->AddChild(ETV_Tag::CreateText(run, counter++, m_pCache).release());

            position = runEnd;
            continue;
        }

        const auto close = text.find(U'>', (size_t) position + 1);

        if (close == std::u32string::npos)
        {
            _AddError(position, length, ErrorMissingEnd);
            return length;
        }

        const int afterTag = (int) close + 1;
        const auto raw = ToString(text, (size_t) position + 1, close);
        const auto tokens = SplitProtected(raw.trim(), ' ', false);

        if (tokens.isEmpty())
        {
            _AddError(position, length, ErrorMissingKeyword);
            return length;
        }

        const auto& word = tokens[0];
        const bool isEndTag = word.startsWithChar('/');
        const bool isSelfClosing = ! isEndTag && word.endsWithChar('/');
        // For "<br/>" the word is "br/" and the name "BR".
        const auto name = word.trimCharactersAtStart("/").trimCharactersAtEnd("/").toUpperCase().trim();

        if (isEndTag)
        {
            // A trailing "/" stays part of the name compared here.
            if (word.substring(1).toUpperCase() == parent->m_Name)
                return afterTag;

            _AddError(position, length, juce::String(ErrorEndMismatch) + raw + ">");
            return length;
        }

        if (HasUnnamedAttribute(tokens))
        {
            _AddError(position, length, ErrorMissingAttributeName);
            return length;
        }

        auto element = std::make_unique<ETV_Tag>(tokens, counter++, m_pCache);

        if (IsEmptyElement(name) || isSelfClosing)
        {
            parent->AddChild(element.release());
            position = afterTag;
            continue;
        }

        // Text, self-closing tags and the elements without content were added above, so this rule
        // does not stop them in a "UL".
        if (parent->m_Name == "UL" && element->m_Name != "LI")
        {
            element.reset();
            // With a null parent the call just records ErrorNoParent at this tag and returns the
            // text length, which ends the parse.
            return _ParseTag(text, position, nullptr, counter, depth);
        }

        // The parse recurses once per open element: deeper content is refused before the stack runs out.
        if (depth + 1 > s_MaxDepth)
        {
            _AddError(position, length, ErrorTooDeep);
            return length;
        }

        // The child joins the tree before its content is parsed, so a fault inside it leaves the
        // part read so far in place.
        auto* child = element.release();
        parent->AddChild(child);
        // In "<b>x</b>" the child starts at 3, reads "x", meets its end tag at 4 and returns 8.
        position = _ParseTag(text, afterTag, child, counter, depth + 1);
    }

    // Reached when the text runs out; an element still open at that point is not recorded as a
    // fault.
    return position;
}
