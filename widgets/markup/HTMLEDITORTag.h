#pragma once

#include <juce_core/juce_core.h>

/** The tags of the HTML subset that HTMLEditor shows. Each value is the row of g_arTags describing it. */
enum HTMLEDITORTag
{
    HTMLEDITORTag_DIV = 0,
    HTMLEDITORTag_P,
    HTMLEDITORTag_SPAN,
    HTMLEDITORTag_H1,
    HTMLEDITORTag_H2,
    HTMLEDITORTag_H3,
    HTMLEDITORTag_H4,
    HTMLEDITORTag_H5,
    HTMLEDITORTag_H6,
    HTMLEDITORTag_H7,
    HTMLEDITORTag_H8,
    HTMLEDITORTag_BR,
    HTMLEDITORTag_HR,
    HTMLEDITORTag_U,
    HTMLEDITORTag_B,
    HTMLEDITORTag_I,
    HTMLEDITORTag_UL,
    HTMLEDITORTag_OL,
    HTMLEDITORTag_LI,
    HTMLEDITORTag_A,
    HTMLEDITORTag_IMG,
    HTMLEDITORTag_DOCTYPE,
    HTMLEDITORTag_HTML,
    HTMLEDITORTag_HEAD,
    HTMLEDITORTag_BODY,
    HTMLEDITORTag_META,
    HTMLEDITORTag_TITLE,
    HTMLEDITORTag_STYLE,
    HTMLEDITORTag_None,  ///< nothing: the parser's marker for "no content being skipped"
    HTMLEDITORTag_Text,  ///< a run of text (a word), or a tag the table does not know
    HTMLEDITORTag_Space, ///< a run of white space

    HTMLEDITORTag_Count
};

/** One row of the tag table. */
struct HTMLEditorTagInfo
{
    const char* text;
    HTMLEDITORTag tag;
    bool selfClosing; ///< never has content, never becomes the element that receives new items
    bool skipContent; ///< the parser ignores everything up to the next closing tag of the same kind
    bool isBlock;     ///< gets a display container of its own
};

/** The tag table, one row per HTMLEDITORTag value in value order. */
extern const HTMLEditorTagInfo g_arTags[HTMLEDITORTag_Count];

/** Rows 0 to 27 are tags that can be written; the rest are markers. */
constexpr int HTMLEDITORTag_LastWritable = HTMLEDITORTag_STYLE;

/** The writable tag whose text equals the name ignoring case, or HTMLEDITORTag_Text when none does. */
HTMLEDITORTag HTMLEditor_FindTag(const juce::String& name);

/** True for H1 to H8. */
inline bool HTMLEditor_IsHeading(HTMLEDITORTag tag)
{
    return tag >= HTMLEDITORTag_H1 && tag <= HTMLEDITORTag_H8;
}
