/*
 * Checks how markup source becomes a tree of styled items: structure, source positions,
 * attributes, inherited fonts and colours, the nesting limit and the teardown of very deep trees.
 * Each test sets the source and then builds the tree with a base style, after which the root and
 * its children can be read. Setting a new source drops the tree, so references into it last only
 * until then. Structure is compared as an indented text dump, the rest field by field.
 */
#include "widgets/markup/HTMLEditor_Document.h"

#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
/** Fonts need JUCE started (and shut down again). */
class HTMLEditorDocument : public testsupport::MessageLoopTest
{
};

/** The DOM as indented lines: tag, source text, attributes. */
juce::String DumpOf(const juce::String& source, HTMLEditor_Document& document)
{
    // The order matters: Set clears any earlier tree and CreateDOM builds the new one, so the root
    // is there to dump only after both.
    document.Set(source);
    document.CreateDOM(HTMLEditor_Style());
    return document.root->Dump({}, false);
}

// Each line, the last included, ends in a newline, just as the dump is expected to. The pieces are
// decoded as UTF-8 because some hold non-ASCII text.
juce::String Lines(std::initializer_list<const char*> lines)
{
    juce::String text;
    for (auto* line : lines)
        text << juce::String::fromUTF8(line) << "\n";
    return text;
}

struct DomCase
{
    const char* name;
    const char* source;
    juce::String dump;
};
} // namespace

TEST_F(HTMLEditorDocument, ParsesSourcesIntoTheExpectedDom)
{
    // Each level is indented by four spaces under the root DIV, and closing tags make no item. In
    // the case with wrongly named closing tags, the first one closes the P, so "two" lands in the
    // root; the second closes the root itself, and everything from "three" on is dropped. An
    // unknown tag is shown as text yet still takes children, which is why "bar" is one level
    // deeper than the tag's own characters.
    const DomCase cases[] = {
        { "empty source", "", Lines({ "DIV" }) },
        { "only white space", "  \r\n ", Lines({ "DIV" }) },
        { "a run of white space is one space item", "a   b",
          Lines({ "DIV", "    (text) \"a\"", "    (space) \" \"", "    (text) \"b\"" }) },
        { "white space at the start of an element makes no item", "  <b>  x </b>",
          Lines({ "DIV", "    B \"<b>\"", "        (text) \"x\"", "        (space) \" \"" }) },
        { "a tab joins two words", "a\tb", Lines({ "DIV", "    (text) \"a\tb\"" }) },
        { "closing tags close the innermost element whatever their name", "<p>one</b>two</b>three<i>four</i>",
          Lines({ "DIV", "    P \"<p>\"", "        (text) \"one\"", "    (text) \"two\"" }) },
        { "the three forms of a line break", "a<br>b<br/>c</br>d",
          Lines({ "DIV", "    (text) \"a\"", "    BR \"<br>\"", "    (text) \"b\"", "    BR \"<br/>\"",
                  "    (text) \"c\"", "    BR \"</br>\"", "    (text) \"d\"" }) },
        { "an unclosed skipped element hides the rest", "a<meta charset=x>b <p>c</p>",
          Lines({ "DIV", "    (text) \"a\"" }) },
        { "skipped content ends at its own closing tag only", "<head><title>T</title>x</head>body",
          Lines({ "DIV", "    (text) \"body\"" }) },
        { "a doctype skips nothing and adds nothing", "<!DOCTYPE html>x", Lines({ "DIV", "    (text) \"x\"" }) },
        { "an unknown tag shows its characters before its content", "<foo a=1>bar</foo> baz",
          Lines({ "DIV", "    (text) \"<foo a=1>\" a=\"1\"", "        (text) \"bar\"", "    (space) \" \"",
                  "    (text) \"baz\"" }) },
        { "an empty tag is an unknown tag", "<>x", Lines({ "DIV", "    (text) \"<>\"", "        (text) \"x\"" }) },
        { "an unclosed tag discards the rest of the text", "ab <b class=x",
          Lines({ "DIV", "    (text) \"ab\"", "    (space) \" \"" }) },
        { "a lone > is an ordinary character", "a > b>c",
          Lines({ "DIV", "    (text) \"a\"", "    (space) \" \"", "    (text) \">\"", "    (space) \" \"",
                  "    (text) \"b>c\"" }) },
        { "a > right after a tag starts a word", "<b>>x</b>",
          Lines({ "DIV", "    B \"<b>\"", "        (text) \">x\"" }) },
        { "a > at the very start is text", "> x",
          Lines({ "DIV", "    (text) \">\"", "    (space) \" \"", "    (text) \"x\"" }) },
        { "self-closed elements take no content", "<img src=hres://7/>x",
          Lines({ "DIV", "    IMG \"<img src=hres://7/>\" src=\"hres://7\"", "    (text) \"x\"" }) },
        { "lists", "<ul><li>one</li><li>two</li></ul>",
          Lines({ "DIV", "    UL \"<ul>\"", "        LI \"<li>\"", "            (text) \"one\"", "        LI \"<li>\"",
                  "            (text) \"two\"" }) },
        { "non-ASCII text counts characters, not bytes", "\xc3\xa9t\xc3\xa9 <b>\xe2\x82\xac</b>",
          Lines({ "DIV", "    (text) \"\xc3\xa9t\xc3\xa9\"", "    (space) \" \"", "    B \"<b>\"",
                  "        (text) \"\xe2\x82\xac\"" }) },
    };

    for (auto& c : cases)
    {
        // A new document for each source, so no case can be affected by the one before.
        HTMLEditor_Document document;
        EXPECT_EQ(DumpOf(juce::String::fromUTF8(c.source), document), c.dump) << c.name;
    }
}

