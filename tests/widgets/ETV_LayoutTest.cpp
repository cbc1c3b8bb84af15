/*
 * Runs markup through the parser, the style resolution and the layout, then checks the tags and
 * the pieces the renderer holds. LayOut does the whole chain, and the tests read the tree it
 * returns or look at the pieces through Items and TextItem. Parser and renderer are shared by the
 * calls within a test, so results have to be read before the next LayOut replaces them. Expected
 * positions are computed from the measured font, which keeps them independent of the fonts
 * installed.
 */
#include "tests/support/MessageLoop.h"
#include "tests/widgets/HTMLEditor_TestSupport.h"
#include "widgets/markup/ETV_Parser.h"
#include "widgets/markup/ETV_Renderer.h"
#include "widgets/markup/ETV_ResourceCache.h"
#include "widgets/markup/HTMLEditor_LinkOpener.h"

#include <cmath>

namespace
{
juce::StringArray Strings(std::initializer_list<juce::String> strings)
{
    juce::StringArray array;
    for (auto& s : strings)
        array.add(s);
    return array;
}

/** Parses, resolves styles and lays a text out between 0 and the width, like the viewer does. */
class ETVLayout : public testsupport::MessageLoopTest
{
protected:
    ETV_Tag& LayOut(const juce::String& text, int width, const ETV_Style& rootStyle = {})
    {
        // The old pieces go before the old tree, because a text piece keeps a pointer to its tag.
        m_Renderer.DeleteItems();
        m_Parser.CreateRoot();
        // The style has to be on the root before styles are resolved, since the elements inherit
        // from it.
        m_Parser.GetRoot()->m_Style = rootStyle;
        m_Parser.ParseContent(text);
        auto& root = *m_Parser.GetRoot();
        root.PrepareDOM();
        root.CalcLayout(0, width, 0, 0, &m_Renderer);
        return root;
    }

    /** The shown pieces as "text@x,y,w" (bullets as "*@x,y,w"). */
    juce::StringArray Items() const
    {
        juce::StringArray items;
        // The pieces are listed in the renderer's order, so comparing the whole list checks the
        // order as well as the places.
        for (auto* item : m_Renderer.GetItems())
        {
            auto* text = dynamic_cast<ETV_RendererText*>(item);
            items.add((text != nullptr ? text->m_Text : juce::String("*")) + "@"
                      + juce::String(item->m_Rectangle.getX()) + "," + juce::String(item->m_Rectangle.getY()) + ","
                      + juce::String(item->m_Rectangle.getWidth()));
        }
        return items;
    }

    // Returns the first piece whose stored text matches exactly, or null. The stored text can
    // differ from what is drawn: an underscore may stand where a blank is shown.
    ETV_RendererText* TextItem(const juce::String& text) const
    {
        for (auto* item : m_Renderer.GetItems())
            if (auto* t = dynamic_cast<ETV_RendererText*>(item); t != nullptr && t->m_Text == text)
                return t;
        return nullptr;
    }

    static int Width(const juce::Font& font, const juce::String& text)
    {
        // Rounded up to whole pixels, as the widths of the pieces are; rounding down would give
        // expected values one pixel too small.
        return (int) std::ceil(font.getStringWidthFloat(text));
    }

    /** The font of plain text in the default root style (size index absent: height 12). */
    juce::Font m_Font = ETV_Style().GetFont();
    // The order matters: the parser takes the address of the cache, and members are destroyed in
    // reverse, so the renderer goes first and the cache last.
    ETV_ResourceCache m_Cache;
    ETV_Parser m_Parser { &m_Cache };
    ETV_Renderer m_Renderer;
};
} // namespace

