/*
 * Checks where the layout engine puts blocks and how large it makes them, with two fixtures. The
 * first parses a text, builds its DOM and lays it out with the engine alone, then searches the
 * block tree for a word or tag and compares it with widths measured in the same font. The second
 * goes through a whole viewer, since pictures come from a resource cache handed to it. Tests that
 * lay out more than once fetch their blocks anew from the current tree afterwards.
 */
#include "tests/widgets/HTMLEditor_TestSupport.h"

#include <cmath>

namespace
{
using Block = HTMLEditor_LayoutEngine::DisplayBlock;

/** A document laid out by the engine (no viewer, so no images). */
class HTMLEditorLayout : public testsupport::MessageLoopTest
{
protected:
    // The order is fixed: CreateDOM works on the text that Set stored, and the engine reads the
    // finished DOM. Height 0 and the final false leave out vertical centring, which has a test of
    // its own below.
    void LayOut(const juce::String& source, float width)
    {
        m_Document.Set(source);
        m_Document.CreateDOM(m_Style);
        m_Engine.RecalcLayout(m_Document.root.get(), false, width, 0.0f, false);
        ASSERT_NE(m_Engine.rootBlock, nullptr);
    }

    /** The first block (depth first) whose item shows the source text, or has the tag. */
    Block* Find(const juce::String& sourceText, int occurrence = 0)
    {
        return _Find(
            m_Engine.rootBlock.get(), [&](Block& b) { return b.item->GetSourceText() == sourceText; }, occurrence);
    }

    // Occurrences count from 0 in document order, so FindTag(HTMLEDITORTag_LI, 1) is the second
    // list item.
    Block* FindTag(HTMLEDITORTag tag, int occurrence = 0)
    {
        return _Find(
            m_Engine.rootBlock.get(), [&](Block& b) { return b.item->tag == tag; }, occurrence);
    }

    // Expectations compare these values exactly with block sizes, so they must round as the engine
    // does: a text 20.3 wide counts as 21, while a font height of 20.7 is cut to 20.
    float Width(const juce::String& text) const { return std::ceil(m_Style.font.getStringWidthFloat(text)); }
    float FontHeight() const { return std::trunc(m_Style.font.getHeight()); }

    HTMLEditor_Style m_Style { 20, juce::Colours::white };
    HTMLEditor_Document m_Document;
    HTMLEditor_LayoutEngine m_Engine;

private:
    // The counter is shared by the whole recursion, so matches in one subtree count for the next.
    // It drops only on a match: for occurrence 1 the first match sees 1, lowers it to 0 and the
    // search goes on into its children; the second sees 0 and is returned. Too few matches give
    // nullptr.
    static Block* _Search(Block* block, const std::function<bool(Block&)>& matches, int& remaining)
    {
        if (matches(*block) && remaining-- == 0)
            return block;

        for (auto* child : block->children)
            if (auto* found = _Search(child, matches, remaining))
                return found;

        return nullptr;
    }

    // Takes the occurrence by value, which gives _Search a variable of its own to count down.
    static Block* _Find(Block* block, const std::function<bool(Block&)>& matches, int occurrence)
    {
        return _Search(block, matches, occurrence);
    }
};
} // namespace

TEST_F(HTMLEditorLayout, OneShortWordSizesTheRoot)
{
    LayOut("Hi", 500.0f);
    EXPECT_EQ(m_Engine.rootBlock->size, juce::Point<float>(Width("Hi"), juce::jmax(12.0f, FontHeight())));

    // A tiny font still gets a 12-pixel line.
    m_Style = HTMLEditor_Style(6, juce::Colours::white);
    // The new style reaches the blocks only because LayOut builds the DOM again with it.
    LayOut("Hi", 500.0f);
    EXPECT_EQ(m_Engine.rootBlock->size.y, 12.0f);
}

