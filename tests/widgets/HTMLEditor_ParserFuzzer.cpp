// Fuzz entry for the two markup parsers. Byte 0 selects what the rest is (UTF-8 text):
//   even: an HTML-subset text for HTMLEditor_Document; odd: a note-markup text for ETV_Parser.
// Both must accept any text; the trees they build must hang together.

#include "widgets/markup/ETV_Parser.h"
#include "widgets/markup/HTMLEditor_Document.h"

#include <cstdlib>

namespace
{
void CheckHtml (const HTMLEditor_DOMItem& item, const HTMLEditor_DOMItem* parent, int length)
{
    if (item.parent != parent || item.start < -1 || item.start >= length || item.end < item.start || item.end >= length)
        abort();
    if ((item.tag == HTMLEDITORTag_Space || item.tag == HTMLEDITORTag_BR) && ! item.children.isEmpty())
        abort();
    if (item.tag == HTMLEDITORTag_None)
        abort();
    for (auto* child : item.children)
        CheckHtml (*child, &item, length);
}

int CheckEtv (const ETV_Tag& tag, const ETV_Tag* parent, int lastId)
{
    if (tag.m_pParent != parent || (tag.IsText() == tag.m_Text.isEmpty()) || tag.m_ID <= lastId)
        abort();
    lastId = tag.m_ID;
    for (auto* child : tag.m_Children)
        lastId = CheckEtv (*child, &tag, lastId);
    return lastId;
}

const HTMLEditor_Style& Style()
{
    static const HTMLEditor_Style style;
    return style;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1 || ! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (data + 1), (int) size - 1))
        return 0;

    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 1), (int) size - 1);

    if (data[0] % 2 == 0)
    {
        HTMLEditor_Document document;
        document.Set (text);
        document.CreateDOM (Style());
        if (document.root == nullptr || document.root->start != -1)
            abort();
        CheckHtml (*document.root, nullptr, document.length);
        document.root->Dump ({}, false);
    }
    else
    {
        ETV_Parser parser (nullptr);
        parser.CreateRoot();
        parser.ParseContent (text);
        auto* root = parser.GetRoot();
        if (root == nullptr || root->m_ID != 0 || root->m_Name != "P")
            abort();
        for (auto* child : root->m_Children)
            CheckEtv (*child, root, 0);
        if (parser.GetErrors().size() > 1)
            abort();  // the first fault ends the parse
        for (auto& error : parser.GetErrors())
            if (error.start < 0 || error.start > error.end || error.message.isEmpty())
                abort();
    }

    return 0;
}
