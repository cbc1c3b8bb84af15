#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/MessageLoop.h"
#include "widgets/look/StretchableColumn.h"
#include "widgets/look/StretchableRow.h"

namespace
{
std::unique_ptr<juce::XmlElement> Parse(const char* text)
{
    auto element = juce::parseXML(juce::String(text));
    EXPECT_NE(element, nullptr) << text;
    return element;
}

void ExpectSameXml(const juce::XmlElement& actual, const char* expected)
{
    auto wanted = Parse(expected);
    ASSERT_NE(wanted, nullptr);
    EXPECT_TRUE(actual.isEquivalentTo(wanted.get(), false))
        << "got " << actual.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()) << "\nwanted "
        << expected;
}

// The example layout: a row of a column (two panes split by a bar), a bar and a list.
// The row's inner area is 1010 x 610 pixels.
class StretchExample : public testsupport::MessageLoopTest
{
protected:
    StretchExample()
    {
        m_Column.AddComponent(&m_TopPane, 50, -1.0, -0.5);
        m_Column.AddComponent(&m_BottomPane, 50, -1.0, -0.5);
        m_Row.AddComponent(&m_Column, 100, -0.5, 0);
        m_Row.AddComponent(&m_List, 100, -0.5, 0);
    }

    void LayOut()
    {
        m_Row.setSize(1018, 618);
        m_Row.resized();
    }

    juce::Component m_TopPane, m_BottomPane, m_List;
    StretchableColumn m_Column;
    StretchableRow m_Row;
};

constexpr const char* kExample =
    "<row><col pos=\"0\"><col><row pos=\"0\"/><row pos=\"300\"/><row pos=\"310\"/></col></col>"
    "<col pos=\"500\"/><col pos=\"510\"/></row>";
} // namespace

TEST_F(StretchExample, WritesOneEntryPerItemWithBarsAndNestedColumn)
{
    LayOut();
    // 2 components give 3 items: the bar sits between two halves of the 1010 pixels.
    auto settings = m_Row.GetGridSettings();
    ExpectSameXml(*settings, "<row><col pos=\"0\"><col><row pos=\"0\"/><row pos=\"296\"/><row pos=\"306\"/></col>"
                             "</col><col pos=\"500\"/><col pos=\"510\"/></row>");
    EXPECT_EQ(m_Column.getBounds(), juce::Rectangle<int>(4, 4, 500, 610));
    EXPECT_EQ(m_List.getBounds(), juce::Rectangle<int>(514, 4, 500, 610));
}

TEST_F(StretchExample, ExampleRoundTripsAndMovesTheComponents)
{
    LayOut();
    auto element = Parse(kExample);
    ASSERT_NE(element, nullptr);

    m_Row.RestoreGridSettings(element.get());
    m_Row.resized();

    ExpectSameXml(*m_Row.GetGridSettings(), kExample);
    // The column's inner area starts 4 pixels inside it.
    EXPECT_EQ(m_TopPane.getBounds(), juce::Rectangle<int>(4, 4, 492, 300));
    EXPECT_EQ(m_BottomPane.getBounds(), juce::Rectangle<int>(4, 314, 492, 292));
}

TEST_F(StretchExample, MovedSplitIsWrittenBack)
{
    LayOut();
    auto element = Parse("<row><col pos=\"0\"/><col pos=\"300\"/><col pos=\"310\"/></row>");
    m_Row.RestoreGridSettings(element.get());
    m_Row.resized();
    EXPECT_EQ(m_Column.getWidth(), 300);
    EXPECT_EQ(m_List.getBounds(), juce::Rectangle<int>(314, 4, 700, 610));

    // The layout manager clamps to the items' minimums (the list keeps 100 pixels).
    m_Row.RestoreGridSettings(Parse("<row><col/><col pos=\"5\"/></row>").get());
    m_Row.resized();
    EXPECT_EQ(m_Column.getWidth(), 100);
    m_Row.RestoreGridSettings(Parse("<row><col/><col pos=\"1000\"/></row>").get());
    m_Row.resized();
    EXPECT_EQ(m_Column.getWidth(), 900);
}

TEST_F(StretchExample, RestoreReadsPositionsLeniently)
{
    struct Case
    {
        const char* element;
        int columnWidth; // the bar's position
    };
    const Case cases[] = {
        { "<row><col/><col pos=\"312abc\"/></row>", 312 }, // reading stops at the first non-digit
        { "<row><col/><col pos=\"  320\"/></row>", 320 },  // leading blanks are skipped
        { "<row><col/><col pos=\"-40\"/></row>", 320 },    // negative: ignored, the split stays
        { "<row><col/><col/></row>", 320 },                // no position: stays
        { "<row><col/><col pos=\"abc\"/></row>", 100 },    // no digits: 0, clamped to the minimum
        { "<row><col/><row pos=\"400\"/></row>", 100 },    // wrong tag: skipped
        { "<row><col pos=\"300\"/><col pos=\"300\"/></row>", 300 },
    };
    LayOut();
    for (const auto& c : cases)
    {
        m_Row.RestoreGridSettings(Parse(c.element).get());
        m_Row.resized();
        EXPECT_EQ(m_Column.getWidth(), c.columnWidth) << c.element;
    }
    m_Row.RestoreGridSettings(nullptr);
    m_Row.resized();
    EXPECT_EQ(m_Column.getWidth(), 300);
}