TEST_F(HTMLEditorLayout, AWordThatDoesNotFitStartsTheNextLine)
{
    // One pixel too narrow for all three atoms side by side: the word and the space still fit, and
    // only the last word has to move.
    const float width = Width("alpha") + Width(" ") + Width("beta") - 1.0f;
    LayOut("alpha beta", width);

    auto* first = Find("alpha");
    auto* space = FindTag(HTMLEDITORTag_Space);
    auto* second = Find("beta");
    ASSERT_TRUE(first && space && second);

    EXPECT_EQ(second->position, juce::Point<float>(0.0f, first->size.y));
    EXPECT_TRUE(space->placed) << "the space stays at the end of the first line";
    EXPECT_EQ(space->position, juce::Point<float>(first->size.x, 0.0f));
}

TEST_F(HTMLEditorLayout, AWordWiderThanTheViewLeavesTheFirstLineEmptyAndOverflows)
{
    LayOut("Supercalifragilistic", 40.0f);
    auto* word = Find("Supercalifragilistic");
    ASSERT_NE(word, nullptr);
    // The word does not fit even on the untouched first line, so it moves down once. The empty
    // line left above it has the minimum height of 12, and the word is not split.
    EXPECT_EQ(word->position, juce::Point<float>(0.0f, 12.0f));
    EXPECT_GT(word->size.x, 40.0f);
}

TEST_F(HTMLEditorLayout, LineBreaks)
{
    LayOut("a<br> b", 500.0f);
    auto* space = FindTag(HTMLEDITORTag_Space);
    ASSERT_NE(space, nullptr);
    EXPECT_FALSE(space->placed) << "a space at a line start is dropped";
    EXPECT_EQ(space->size, juce::Point<float>());
    // The break belongs to the line it opens, so b stands on the second line, one font height
    // down.
    EXPECT_EQ(Find("b")->position, juce::Point<float>(0.0f, FontHeight()));

    LayOut("a<br/><br/>b", 500.0f);
    // The first break opens line two and the second opens line three, where b follows it. With a
    // font height of 20 that is y = 40.
    EXPECT_EQ(Find("b")->position.y, 2.0f * FontHeight()) << "one empty line between";
}

TEST_F(HTMLEditorLayout, ARuleAfterTextGetsALineOfItsOwnBelowAnEmptyBand)
{
    LayOut("a<hr>b", 300.0f);
    auto* text = Find("a");
    auto* rule = FindTag(HTMLEDITORTag_HR);
    ASSERT_TRUE(text && rule);
    EXPECT_EQ(rule->position.x, 0.0f);
    EXPECT_EQ(rule->size, juce::Point<float>(300.0f, FontHeight()));
    // The band between text and rule is as high as the rule, but at least 12. With a text line and
    // a rule of 20 each, the rule starts at 40.
    EXPECT_EQ(rule->position.y, text->size.y + juce::jmax(12.0f, rule->size.y));
    EXPECT_EQ(Find("b")->position.y, rule->position.y + rule->size.y) << "the next line follows the rule";
    EXPECT_EQ(m_Engine.rootBlock->size.x, 300.0f) << "a rule widens its container to the whole width";

    // A paragraph or heading after a rule starts on the next line, not beyond the rule's right end.
    LayOut("<hr><h3>Changes</h3>", 300.0f);
    auto* heading = FindTag(HTMLEDITORTag_H3);
    EXPECT_EQ(heading->absoluteBounds.getX(), 0.0f);
    EXPECT_GE(heading->absoluteBounds.getY(), FindTag(HTMLEDITORTag_HR)->absoluteBounds.getBottom());

    // After a line break the rule follows the break's line directly.
    LayOut("a<br><hr>", 300.0f);
    auto* lineBreak = FindTag(HTMLEDITORTag_BR);
    // No band is added here, because the rule meets a line that holds nothing but the break.
    EXPECT_EQ(FindTag(HTMLEDITORTag_HR)->position.y, lineBreak->position.y + lineBreak->size.y);
}