TEST_F(HTMLEditorDocument, PositionsAreCharacterIndicesIntoTheTrimmedSource)
{
    HTMLEditor_Document document;
    document.Set(juce::String::fromUTF8("  <b>ab</b> \xc3\xa9xy "));
    document.CreateDOM(HTMLEditor_Style());

    // Trimmed, the source is 3 characters of opening tag, 2 of text, 4 of closing tag, a blank and
    // 3 of word: 13. Counted in bytes it would be 14, as the accented letter takes two.
    EXPECT_EQ(document.length, 13);
    auto& root = *document.root;
    // The root has no place in the source, which -1 marks.
    EXPECT_EQ(root.start, -1);
    ASSERT_EQ(root.children.size(), 3);

    auto& bold = *root.children[0];
    EXPECT_EQ(bold.start, 0);
    // Ends are inclusive, and an element covers just its opening tag: 0 to 2 here, with its text
    // at 3 to 4. The closing tag takes 5 to 8, so the blank follows at 9.
    EXPECT_EQ(bold.end, 2);
    EXPECT_EQ(bold.children[0]->start, 3);
    EXPECT_EQ(bold.children[0]->end, 4);

    auto& space = *root.children[1];
    EXPECT_EQ(space.start, 9);
    EXPECT_EQ(space.end, 9);

    auto& word = *root.children[2];
    EXPECT_EQ(word.start, 10);
    EXPECT_EQ(word.end, 12);
    EXPECT_EQ(word.GetSourceText(), juce::String::fromUTF8("\xc3\xa9xy"));
}

TEST_F(HTMLEditorDocument, AttributesAreLowerCasedInEveryWrittenForm)
{
    struct Case
    {
        const char* tag;
        const char* href;
    };
    const Case cases[] = {
        { "<A HREF=\"Mailto:Info@Example.COM\">", "mailto:info@example.com" },
        { "<a href = 'http://x'>", "http://x" },
        { "<a href= http://x>", "http://x" },
        { "<a href =http://x>", "(none)" },              // the value lands under an empty name
        { "<a href=http://x http://y>", "http://y" },    // a bare word replaces a one-token value
        { "<a href=\"http://x/a b\">", "http://x/a b" }, // quotes protect the blank
    };

    for (auto& c : cases)
    {
        HTMLEditor_Document document;
        document.Set(juce::String(c.tag) + "link</a>");
        document.CreateDOM(HTMLEditor_Style());
        ASSERT_EQ(document.root->children.size(), 1) << c.tag;
        auto& link = *document.root->children[0];
        EXPECT_EQ(link.tag, HTMLEDITORTag_A) << c.tag;
        // The key is in upper case on purpose: the lookup must ignore case, while the stored value
        // is lower case. The fallback text tells a missing attribute from an empty one.
        EXPECT_EQ(link.attributes.getValue("HREF", "(none)"), juce::String(c.href)) << c.tag;
    }
}

