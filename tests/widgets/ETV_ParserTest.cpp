/*
 * Parses short pieces of markup and compares the resulting tree and the recorded faults with what
 * is expected. Parse starts a new root for each text, after which Dump writes the tree as lines
 * and Errors lists the faults. In these cases a fault ends the parse but keeps the tree built up
 * to it, so both are checked together. The last test builds its text in a loop and walks the tree
 * itself, because its nesting depends on the parser's limit.
 */
#include "tests/support/MessageLoop.h"
#include "widgets/markup/ETV_Parser.h"
#include "widgets/markup/ETV_ResourceCache.h"

#include <gtest/gtest.h>

namespace
{
/** The tree as indented lines: "NAME#id {KEY=value}" for elements, "'text'#id" for runs. */
juce::String DumpOf(ETV_Tag& tag, const juce::String& indent = {})
{
    juce::String line = indent;

    if (tag.IsText())
        line << "'" << tag.m_Text << "'";
    else
        line << tag.m_Name;

    // The ID is printed for each node, so a dump also proves the numbering and shows that a
    // skipped blank run uses up no number.
    line << "#" << tag.m_ID;

    const auto& values = tag.m_Attributes.getAllProperties();
    for (int i = 0; i < values.size(); ++i)
        line << " " << values.getAllKeys()[i] << "=" << values.getAllValues()[i];

    line << "\n";

    // Each level adds two blanks to the indent, so the depth of a node can be read from its line.
    for (auto* child : tag.m_Children)
        line << DumpOf(*child, indent + "  ");

    return line;
}

juce::String Lines(std::initializer_list<const char*> lines)
{
    juce::String text;
    // Each line ends with a line break, as in DumpOf, because the two texts are compared exactly.
    for (auto* line : lines)
        text << line << "\n";
    return text;
}

class ETVParser : public testsupport::MessageLoopTest
{
protected:
    void Parse(const juce::String& text)
    {
        // A new root for each text keeps the nodes of the case before out of the tree.
        m_Parser.CreateRoot();
        m_Parser.ParseContent(text);
    }

    juce::String Dump() { return DumpOf(*m_Parser.GetRoot()); }

    juce::StringArray Errors() const
    {
        juce::StringArray texts;
        // The first number is the offset of the tag at fault and the second the end of the text.
        // In "<b>x</br>y</b>" the end tag starts at 4 and the text is 14 long, which gives "4/14".
        for (auto& e : m_Parser.GetErrors())
            texts.add(juce::String(e.start) + "/" + juce::String(e.end) + " " + e.message);
        return texts;
    }

    ETV_ResourceCache m_Cache;
    ETV_Parser m_Parser { &m_Cache };
};

struct Case
{
    const char* name;
    const char* text;
    juce::String dump;
    // An empty list is a check too: the parse must then record no fault.
    juce::StringArray errors;
};
} // namespace

TEST_F(ETVParser, BuildsTheTreeAndRecordsTheFirstFault)
{
    // Names are stored in capitals whatever the spelling in the text. A tag at fault leaves no
    // node: in "<b>x<P =x>y</P></b>" the P is missing from the tree, and so is all that follows
    // it. The slash closes a P only when it touches the name, while BR is empty in every spelling.
    // An unclosed element is no fault.
    const Case cases[] = {
        { "a text without tags is wrapped in a DIV",
          "just text",
          Lines({ "P#0", "  DIV#1", "    'just text'#2" }),
          {} },
        { "line ends are deleted first", "one\r\ntwo", Lines({ "P#0", "  DIV#1", "    'onetwo'#2" }), {} },
        { "words before the first tag are not read",
          "A sentence <b>bold</b>",
          Lines({ "P#0", "  B#1", "    'bold'#2" }),
          {} },
        { "ids follow document order",
          "<p>run<b>bold</b></p>",
          Lines({ "P#0", "  P#1", "    'run'#2", "    B#3", "      'bold'#4" }),
          {} },
        { "line breaks in every spelling",
          "<p>a<BR>b<br/>c<Br />d</p>",
          Lines({ "P#0", "  P#1", "    'a'#2", "    BR#3", "    'b'#4", "    BR#5", "    'c'#6", "    BR#7",
                  "    'd'#8" }),
          {} },
        { "an end tag naming BR is a mismatch",
          "<b>x</br>y</b>",
          Lines({ "P#0", "  B#1", "    'x'#2" }),
          { "4/14 End tag mismatch </br>" } },
        { "a self-closed P is empty", "<p/>after", Lines({ "P#0", "  P#1", "  'after'#2" }), {} },
        { "a P whose slash stands apart stays open", "<p />after", Lines({ "P#0", "  P#1", "    'after'#2" }), {} },
        { "only LI may stand directly in a UL",
          "<ul><li>one</li><b>x</b><li>two</li></ul>",
          Lines({ "P#0", "  UL#1", "    LI#2", "      'one'#3" }),
          { "16/41 No parent tag" } },
        { "an end tag naming another element keeps what was built",
          "<b>bold</i>rest",
          Lines({ "P#0", "  B#1", "    'bold'#2" }),
          { "7/15 End tag mismatch </i>" } },
        { "the raw end tag text is quoted in the fault",
          "<b>bold</ I  x>",
          Lines({ "P#0", "  B#1", "    'bold'#2" }),
          { "7/15 End tag mismatch </ I  x>" } },
        { "an unclosed element holds the rest silently",
          "<b>bold <i>both",
          Lines({ "P#0", "  B#1", "    'bold '#2", "    I#3", "      'both'#4" }),
          {} },
        { "a < without >", "<b>x<i", Lines({ "P#0", "  B#1", "    'x'#2" }), { "4/6 Missing ending tag" } },
        { "an empty tag", "<b>x< >y", Lines({ "P#0", "  B#1", "    'x'#2" }), { "4/8 Missing tag keyword" } },
        { "blank runs between tags make no node; runs stay as written",
          "<p> <b>a</b>  &nbsp;x </p>",
          Lines({ "P#0", "  P#1", "    B#2", "      'a'#3", "    '  &nbsp;x '#4" }),
          {} },
        { "attributes: bare words and double equals are ignored, quotes are removed",
          "<a HREF='http://x/?a=b' bare k=v=w Title=\"Two Words\">l</a>",
          Lines({ "P#0", "  A#1 HREF=http://x/?a=b TITLE=Two Words", "    'l'#2" }),
          {} },
        { "tokens after the word of an end tag are ignored",
          "<b>x</b junk>y",
          Lines({ "P#0", "  B#1", "    'x'#2", "  'y'#3" }),
          {} },
        { "the first > closes a tag even inside quotes",
          "<a href='x>y'>z</a>",
          Lines({ "P#0", "  A#1 HREF=x", "    'y'>z'#2" }),
          {} },
        { "an attribute without a name ends the parse",
          "<b>x<P =x>y</P></b>",
          Lines({ "P#0", "  B#1", "    'x'#2" }),
          { "4/19 Missing attribute name" } },
        { "also on an empty element, after named ones",
          "<b>x<img src=a.png =y>",
          Lines({ "P#0", "  B#1", "    'x'#2" }),
          { "4/22 Missing attribute name" } },
        { "a quoted empty name is a name", "<b ''=x k==>y</b>", Lines({ "P#0", "  B#1 ''=x", "    'y'#2" }), {} },
        { "a lone = is an attribute without a name too",
          "<i>x</i><b href = 'y'>y</b>",
          Lines({ "P#0", "  I#1", "    'x'#2" }),
          { "8/27 Missing attribute name" } },
        { "a name without a value is an attribute", "<b x=>y</b>", Lines({ "P#0", "  B#1 X=", "    'y'#2" }), {} },
    };

    for (auto& c : cases)
    {
        Parse(c.text);
        // The name of the case goes into the message, since a failed check does not stop the loop.
        EXPECT_EQ(Dump(), c.dump) << c.name;
        EXPECT_EQ(Errors(), c.errors) << c.name << ": " << Errors().joinIntoString(" | ");
    }
}