TEST_F(HTMLEditorLayout, ListItemsFollowEachOtherWithAGapAndAnIndentForTheBullets)
{
    LayOut("<ul><li>one</li><li>two</li></ul>after", 300.0f);
    auto* list = FindTag(HTMLEDITORTag_UL);
    auto* first = FindTag(HTMLEDITORTag_LI, 0);
    auto* second = FindTag(HTMLEDITORTag_LI, 1);
    ASSERT_TRUE(list && first && second);

    // Both lengths are measured in the letter o, so they grow with the font. If o is 11 wide and
    // oooo 44, two bullet widths left of the item is x = 22, still inside the indent.
    const float indent = Width("oooo");
    const float bullet = Width("o");
    EXPECT_EQ(list->absoluteBounds.getX(), indent);
    EXPECT_EQ(first->absoluteBounds.getX(), indent);
    EXPECT_GE(first->absoluteBounds.getX() - 2.0f * bullet, 0.0f) << "the bullet sits inside the indent";
    // List, items and following text lie at different levels of the tree, so they are compared by
    // absolute bounds. The gap of 12 stands between items and again, once, after the list.
    EXPECT_EQ(second->absoluteBounds.getY(), first->absoluteBounds.getBottom() + 12.0f);
    EXPECT_EQ(Find("after")->absoluteBounds.getX(), 0.0f) << "the indent ends with the list";
    EXPECT_EQ(Find("after")->absoluteBounds.getY(), list->absoluteBounds.getBottom() + 12.0f);
}

TEST_F(HTMLEditorLayout, AParagraphStartsAtTheCursorAndIsFollowedByAGap)
{
    LayOut("text<p>para</p>after", 500.0f);
    auto* paragraph = FindTag(HTMLEDITORTag_P);
    ASSERT_NE(paragraph, nullptr);
    // A paragraph opened behind text begins at the right end of that text, on the same line. Only
    // what comes after the paragraph is sent to a new line.
    EXPECT_EQ(paragraph->absoluteBounds.getPosition(), juce::Point<float>(Width("text"), 0.0f));
    EXPECT_EQ(Find("after")->absoluteBounds.getPosition(),
              juce::Point<float>(0.0f, paragraph->absoluteBounds.getBottom() + 12.0f));
}

TEST_F(HTMLEditorLayout, ACentredHeadingIsCentredInThePageWidth)
{
    // The news and help pages: a centred heading above left-aligned text, in a page much wider than either.
    LayOut("<h1 style='text-align:center'>Title<br>a wider second line</h1><p>left</p>", 600.0f);
    auto* heading = FindTag(HTMLEDITORTag_H1);
    auto* title = Find("Title");
    ASSERT_TRUE(heading && title);

    // The second line: the break and the words after it, one atom each.
    auto* lineStart = FindTag(HTMLEDITORTag_BR);
    auto* lineEnd = Find("line");
    ASSERT_TRUE(lineStart && lineEnd);
    EXPECT_EQ(lineStart->position.y, lineEnd->position.y);
    // Measured from the left edge of the break, which opens this line, to the right edge of its
    // last word.
    const float secondLine = lineEnd->position.x + lineEnd->size.x - lineStart->position.x;
    // Guards the centring checks: a line narrower than 400 must start beyond x = 100 to have its
    // centre at 300, so a left-aligned one cannot pass.
    ASSERT_LT(secondLine, 400.0f);

    EXPECT_EQ(heading->absoluteBounds.getX(), 0.0f);
    EXPECT_EQ(heading->size.x, 600.0f) << "a centred block spans the page";
    // Takes the first and last block of a line, so it serves a whole line as well as a single word
    // given twice.
    auto centreOf = [](const Block& first, const Block& last) {
        return (first.absoluteBounds.getX() + last.absoluteBounds.getRight()) * 0.5f;
    };
    EXPECT_NEAR(centreOf(*title, *title), 300.0f, 1.0f);
    EXPECT_NEAR(centreOf(*lineStart, *lineEnd), 300.0f, 1.0f);
    EXPECT_EQ(Find("left")->absoluteBounds.getX(), 0.0f) << "what follows keeps to the left";
    // A rule widens the root to the full width, but a centred block spans the page without doing
    // so. The viewer's fitted width is taken from this root size, so a centred heading must not
    // stretch it.
    EXPECT_LT(m_Engine.rootBlock->size.x, 600.0f) << "the page's natural width stays its content's";

    // Inside a list the room starts after the bullets' indent.
    LayOut("<ul><li><p style='text-align:center'>mid</p></li></ul>", 600.0f);
    auto* word = Find("mid");
    auto* list = FindTag(HTMLEDITORTag_UL);
    ASSERT_TRUE(word && list);
    const float indent = list->absoluteBounds.getX();
    // With an indent of 44 the room is 556 wide and its centre lies at 44 + 278 = 322, not at 300.
    EXPECT_NEAR(centreOf(*word, *word), indent + (600.0f - indent) * 0.5f, 1.0f);
}