TEST_F(HTMLEditorDocument, TagsAndStyleAttributesChangeTheInheritedStyle)
{
    HTMLEditor_Document document;
    // The root gets eleven children in this order, and the indices below follow it: h1, b, two i,
    // a, three span, p, the text "s" and the image.
    document.Set("<h1 style='text-align:center;'>T</h1>"
                 "<b><i>x</i></b>"
                 "<i style='font-weight:bold'>y</i>"
                 "<i><span style='font-weight:normal'>z</span></i>"
                 "<a href=q>l</a>"
                 "<span style=\"background-color: #102030\">c</span>"
                 "<span style=\"background-color:#abc\">d</span>"
                 "<span style='background-color:red'>e</span>"
                 "<p style='text-align:right'>r</p>s<img src=x>");
    const HTMLEditor_Style base(16, juce::Colours::yellow);
    document.CreateDOM(base);
    auto& items = document.root->children;
    ASSERT_EQ(items.size(), 11);

    const auto& heading = items[0]->style;
    // The flags are JUCE's justification bits: 32 centres vertically, to which 1 adds left, 2
    // right and 4 horizontally centred. So 36 is centred, 34 right and 33 left.
    EXPECT_EQ(heading.justification.getFlags(), 36);
    EXPECT_FLOAT_EQ(heading.font.getHeight(), 32.0f);
    EXPECT_EQ(heading.textColour, juce::Colours::yellow);
    EXPECT_EQ(items[0]->children[0]->style.justification.getFlags(), 36) << "inherited by the text";

    const auto& italicInBold = items[1]->children[0]->style.font;
    EXPECT_TRUE(italicInBold.isItalic());
    // An inner style tag replaces the font style and does not add to it: italic inside bold is
    // italic only. The bold weight on an i element likewise drops the italic.
    EXPECT_FALSE(italicInBold.isBold());

    EXPECT_TRUE(items[2]->style.font.isBold());
    EXPECT_FALSE(items[2]->style.font.isItalic());

    const auto& normalInItalic = items[3]->children[0]->style.font;
    // A normal weight takes away bold only, so the italic from the enclosing element stays.
    EXPECT_FALSE(normalInItalic.isBold());
    EXPECT_TRUE(normalInItalic.isItalic());

    EXPECT_EQ(items[4]->style.textColour, juce::Colour(0xffadd8e6));
    EXPECT_TRUE(items[4]->style.font.isUnderlined());

    EXPECT_EQ(items[5]->style.backgroundColour, juce::Colour(0xff102030));
    // Three digits are not expanded to six. They are read as a plain number with no alpha, unlike
    // the six-digit form above, which becomes opaque.
    EXPECT_EQ(items[6]->style.backgroundColour.getARGB(), 0x00000abcu);
    // A colour name is not understood here and leaves the background transparent.
    EXPECT_EQ(items[7]->style.backgroundColour, juce::Colours::transparentBlack);
    EXPECT_EQ(items[8]->style.justification.getFlags(), 34);
    EXPECT_EQ(items[9]->style.justification.getFlags(), 33) << "not inherited past the paragraph";
    // The image is centred although neither it nor the base style asks for that; the plain text
    // before it is left-aligned.
    EXPECT_EQ(items[10]->style.justification.getFlags(), 36);
}

TEST_F(HTMLEditorDocument, HeadingFontsFollowTheBaseSize)
{
    const HTMLEditor_Style style(20, juce::Colours::white);
    // With a base of 20 the factors are 2, 1.5, 1.17, 1, 0.83, 0.67, 0.55 and 0.45. Index 0 is H1,
    // and H4 equals the base size.
    const float expected[] = { 40.0f, 30.0f, 23.4f, 20.0f, 16.6f, 13.4f, 11.0f, 9.0f };
    ASSERT_EQ(style.headingFonts.size(), 8);

    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(style.headingFonts[i].getHeight(), expected[i], 0.01f) << "H" << (i + 1);

    HTMLEditor_Document document;
    document.Set("<h8>small</h8>");
    document.CreateDOM(style);
    EXPECT_NEAR(document.root->children[0]->style.font.getHeight(), 9.0f, 0.01f);
}

TEST_F(HTMLEditorDocument, SetDropsTheDomAndAtomsAreFoundFromBothEnds)
{
    HTMLEditor_Document document;
    document.Set("<p><b></b>x y</p><p></p>");
    document.CreateDOM(HTMLEditor_Style());
    auto& root = *document.root;

    // The search passes over the empty b element, which is a container without content, and finds
    // the word after it.
    EXPECT_EQ(root.GetFirstNotContainer()->GetSourceText(), "x");
    EXPECT_EQ(root.GetLastNotContainer()->GetSourceText(), "y");
    // An element with nothing inside yields null, so callers have to check the result.
    EXPECT_EQ(root.children[1]->GetLastNotContainer(), nullptr);

    // The reference taken above dangles from here on and must not be used again.
    document.Set("other");
    EXPECT_EQ(document.root, nullptr);
}

