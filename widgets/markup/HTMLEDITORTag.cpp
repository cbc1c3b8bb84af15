/*
 * Holds the tag table and turns a written tag name into its enum value. The value doubles as the
 * row number, so a tag found here leads straight to the flags that steer parsing. The lookup reads
 * only the writable rows, which keeps the marker names out of reach of a document.
 */
#include "widgets/markup/HTMLEDITORTag.h"

// Rows must stay in enum order, because g_arTags[tag] is read by index without a search: H1 has
// the value 3 and its row is the fourth.
const HTMLEditorTagInfo g_arTags[HTMLEDITORTag_Count] = {
    //  text         tag                     selfClosing skipContent isBlock
    { "DIV", HTMLEDITORTag_DIV, false, false, true },        { "P", HTMLEDITORTag_P, false, false, true },
    { "SPAN", HTMLEDITORTag_SPAN, false, false, false },     { "H1", HTMLEDITORTag_H1, false, false, true },
    { "H2", HTMLEDITORTag_H2, false, false, true },          { "H3", HTMLEDITORTag_H3, false, false, true },
    { "H4", HTMLEDITORTag_H4, false, false, true },          { "H5", HTMLEDITORTag_H5, false, false, true },
    { "H6", HTMLEDITORTag_H6, false, false, true },          { "H7", HTMLEDITORTag_H7, false, false, true },
    { "H8", HTMLEDITORTag_H8, false, false, true },          { "BR", HTMLEDITORTag_BR, true, false, false },
    { "HR", HTMLEDITORTag_HR, true, false, false },          { "U", HTMLEDITORTag_U, false, false, false },
    { "B", HTMLEDITORTag_B, false, false, false },           { "I", HTMLEDITORTag_I, false, false, false },
    { "UL", HTMLEDITORTag_UL, false, false, true },          { "OL", HTMLEDITORTag_OL, false, false, true },
    { "LI", HTMLEDITORTag_LI, false, false, true },          { "A", HTMLEDITORTag_A, false, false, false },
    { "IMG", HTMLEDITORTag_IMG, true, false, false },        { "!DOCTYPE", HTMLEDITORTag_DOCTYPE, true, true, false },
    { "HTML", HTMLEDITORTag_HTML, false, false, false },     { "HEAD", HTMLEDITORTag_HEAD, false, true, false },
    { "BODY", HTMLEDITORTag_BODY, false, false, false },     { "META", HTMLEDITORTag_META, false, true, false },
    { "TITLE", HTMLEDITORTag_TITLE, false, true, false },    { "STYLE", HTMLEDITORTag_STYLE, false, true, false },
    { "(none)", HTMLEDITORTag_None, false, false, false },   { "(text)", HTMLEDITORTag_Text, false, false, false },
    { "(space)", HTMLEDITORTag_Space, false, false, false },
};

HTMLEDITORTag HTMLEditor_FindTag(const juce::String& name)
{
    // An empty name goes straight to the fallback. Otherwise "br" is compared with rows 0 to 10
    // and returns at row 11, while "(text)" matches nothing because the loop ends at STYLE.
    if (name.isNotEmpty())
        for (int row = 0; row <= HTMLEDITORTag_LastWritable; ++row)
            if (name.equalsIgnoreCase(g_arTags[row].text))
                return g_arTags[row].tag;

    return HTMLEDITORTag_Text;
}