TEST_F(HTMLEditorLayout, EntitiesAreDecodedExactly)
{
    LayOut("a&amp;b &LT;x &lt;&gt;&nbsp;y", 500.0f);
    auto& words = m_Document.root->children;
    // Three words and the two spaces between them; the non-breaking space makes no atom of its
    // own.
    ASSERT_EQ(words.size(), 5);
    EXPECT_EQ(words[0]->displayText, "a&b");
    // Maps each shown character to its offset in the source: a is at 0, the entity begins at 1 and
    // takes five characters, so b is at 6.
    EXPECT_EQ(words[0]->charPositions, juce::Array<int>({ 0, 1, 6 }));
    EXPECT_EQ(words[2]->displayText, "&LT;x") << "an entity in capitals is shown as written";
    EXPECT_EQ(words[4]->displayText, "<> y");
    // Find compares source text, so the word is looked up as it was written, while its width is
    // that of the decoded text.
    EXPECT_EQ(Find(words[4]->GetSourceText())->size.x, Width("<> y")) << "one word: never broken at the blank";
}

TEST_F(HTMLEditorLayout, CentringVerticallyMovesAShortRootDown)
{
    m_Document.Set("short");
    m_Document.CreateDOM(m_Style);
    // Called directly because LayOut passes no height: here the view is 100 high and the last
    // argument asks for centring.
    m_Engine.RecalcLayout(m_Document.root.get(), false, 300.0f, 100.0f, true);
    const auto& bounds = m_Engine.rootBlock->absoluteBounds;
    // A root 20 high starts at (100 - 20) / 2 = 40.
    EXPECT_FLOAT_EQ(bounds.getY(), (100.0f - bounds.getHeight()) * 0.5f);
}

TEST_F(HTMLEditorLayout, APageNestedFarBeyondTheDepthLimitIsLaidOutToThatDepth)
{
    juce::String source;
    // Walks over the tree such as _Search go one call deeper for each level, so the depth limit
    // also bounds the stack they need.
    for (int i = 0; i < 60000; ++i)
        source << "<p>";
    LayOut(source + "word", 400.0f);

    auto* word = Find("word");
    ASSERT_NE(word, nullptr);
    int containers = 0;
    for (auto* block = word->parent; block != nullptr; block = block->parent)
        ++containers;
    EXPECT_EQ(containers, HTMLEditor_Document::s_MaxDepth + 1); // the paragraphs and the root
    // Nested openings add neither indent nor gap, as the gap comes after a paragraph, so the word
    // stays in the corner.
    EXPECT_EQ(word->absoluteBounds.getPosition(), juce::Point<float>(0.0f, 0.0f));
}