namespace
{
juce::String Repeated(const char* piece, int count)
{
    juce::String text;
    // Reserves the full size once, as the pieces are appended up to 160000 times.
    text.preallocateBytes((size_t) count * strlen(piece));
    for (int i = 0; i < count; ++i)
        text << piece;
    return text;
}

/** The number of items below the root on the path of first children that have children, and the last of them. */
int FirstPathDepth(HTMLEditor_DOMItem& root, HTMLEditor_DOMItem*& deepest)
{
    int depth = 0;
    deepest = &root;
    // Looks one level ahead, so a childless item is not counted. For two nested b elements around
    // "x", it steps to the outer and then the inner one and stops with a depth of 2.
    while (! deepest->children.isEmpty() && ! deepest->children[0]->children.isEmpty())
    {
        deepest = deepest->children[0];
        ++depth;
    }
    return depth;
}
} // namespace

TEST_F(HTMLEditorDocument, ElementsOpenedBeyondTheDepthLimitAreLeftOutWithTheirClosingTags)
{
    constexpr int limit = HTMLEditor_Document::s_MaxDepth;

    struct Case
    {
        const char* name;
        juce::String source;
        int depth;                // elements on the path of first children
        juce::String deepestText; // the source text of the deepest element's children
        juce::String rootTail;    // the source text of the root's last child
    };

    // Elements opened past the limit make no item, but their content joins the deepest one and
    // their closing tags are still counted off. Without that count, the 40 extra closing tags
    // would close real elements early and "after" would not end up in the root. A br takes no
    // content and is kept. In the unclosed cases the root has a single child, so its tail is the
    // first tag itself.
    const Case cases[] = {
        { "at the limit", Repeated("<b>", limit) + "x" + Repeated("</b>", limit) + " after", limit, "x", "after" },
        { "content beyond joins the deepest element; every closing tag is counted",
          Repeated("<b>", limit + 40) + "x<i>y</i><br>z" + Repeated("</b>", limit + 40) + " after", limit, "xy<br>z",
          "after" },
        { "a layout's worth of blocks", Repeated("<p>", 60000) + "word", limit, "word", Repeated("<p>", 1) },
        { "empty tags, as deep as once broke the teardown", Repeated("<>", 160000) + "word", limit, "word", "<>" },
    };

    for (auto& c : cases)
    {
        HTMLEditor_Document document;
        document.Set(c.source);
        document.CreateDOM(HTMLEditor_Style());

        HTMLEditor_DOMItem* deepest = nullptr;
        EXPECT_EQ(FirstPathDepth(*document.root, deepest), c.depth) << c.name;

        juce::String deepestText;
        for (auto* child : deepest->children)
            deepestText << child->GetSourceText();
        EXPECT_EQ(deepestText, c.deepestText) << c.name;
        // Five characters are enough for "after"; shorter texts such as the bare tags come back
        // whole.
        EXPECT_EQ(document.root->children.getLast()->GetSourceText().substring(0, 5), c.rootTail) << c.name;
    }
}

TEST_F(HTMLEditorDocument, AnyDepthOfItemsIsDeletedWithoutRecursion)
{
    // Built by hand: the parser no longer makes trees this deep, but an item must not rely on that.
    auto root = std::make_unique<HTMLEditor_DOMItem>(nullptr, HTMLEDITORTag_DIV, -1, juce::StringPairArray(true),
                                                     HTMLEditor_Style());
    auto* item = root.get();
    for (int i = 0; i < 200000; ++i)
    {
        auto* child = item->children.add(new HTMLEditor_DOMItem(nullptr, HTMLEDITORTag_B, i, {}, item->style));
        // The constructor was given a null parent, so the upward link is set by hand to match the
        // child list.
        child->parent = item;
        item = child;
    }

    // The only deletion in the test, and it has to free the entire chain. One nested destructor
    // call per level could exhaust the stack at 200000 levels.
    root.reset();
    // There is no value to compare: a stack overflow would end the process, so getting here is the
    // result.
    SUCCEED();
}