TEST_F(StretchExample, EveryChildCountsForTheItemIndex)
{
    LayOut();
    // The first child has another tag: the "col" entries keep their indexes (1 is the bar, 2 the list),
    // so nothing is shifted onto the column.
    m_Row.RestoreGridSettings(Parse("<row><other pos=\"700\"/><col pos=\"250\"/><col pos=\"260\"/></row>").get());
    m_Row.resized();
    EXPECT_EQ(m_Column.getWidth(), 250);
    EXPECT_EQ(m_List.getX(), 4 + 260);
}

TEST_F(StretchExample, NestedElementOfAnItemThatIsNoColumnIsIgnored)
{
    LayOut();
    // Item 2 is the list, not a column: its nested element must not reach the column.
    m_Row.RestoreGridSettings(
        Parse("<row><col pos=\"0\"/><col pos=\"400\"/><col pos=\"410\"><col><row/><row pos=\"100\"/></col></col>"
              "</row>")
            .get());
    m_Row.resized();
    EXPECT_EQ(m_Column.getWidth(), 400);
    EXPECT_EQ(m_TopPane.getHeight(), 296);
}

TEST_F(StretchExample, PositionsRestoredBeforeTheFirstLayoutApplyThen)
{
    // Restoring right after building, before the window has a size, must not spoil the proportional sizes.
    m_Row.RestoreGridSettings(Parse(kExample).get());
    LayOut();
    ExpectSameXml(*m_Row.GetGridSettings(), kExample);
    EXPECT_EQ(m_List.getBounds(), juce::Rectangle<int>(514, 4, 500, 610));

    // And the proportions still follow a resize.
    m_Row.setSize(2018, 618);
    EXPECT_GT(m_Column.getWidth(), 500);
    EXPECT_EQ(m_List.getRight(), 2014);
}

TEST(StretchColumn, EveryComponentSlotAndBarIsAnEntry)
{
    testsupport::MessageLoop loop;
    juce::Component top, bottom;
    StretchableColumn column;
    column.AddComponent(&top, 20, -1.0, -0.5);
    column.AddComponent(nullptr, 20, -1.0, -0.5); // an empty slot keeps its item
    column.AddComponent(&bottom, 20, -1.0, -0.5);
    column.setSize(208, 318);

    // 3 components, 5 items; a bar's entry holds the bar's own position.
    auto settings = column.GetGridSettings();
    EXPECT_TRUE(settings->hasTagName("col"));
    ASSERT_EQ(settings->getNumChildElements(), 5);
    juce::Array<int> positions;
    for (auto* entry : settings->getChildIterator())
    {
        EXPECT_TRUE(entry->hasTagName("row"));
        positions.add(entry->getIntAttribute("pos", -1));
    }
    EXPECT_EQ(positions,
              juce::Array<int>({ 0, top.getHeight(), top.getHeight() + 10, bottom.getY() - 14, bottom.getY() - 4 }));
}

TEST(StretchColumn, RowNestedInColumnRoundTrips)
{
    testsupport::MessageLoop loop;
    juce::Component left, right, bottom;
    StretchableRow row;
    row.AddComponent(&left, 20, -0.5, 0);
    row.AddComponent(&right, 20, -0.5, 0);
    StretchableColumn column;
    column.AddComponent(&row, 20, -1.0, -0.5);
    column.AddComponent(&bottom, 20, -1.0, -0.5);
    column.setSize(208, 318);

    const auto written = column.GetGridSettings();
    auto* nested = written->getChildElement(0)->getFirstChildElement();
    ASSERT_NE(nested, nullptr);
    EXPECT_TRUE(nested->hasTagName("row"));
    EXPECT_EQ(nested->getNumChildElements(), 3);

    const char* saved = "<col><row pos=\"0\"><row><col pos=\"0\"/><col pos=\"60\"/><col pos=\"70\"/></row></row>"
                        "<row pos=\"100\"/><row pos=\"110\"/></col>";
    column.RestoreGridSettings(Parse(saved).get());
    column.resized();
    EXPECT_EQ(row.getBounds(), juce::Rectangle<int>(4, 4, 200, 100));
    EXPECT_EQ(left.getBounds(), juce::Rectangle<int>(4, 4, 60, 92));
    EXPECT_EQ(bottom.getBounds(), juce::Rectangle<int>(4, 114, 200, 200));
    ExpectSameXml(*column.GetGridSettings(), saved);
}