TEST_F(ETVLayout, FontHeightsFollowTheSizeIndexAndNeverBecomeInfinite)
{
    struct Case
    {
        const char* size; // null: absent
        float height;
    };
    // The height is 100 divided by the index in whole numbers, so 100 / 6 gives 16. 100 / 101
    // gives 0, which is raised to 0.1, and indexes of 0 or less end at 0.1 too.
    const Case cases[] = {
        { nullptr, 12.0f }, { "1", 100.0f }, { "2", 50.0f },  { "4", 25.0f }, { "5", 20.0f },
        { "6", 16.0f },     { "100", 1.0f }, { "101", 0.1f }, { "0", 0.1f },  { "-3", 0.1f },
    };

    for (auto& c : cases)
    {
        ETV_Style style;
        // An absent index is not the same as 0: the first gives height 12, the second 0.1.
        if (c.size != nullptr)
            style.setValue(ETV_Style::FontSize, juce::String(c.size).getIntValue());
        const float height = style.GetFont().getHeight();
        EXPECT_TRUE(std::isfinite(height)) << (c.size ? c.size : "absent");
        EXPECT_FLOAT_EQ(height, c.height) << (c.size ? c.size : "absent");
    }

    // Heading names set the index; an absurdly long number saturates instead of overflowing.
    auto& root = LayOut("<h1>a</h1><H4>b</H4><h6>c</h6><h0>d</h0><h99999999999999>e</h99999999999999><hx>f</hx>", 500);
    // The name hx has no number, so no index is set and the height stays 12, whereas h0 sets index
    // 0 and gets 0.1. The saturated number is far above 100 and also ends at 0.1.
    const float expected[] = { 100.0f, 25.0f, 16.0f, 0.1f, 0.1f, 12.0f };
    ASSERT_EQ(root.m_Children.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(root.m_Children[i]->m_Style.GetFont().getHeight(), expected[i]) << i;
}

TEST_F(ETVLayout, StylesAreInheritedAndReplaced)
{
    ETV_Style grey;
    grey.SetColour(ETV_Style::FgColour, juce::Colour(0xff808080));
    auto& root =
        LayOut("<i><b>x</b></i><b><i>y</i></b><u>z</u><a href=q>w</a>"
               "<span style='background-color:#102030'><span style='background-color: red'>v</span></span>"
               "<span style='background-color:#80102030'>s</span><span style='background-color:#00102030'>t</span>"
               "<span style='text-align: center; font-weight: bold'>u</span>",
               500, grey);
    auto& c = root.m_Children;
    ASSERT_EQ(c.size(), 8);

    EXPECT_EQ(c[0]->m_Children[0]->m_Style.getIntValue(ETV_Style::FontStyle), 1) << "bold inside italic is bold only";
    EXPECT_EQ(c[1]->m_Children[0]->m_Style.getIntValue(ETV_Style::FontStyle), 2);
    EXPECT_EQ(c[2]->m_Style.getIntValue(ETV_Style::FontStyle), 4);

    EXPECT_EQ(c[3]->m_Style.GetTextColour(), juce::Colour(0xffa4a4a4)) << "128 lightens to 164";
    EXPECT_EQ(c[3]->m_Style.getIntValue(ETV_Style::FontStyle), 4);
    EXPECT_EQ(c[3]->m_Children[0]->m_Style.GetTextColour(), juce::Colour(0xffa4a4a4)) << "inherited by the text";

    EXPECT_EQ(c[4]->m_Style.GetBackgroundColour(), juce::Colour(0xff102030));
    EXPECT_EQ(c[4]->m_Children[0]->m_Style.GetBackgroundColour(), juce::Colours::transparentBlack)
        << "a colour name clears an inherited background";
    // The first pair of an eight-digit colour counts as transparency, so alpha is 255 minus it:
    // 0x80 is 128 and gives 127, or 0x7f. In the next check 0x00 gives 255, fully opaque.
    EXPECT_EQ(c[5]->m_Style.GetBackgroundColour(), juce::Colour(0x7f102030));
    EXPECT_EQ(c[6]->m_Style.GetBackgroundColour(), juce::Colour(0xff102030));
    EXPECT_TRUE(c[7]->m_Style.IsCentred());
    // One style attribute can carry several declarations, and a bold font weight sets the same
    // value 1 as a B element.
    EXPECT_EQ(c[7]->m_Style.getIntValue(ETV_Style::FontStyle), 1);

    // Lightening black and white, and a link without any colour.
    ETV_Style black;
    // Pure green covers both ends of the range in one colour. Each channel moves about 28 percent
    // of its way towards 255: 0 becomes 72, which is 0x48, and 255 stays. The 128 above moved by
    // 36 of 127 to 164.
    black.SetColour(ETV_Style::FgColour, juce::Colour(0xff00ff00));
    EXPECT_EQ(LayOut("<a>x</a>", 500, black).m_Children[0]->m_Style.GetTextColour(), juce::Colour(0xff48ff48));
    EXPECT_EQ(LayOut("<a>x</a>", 500).m_Children[0]->m_Style.GetTextColour(), juce::Colours::white);
}

TEST_F(ETVLayout, ARunThatFitsIsOneItemAndWrapsOnlyWhenItDoesNot)
{
    const juce::String run = "three short words";
    const int width = Width(m_Font, run);

    // The width equals the measured run exactly, so a run that just fits must not wrap.
    LayOut("<p>" + run + "</p>", width);
    EXPECT_EQ(Items(), Strings({ run + "@0,0," + juce::String(width) }));

    // One pixel less forces a break before the last word. The blank at the break belongs to
    // neither piece, so both widths are those of the bare words.
    LayOut("<p>" + run + "</p>", width - 1);
    const int lh = (int) m_Font.getHeight();
    EXPECT_EQ(Items(), Strings({ "three short@0,0," + juce::String(Width(m_Font, "three short")),
                                 "words@0," + juce::String(lh) + "," + juce::String(Width(m_Font, "words")) }));
}

TEST_F(ETVLayout, ANonBreakingSpaceAfterABoldWordShowsOneBlankWhetherTheRunFitsOrWraps)
{
    ETV_Style bold;
    bold.setValue(ETV_Style::FontStyle, 1);
    const int boldWidth = Width(bold.GetFont(), "Bold");

    LayOut("<p><b>Bold</b>&nbsp;text more</p>", 1000);
    // A run that fits is kept in one piece, with the non-breaking space stored as an underscore.
    auto* fitting = TextItem("_text more");
    ASSERT_NE(fitting, nullptr);
    EXPECT_EQ(fitting->m_Rectangle.getX(), boldWidth);

    // Narrow enough that the whole run wraps, wide enough for its first word.
    LayOut("<p><b>Bold</b>&nbsp;text more</p>", boldWidth + Width(m_Font, " text") + 2);
    // When the run is split into words, the same space is stored as a real blank. It still belongs
    // to the first word, so that piece starts right after the bold one in both cases.
    auto* wrapped = TextItem(" text");
    ASSERT_NE(wrapped, nullptr) << Items().joinIntoString(" | ");
    EXPECT_EQ(wrapped->m_Rectangle.getX(), boldWidth);
    ASSERT_NE(TextItem("more"), nullptr);
    EXPECT_EQ(TextItem("more")->m_Rectangle.getPosition(), juce::Point<int>(0, (int) m_Font.getHeight()));
}

TEST_F(ETVLayout, AnUnderscoreIsABlankWhereALineMayBreak)
{
    // There is room for the first word and two pixels more, so the second has to move to the next
    // line. The underscore is dropped at the break, just as a blank would be.
    LayOut("<p>left_right</p>", Width(m_Font, "left") + 2);
    EXPECT_EQ(Items().size(), 2);
    EXPECT_NE(TextItem("left"), nullptr);
    EXPECT_NE(TextItem("right"), nullptr);

    // Shown as a blank when it stays in one piece.
    LayOut("<p>a_b</p>", 500);
    auto* item = TextItem("a_b");
    ASSERT_NE(item, nullptr);
    // A component draws within its own size, so the piece gets the size of its rectangle before it
    // is rendered.
    item->setSize(item->m_Rectangle.getWidth(), item->m_Rectangle.getHeight());
    // The reference piece uses the same tag and rectangle, so it has the same font and colours and
    // differs in the text alone.
    ETV_RendererText blank(item->m_pTag, item->m_Rectangle, "a b");
    blank.setSize(item->getWidth(), item->getHeight());
    const auto shown = htmltest::RenderOf(*item);
    const auto expected = htmltest::RenderOf(blank);
    // All pixels are gathered into one flag, so a difference is reported once and not for each
    // pixel.
    bool same = true;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            same = same && shown.getPixelAt(x, y) == expected.getPixelAt(x, y);
    EXPECT_TRUE(same) << "drawn exactly like a blank";
}

TEST_F(ETVLayout, LineBreaksRulesAndLists)
{
    const int lh = (int) m_Font.getHeight();

    LayOut("<p>a<br>b<br><br>c</p>", 500);
    EXPECT_EQ(TextItem("b")->m_Rectangle.getPosition(), juce::Point<int>(0, lh));
    // Counted in lines, a is on 0 and b on 1; the two breaks leave 2 empty and put c on 3.
    EXPECT_EQ(TextItem("c")->m_Rectangle.getPosition(), juce::Point<int>(0, 3 * lh))
        << "two breaks leave one empty line";

    auto& withRule = LayOut("<p>a<hr>b</p>", 300);
    // The first child is the P and its second child the rule, after the text a. The rule is 33
    // high, so b starts at one line height plus 33.
    auto& rule = *withRule.m_Children[0]->m_Children[1];
    EXPECT_EQ(rule.m_Box, juce::Rectangle<int>(0, lh, 300, 33)) << "a rule takes a line of its own";
    EXPECT_EQ(TextItem("b")->m_Rectangle.getPosition(), juce::Point<int>(0, lh + 33));

    auto& atStart = LayOut("<p><hr>b</p>", 300);
    EXPECT_EQ(atStart.m_Children[0]->m_Children[0]->m_Box.getY(), 0) << "no break before a rule at the line start";

    LayOut("<p>lead<ul><li>one</li><li>two</li></ul>after</p>", 300);
    EXPECT_EQ(
        Items(),
        Strings({ "lead@0,0," + juce::String(Width(m_Font, "lead")), "*@0," + juce::String(lh) + "," + juce::String(lh),
                  "one@" + juce::String(lh) + "," + juce::String(lh) + "," + juce::String(Width(m_Font, "one")),
                  "*@0," + juce::String(2 * lh) + "," + juce::String(lh),
                  "two@" + juce::String(lh) + "," + juce::String(2 * lh) + "," + juce::String(Width(m_Font, "two")),
                  "after@0," + juce::String(3 * lh) + "," + juce::String(Width(m_Font, "after")) }));
}

TEST_F(ETVLayout, AnUnreadableImageTakesNoSpace)
{
    auto& root = LayOut("<p>a<img src='/nonexistent/picture.png'>b</p>", 300);
    auto& image = *root.m_Children[0]->m_Children[1];
    // The image still starts a new line but adds no height, so b is one line height down instead
    // of beside a.
    EXPECT_EQ(image.m_Box.getHeight(), 0);
    EXPECT_EQ(TextItem("b")->m_Rectangle.getY(), (int) m_Font.getHeight()) << "only the line break before it";
}

TEST_F(ETVLayout, AClickOnAnyPieceOfALinkOpensItsTargetWithAnyButton)
{
    juce::StringArray opened;
    // SetHandler is static, so the handler is shared beyond this test. It returns the previous
    // one, which is kept to be put back.
    auto previous = HTMLEditor_LinkOpener::SetHandler([&](const juce::String& target) {
        opened.add(target);
        return true;
    });

    LayOut("<ul><li><a href='https://example.com/Notes'>linked <b>bold</b></a></li><li>plain</li></ul>", 500);
    const auto& items = m_Renderer.GetItems();
    // In order: the bullet, "linked ", "bold", the second bullet and "plain". The indexes 1 and 4
    // used below rely on this.
    ASSERT_EQ(items.size(), 5);

    // The right button shows that the link does not depend on the left one.
    const auto rightButton = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    for (auto* item : items)
    {
        const auto now = juce::Time::getCurrentTime();
        item->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, rightButton, 0.0f, 0.0f,
                                         0.0f, 0.0f, 0.0f, item, item, now, {}, now, 1, false));
    }

    EXPECT_EQ(opened, Strings({ "https://example.com/Notes", "https://example.com/Notes" }))
        << "the two text pieces of the link, not its bullet or the plain item";
    EXPECT_EQ(items[1]->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
    EXPECT_EQ(items[4]->getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));

    // Targets the allow-list refuses never reach the handler.
    opened.clear();
    // The refused link still produces a piece that can be pressed, so the empty list shows the
    // target was stopped after the press.
    LayOut("<p><a href='file:///etc/passwd'>local</a></p>", 500);
    m_Renderer.GetItems()[0]->mouseDown(htmltest::MouseAt(*m_Renderer.GetItems()[0], {}));
    EXPECT_TRUE(opened.isEmpty());

    // The handler set above refers to a local list, so it must not stay in place once the test
    // ends.
    HTMLEditor_LinkOpener::SetHandler(std::move(previous));
}