//==============================================================================
namespace
{
class HTMLEditorImages : public testsupport::MessageLoopTest
{
protected:
    htmltest::TestImageCache m_Cache;
    // Holds a pointer to the cache, so it is declared after it and destroyed before it.
    HTMLEditor m_Viewer { &m_Cache, false, nullptr };

    // Looks only at direct children of the root; an image inside another element is not found. The
    // counter drops on images alone, because the tag is tested first.
    HTMLEditor_LayoutEngine::DisplayBlock* ImageBlock(int occurrence = 0)
    {
        for (auto* child : m_Viewer.layout.rootBlock->children)
            if (child->item->tag == HTMLEDITORTag_IMG && occurrence-- == 0)
                return child;
        return nullptr;
    }
};
} // namespace

TEST_F(HTMLEditorImages, AWideImageIsScaledDownAndEveryImageIsCentredInItsContainer)
{
    m_Cache.Add(2, 400, 100, juce::Colours::red);
    m_Cache.Add(3, 50, 20, juce::Colours::green);
    m_Viewer.setSize(210, 400); // content width 200
    m_Viewer.SetDocument("<img src=hres://2><br><img src=hres://3><br>some wider text line");

    auto* wide = ImageBlock(0);
    auto* small = ImageBlock(1);
    ASSERT_TRUE(wide && small);
    // The width is cut from 400 to 200, and the height follows by the same factor of one half,
    // from 100 to 50.
    EXPECT_EQ(wide->size, juce::Point<float>(200.0f, 50.0f));
    EXPECT_EQ(wide->position.x, 0.0f);

    const float containerWidth = m_Viewer.layout.rootBlock->size.x;
    EXPECT_EQ(small->size, juce::Point<float>(50.0f, 20.0f));
    // The offset is cut to whole pixels: in a container 200 wide it is (200 - 50) / 2 = 75.
    EXPECT_EQ(small->position.x, std::trunc((containerWidth - 50.0f) * 0.5f));
}

TEST_F(HTMLEditorImages, AnImageSharingItsLineIsNotMovedOverItsNeighbours)
{
    m_Cache.Add(3, 50, 20, juce::Colours::green);
    m_Viewer.setSize(410, 400);
    m_Viewer.SetDocument("<img src=hres://3>next to it<br>a line wide enough to make room");

    auto* image = ImageBlock();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->position.x, 0.0f);
    // The text begins at the image's right edge. The longer second line leaves room to centre the
    // image, but moving it would cover this word.
    EXPECT_EQ(m_Viewer.layout.rootBlock->children[1]->position.x, 50.0f);
}

TEST_F(HTMLEditorImages, AnImageInACentredContainerIsCentredOnce)
{
    m_Cache.Add(3, 50, 20, juce::Colours::green);
    m_Viewer.setSize(410, 400);
    m_Viewer.SetDocument("<div style='text-align:center'><img src=hres://3><br>a line wide enough to make room</div>");

    auto* container = m_Viewer.layout.rootBlock->children[0];
    auto* image = container->children[0];
    ASSERT_EQ(image->item->tag, HTMLEDITORTag_IMG);
    // Both the container's alignment and the rule for an image alone on its line could move it. In
    // a container 400 wide the offset must be 175, which only a single shift gives.
    EXPECT_EQ(image->position.x, std::trunc((container->size.x - 50.0f) * 0.5f));
}

TEST_F(HTMLEditorImages, AnUnknownImageTakesNoSpace)
{
    m_Viewer.setSize(410, 400);
    m_Viewer.SetDocument("a<img src=hres://999>b");
    auto* image = ImageBlock();
    ASSERT_NE(image, nullptr);
    // The cache returns nothing for an unknown id, yet the image keeps its block, with no size.
    EXPECT_EQ(image->size, juce::Point<float>());

    const auto& children = m_Viewer.layout.rootBlock->children;
    EXPECT_EQ(children.getLast()->position.x, children.getFirst()->size.x) << "b follows a directly";
}
