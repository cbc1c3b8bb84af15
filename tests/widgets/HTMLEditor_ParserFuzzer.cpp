// Fuzz entry for the two markup parsers. Byte 0 selects what the rest is (UTF-8 text):
//   even: an HTML-subset text for HTMLEditor_Document, laid out in a width of 40 + 4 * (byte 0 / 2) pixels;
//   odd: a note-markup text for ETV_Parser, whose tree then resolves its styles.
// Both must accept any text; the trees they build must hang together and stay within their depth limit.

#include "widgets/markup/ETV_Parser.h"
#include "widgets/markup/HTMLEditor_Document.h"
#include "widgets/markup/HTMLEditor_LayoutEngine.h"

#include <cstdlib>

namespace
{
void CheckHtml(const HTMLEditor_DOMItem& item, const HTMLEditor_DOMItem* parent, int length, int depth)
{
    // Atoms may stand one level below the deepest element.
    if (depth > HTMLEditor_Document::s_MaxDepth + 1)
        abort();
    if (item.parent != parent || item.start < -1 || item.start >= length || item.end < item.start || item.end >= length)
        abort();
    if ((item.tag == HTMLEDITORTag_Space || item.tag == HTMLEDITORTag_BR) && ! item.children.isEmpty())
        abort();
    if (item.tag == HTMLEDITORTag_None)
        abort();
    for (auto* child : item.children)
        CheckHtml(*child, &item, length, depth + 1);
}

int CheckEtv(const ETV_Tag& tag, const ETV_Tag* parent, int lastId, int depth)
{
    if (depth > ETV_Parser::s_MaxDepth + 1)
        abort();
    if (tag.m_pParent != parent || (tag.IsText() == tag.m_Text.isEmpty()) || tag.m_ID <= lastId)
        abort();
    lastId = tag.m_ID;
    for (auto* child : tag.m_Children)
        lastId = CheckEtv(*child, &tag, lastId, depth + 1);
    return lastId;
}

const HTMLEditor_Style& Style()
{
    static const HTMLEditor_Style style;
    return style;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || ! juce::CharPointer_UTF8::isValidString(reinterpret_cast<const char*>(data + 1), (int) size - 1))
        return 0;

    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(data + 1), (int) size - 1);

    if (data[0] % 2 == 0)
    {
        HTMLEditor_Document document;
        document.Set(text);
        document.CreateDOM(Style());
        if (document.root == nullptr || document.root->start != -1)
            abort();
        CheckHtml(*document.root, nullptr, document.length, 0);
        document.root->Dump({}, false);

        HTMLEditor_LayoutEngine engine;
        engine.RecalcLayout(document.root.get(), false, 40.0f + 4.0f * (float) (data[0] / 2), 0.0f, true);
    }
    else
    {
        ETV_Parser parser(nullptr);
        parser.CreateRoot();
        parser.ParseContent(text);
        auto* root = parser.GetRoot();
        if (root == nullptr || root->m_ID != 0 || root->m_Name != "P")
            abort();
        for (auto* child : root->m_Children)
            CheckEtv(*child, root, 0, 1);
        root->PrepareDOM();
        if (parser.GetErrors().size() > 1)
            abort(); // the first fault ends the parse
        for (auto& error : parser.GetErrors())
            if (error.start < 0 || error.start > error.end || error.message.isEmpty())
                abort();
    }

    return 0;
}
