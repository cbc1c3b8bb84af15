/*
 * Checks how the markup viewer picks a layout width, centres its content, caps its height and
 * reacts to images that load later. The tests give the viewer a size and then markup, and read the
 * resulting items, offsets and root box back from its content component. Layout results are read
 * straight after those calls, while image results arrive only once the fixture's message loop
 * runs.
 */
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"
#include "widgets/markup/EnhancedTextViewer.h"

namespace
{
class EnhancedTextViewerTest : public testsupport::MessageLoopTest
{
protected:
    // Copies the rectangles by value, so the snapshot stays comparable after a later layout has
    // moved or replaced the items.
    juce::Array<juce::Rectangle<int>> ItemBounds()
    {
        juce::Array<juce::Rectangle<int>> bounds;
        for (auto* item : m_Viewer.GetContent().GetItems())
            bounds.add(item->getBounds());
        return bounds;
    }

    // Tests add this to the width they want: a view of Thickness() + 300 leaves 300 for the text.
    int Thickness() { return m_Viewer.GetViewport().getScrollBarThickness(); }

    EnhancedTextViewer m_Viewer { 0.7f };
};

juce::String LongText(int words)
{
    juce::String text;
    for (int i = 0; i < words; ++i)
        text << "word" << i << " ";
    return "<p>" + text + "</p>";
}
} // namespace

TEST_F(EnhancedTextViewerTest, AViewNarrowerThanTenLaysNothingOut)
{
    // Leaves 9 pixels beside the scroll bar, one below the limit.
    m_Viewer.setSize(Thickness() + 9, 200);
    m_Viewer.SetContent("<p>text</p>");
    EXPECT_TRUE(m_Viewer.GetContent().GetItems().isEmpty());

    // Only the size changes here, so the markup set earlier must have been kept and is laid out by
    // the resize.
    m_Viewer.setSize(Thickness() + 200, 200);
    EXPECT_FALSE(m_Viewer.GetContent().GetItems().isEmpty());
}

TEST_F(EnhancedTextViewerTest, AShortCentredTextStopsAtTheFirstWidthAndIsCentredBothWays)
{
    const juce::String text = "<h4 style='text-align:center'>Warning<br><b>!</b>&nbsp;Check the output</h4>";
    m_Viewer.SetCentreVertically(true);
    m_Viewer.setSize(Thickness() + 400, 301);
    m_Viewer.SetContent(text);

    const int available = 400;
    // 400 * 0.7 gives 280, so the expected left offset is (400 - 280) / 2 = 60.
    const int firstWidth = (int) (available * 0.7f);
    auto& content = m_Viewer.GetContent();
    const int height = content.m_pRoot->m_Box.getHeight();

    // The content height is known only after a layout, so the parity is corrected afterwards. With
    // a height of 41, 301 - 41 = 260 is even, and 302 makes it 261.
    if ((301 - height) % 2 == 0)
        m_Viewer.setSize(Thickness() + 400, 302); // an odd difference ends the search at once

    EXPECT_EQ(m_Viewer.GetLayoutWidth(), firstWidth);
    EXPECT_EQ(content.m_XOffset, (available - firstWidth) / 2);
    EXPECT_EQ(content.m_YOffset, (m_Viewer.getHeight() - height) / 2);

    // Each centred line sits in the middle of the view.
    for (auto* item : content.GetItems())
        if (item->m_Rectangle.getX() == 0)
        {
            // An item at x 0 in layout coordinates starts a line. The line's right edge is the
            // largest one among the items with the same y, because a line can hold several items.
            const auto* line = item;
            int right = line->getRight();
            for (auto* other : content.GetItems())
                if (other->m_Rectangle.getY() == line->m_Rectangle.getY())
                    right = juce::jmax(right, other->getRight());
            EXPECT_NEAR((line->getX() + right) / 2.0, available / 2.0, 1.0);
        }
}

TEST_F(EnhancedTextViewerTest, ALongTextEndsAtTheFullWidth)
{
    m_Viewer.setSize(Thickness() + 300, 100);
    m_Viewer.SetContent(LongText(200));
    // The first width would be 210; the text needs more room, so the search goes on to 300 and
    // leaves no side offset.
    EXPECT_EQ(m_Viewer.GetLayoutWidth(), 300);
    EXPECT_EQ(m_Viewer.GetContent().m_XOffset, 0);
    EXPECT_GT(m_Viewer.GetContent().getHeight(), 100) << "scrolls";
}

TEST_F(EnhancedTextViewerTest, ContentTallerThanTheLimitIsCutOff)
{
    m_Viewer.setSize(Thickness() + 100, 100);
    m_Viewer.SetContent(LongText(3000));
    // Proves that the text really exceeds the limit. The root box keeps its full height and only
    // the component is cut.
    EXPECT_GT(m_Viewer.GetContent().m_pRoot->m_Box.getHeight(), EnhancedTextViewer::MaxContentHeight);
    EXPECT_EQ(m_Viewer.GetContent().getHeight(), EnhancedTextViewer::MaxContentHeight);
}

TEST_F(EnhancedTextViewerTest, AnImageThatFailsToDecodeCausesOneMoreIdenticalLayout)
{
    testsupport::TempFolder folder("etv-viewer");
    const juce::String broken(folder.WriteFile("broken.png", "garbage").string());

    m_Viewer.setSize(Thickness() + 300, 200);
    m_Viewer.SetContent("<p>before<img src='" + broken + "'>after</p>");
    // Taken before the loop runs, so it shows the layout made before the cache reports the failed
    // image.
    const auto before = ItemBounds();

    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } changes;
    m_Viewer.GetCache().addChangeListener(&changes);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return changes.count == 1; }, 60000));
    // The listener is a local, while the cache is reached through the fixture's viewer and
    // outlives it, so it must be deregistered here.
    m_Viewer.GetCache().removeChangeListener(&changes);

    EXPECT_EQ(ItemBounds(), before);
}

TEST_F(EnhancedTextViewerTest, AnImageThatArrivesMovesTheTextBelowIt)
{
    testsupport::TempFolder folder("etv-viewer");
    juce::Image picture(juce::Image::ARGB, 40, 30, true);
    picture.clear(picture.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream(picture, png);
    const juce::String path((folder / "p.png").string());
    ASSERT_TRUE(juce::File(path).replaceWithData(png.getData(), png.getDataSize()));

    m_Viewer.setSize(Thickness() + 300, 400);
    m_Viewer.SetContent("<p><img src='" + path + "'>below</p>");
    // Fetches the last item afresh on each poll, since a new layout may replace the items. The
    // picture is 30 high, so the text reaches y 30 once its size is known.
    auto lastItemY = [&] { return m_Viewer.GetContent().GetItems().getLast()->m_Rectangle.getY(); };

    ASSERT_TRUE(m_Loop.RunUntil([&] { return lastItemY() == 30; }, 60000)) << lastItemY();
}

TEST_F(EnhancedTextViewerTest, NewContentReplacesTheOld)
{
    m_Viewer.setSize(Thickness() + 300, 200);
    m_Viewer.SetContent("<p>first text</p>");
    m_Viewer.SetContent("<p>x</p>");
    // Stops the test before the index and cast below if the count is wrong; one item also rules
    // out leftovers of the first text.
    ASSERT_EQ(m_Viewer.GetContent().GetItems().size(), 1);
    EXPECT_EQ(dynamic_cast<ETV_RendererText*>(m_Viewer.GetContent().GetItems()[0])->m_Text, "x");

    m_Viewer.SetContent({});
    EXPECT_TRUE(m_Viewer.GetContent().GetItems().isEmpty());
}