TEST_F(ETVParser, HrefIsInheritedFromTheNearestAncestor)
{
    Parse("<div href=outer><a href=inner><b>x</b></a><i>y</i></div>");
    auto& div = *m_Parser.GetRoot()->m_Children[0];
    // The path leads through A and B to the text x. The nearer address of the A wins over the one
    // of the DIV.
    EXPECT_EQ(div.m_Children[0]->m_Children[0]->m_Children[0]->GetHRef(), "inner");
    EXPECT_EQ(div.m_Children[1]->m_Children[0]->GetHRef(), "outer");
    EXPECT_EQ(m_Parser.GetRoot()->GetHRef(), "");
    EXPECT_TRUE(div.m_Children[0]->m_Children[0]->IsInLink());
    EXPECT_FALSE(div.m_Children[1]->IsInLink());
}

TEST_F(ETVParser, ANewRootStartsEmpty)
{
    Parse("<b>x</b>");
    m_Parser.CreateRoot();
    // Only the root is left, and the numbering starts again at 0.
    EXPECT_EQ(Dump(), "P#0\n");
}

TEST_F(ETVParser, ElementsNestedBeyondTheLimitEndTheParse)
{
    struct DepthCase
    {
        const char* name;
        int levels;
        int depthKept; // elements open below the root in the tree that remains
        bool refused;
    };

    // The limit itself is allowed and one level more is refused. The far larger text must end at
    // the same depth, so the tree never grows with the input beyond the limit.
    const DepthCase cases[] = {
        { "at the limit", ETV_Parser::s_MaxDepth, ETV_Parser::s_MaxDepth, false },
        { "one level more", ETV_Parser::s_MaxDepth + 1, ETV_Parser::s_MaxDepth, true },
        { "far beyond the stack of a release build", 35000, ETV_Parser::s_MaxDepth, true },
    };

    for (auto& c : cases)
    {
        juce::String text;
        // The elements are never closed, so each one lies inside the one before, and the text
        // after the loop falls into the innermost.
        for (int i = 0; i < c.levels; ++i)
            text << "<b>";
        text << "x<br>";

        Parse(text);

        int depth = 0;
        auto* tag = m_Parser.GetRoot();
        // Follows the first child down and stops at a text or an element without children. At the
        // limit that is the text x; in a refused parse it is the last element kept, which is
        // empty.
        while (! tag->m_Children.isEmpty() && ! tag->m_Children[0]->IsText())
        {
            tag = tag->m_Children[0];
            ++depth;
        }

        EXPECT_EQ(depth, c.depthKept) << c.name;

        if (c.refused)
        {
            // The deepest element kept holds nothing: the parse ended at the next start tag.
            EXPECT_TRUE(tag->m_Children.isEmpty()) << c.name;
            // Each "<b>" is three characters long, so the first refused tag starts at three times
            // the limit. The end is the whole text: with 35000 levels, 105000 characters plus the
            // 5 of "x<br>".
            EXPECT_EQ(Errors(), juce::StringArray(juce::String(3 * ETV_Parser::s_MaxDepth) + "/"
                                                  + juce::String(text.length()) + " Elements nested too deeply"))
                << c.name;
        }
        else
        {
            // The innermost element holds the text and an empty element one level further down.
            EXPECT_EQ(tag->m_Children.size(), 2) << c.name;
            EXPECT_TRUE(m_Parser.GetErrors().isEmpty()) << c.name;
        }
    }
}
