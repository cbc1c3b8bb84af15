/*
 * Checks where the help layer puts its bubbles by laying them out in a real window and reading
 * their bounds back. The usual test places widgets with Add, loads texts through UseHelp or
 * UseHelpFile, shows an overlay and inspects the result through Bubble. Widgets and help file must
 * both be in place before the overlay is shown, because its bubbles are made from the two
 * together. The show and hide calls are static and name no layer, so they act on the one the
 * fixture owns. Desk and layer share their origin, so widget and bubble coordinates compare
 * directly.
 */
#include "foundation/WorkingModeMonitor.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/widgets/HelpTestSupport.h"
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/help/BuiltInHelpFile.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/help/HelpProvider.h"

#include <memory>

using namespace helptest;

namespace
{
// Initialised with the other statics, so the display is set up before a fixture opens its window.
const auto* const s_Display = testsupport::X11TestDisplay();

/** A widget that offers help and draws a labelled box. */
struct HelpWidget : juce::Component
{
    // The label is kept as the component's name, which is what paint() draws; it may be empty.
    HelpWidget(int helpId, const juce::String& label) : handler(this, helpId) { setName(label); }
    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colour(0xff475c66));
        g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
        g.setColour(juce::Colour(0xffb3b3b3));
        g.setFont(16.0f);
        g.drawText(getName(), getLocalBounds(), juce::Justification::centred);
    }
    // A member, so it is destroyed while the Component base it points to still exists.
    HelpHandler handler;
};

struct Desk : juce::Component
{
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff1d2325));
        g.setColour(juce::Colour(0xff252b2e));
        g.fillRect(0, 0, getWidth(), 56);
    }
};

// Text without forced breaks, so a large count makes a bubble wide. Words(2) gives "word0 word1 ",
// trailing space included.
juce::String Words(int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text << "word" << i << " ";
    return text;
}

// A break after each line makes the count drive the bubble's height instead of its width.
juce::String Lines(int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text << "Line " << i << "<br>";
    return text;
}

/** A window with the help layer; each test places its widgets and hands over its help file. */
class BubbleTest : public widgetstest::ToolkitTest
{
protected:
    BubbleTest()
    {
        m_Desk.setSize(800, 600);
        // Added without being made visible: the layer shows itself when help is asked for, and the
        // long-press test waits for exactly that change.
        m_Desk.addChildComponent(m_Layer);
        m_Layer.setBounds(m_Desk.getLocalBounds());
        m_Desk.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        m_Desk.setVisible(true);
        // A native window appears some time after the request, so no test starts before it is
        // really showing.
        m_Loop.RunUntil([this] { return m_Desk.isShowing(); });
    }

    ~BubbleTest() override
    {
        // The widgets go first, while the layer and the desk are still whole, so their handlers
        // never outlive what they are attached to.
        m_Widgets.clear();
        m_Desk.removeFromDesktop();
        // Messages still queued for the window are delivered here, before the members they may
        // refer to are destroyed.
        m_Loop.RunFor(20);
    }

    HelpWidget& Add(int helpId, juce::Rectangle<int> bounds, const juce::String& label = {})
    {
        // The array owns the widget, as a JUCE parent does not own its children. The returned
        // reference is good until m_Widgets is cleared.
        auto* widget = m_Widgets.add(new HelpWidget(helpId, label));
        widget->setBounds(bounds);
        m_Desk.addAndMakeVisible(widget);
        return *widget;
    }

    /** Hands the layer a help file with these items, and an overlay 1 listing them in order. */
    void UseHelp(std::initializer_list<std::pair<int, juce::String>> texts)
    {
        // Both streams are filled in one pass, so the overlay lists the ids in the order of the
        // items. For { 1, "a" }, { 2, "b" } the overlay holds 1, 2, and the tests rely on
        // Bubble(0) belonging to id 1 and Bubble(1) to id 2.
        Bytes items, overlay;
        // The count comes before the records and must equal the number of blocks the loop appends.
        items.U16((int) texts.size());
        overlay.Int(1).Str("HOID_Test").U16((int) texts.size());
        for (auto& t : texts)
        {
            const std::string text = t.second.toStdString();
            // The same text serves as bubble text and overlay text, so a test need not care which
            // of them is shown.
            items.Block(HelpDataFile::Record_HelpItem, HelpItem(t.first, "HID_" + std::to_string(t.first), text, text));
            overlay.Int(t.first);
        }
        Bytes blob = Magic();
        blob.Block(HelpDataFile::Chunk_HelpItems, items);
        blob.Block(HelpDataFile::Chunk_OverlayDescriptions,
                   Bytes().U16(1).Block(HelpDataFile::Record_OverlayDescription, overlay));
        // The file name is the same on each call, so a second UseHelp in one test takes the place
        // of the first.
        UseHelpFile(WriteKhlp(juce::File(m_Folder.Path().string()).getChildFile("bubbles.khlp"), blob));
    }

    void UseHelpFile(const juce::File& file)
    {
        auto* help = new HelpDataFile();
        // Loaded before it is handed over, so the layer gets a complete file. The fixture keeps no
        // pointer and does not delete it; later access goes through m_Layer.GetHelpDataFile().
        help->load(file);
        m_Layer.ReplaceHelpDataFile(help);
    }

    // The pointer is dereferenced unchecked, so the index must be below GetBubbleCount(); the
    // tests establish that first.
    HelpProvider::MyBubble& Bubble(int index) { return *m_Layer.GetBubble(index); }

    // Width and height of the usable area, which leaves 4 pixels free on each side. In an 800 by
    // 600 layer they are 792 and 592, so the last usable edges are Mx() + 4 = 796 and My() + 4 =
    // 596.
    int Mx() const { return m_Layer.getWidth() - 8; }
    int My() const { return m_Layer.getHeight() - 8; }

    /** Paints the window once the layer has faded in; saved under screenshots/help/. */
    void Screenshot(const juce::String& name)
    {
        // Without the wait the picture would catch the bubbles half transparent.
        m_Loop.RunUntil([this] { return m_Layer.getAlpha() >= 1.0f; }, 3000);
        const auto image = widgetstest::Render(m_Desk);
        const auto png = testsupport::ScreenshotFolder("help").getChildFile(name);
        // JUCE opens an existing file for appending, so an old picture has to go first or the new
        // one would be written behind it.
        png.deleteFile();
        juce::FileOutputStream out(png);
        EXPECT_TRUE(out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out));
    }

    testsupport::TempFolder m_Folder { "help-bubbles" };
    // Declared before the layer and the widgets, so as their parent it is destroyed after them.
    Desk m_Desk;
    HelpProvider m_Layer;
    juce::OwnedArray<HelpWidget> m_Widgets;
};
} // namespace

TEST_F(BubbleTest, ACompactBubbleStartsSmallAndIsLaidOutBelowItsWidget)
{
    auto& widget = Add(77, { 100, 500, 50, 20 });
    // Built directly, without a layer, to look at the size before any placement. It is a local, so
    // it is gone before the fixture clears the widget whose handler lists it.
    HelpProvider::MyBubble bubble(nullptr, &widget.handler, "text", true);
    EXPECT_EQ(bubble.getWidth(), 40);
    EXPECT_EQ(bubble.getHeight(), 30);
    EXPECT_FALSE(bubble.m_Viewer.isVisible());
    EXPECT_TRUE(widget.handler.m_Bubbles.contains(&bubble));

    HelpProvider::MyBubble full(nullptr, &widget.handler, "Some <b>help</b>", false);
    EXPECT_EQ(full.getWidth(), full.m_FullWidth);
    EXPECT_EQ(full.getHeight(), full.m_FullHeight);
    EXPECT_TRUE(full.m_Viewer.isVisible());
    full.setSize(200, 100);
    // The text viewer keeps 15 pixels from each side: 200 - 30 = 170 wide and 100 - 30 = 70 high.
    EXPECT_EQ(full.m_Viewer.getBounds(), juce::Rectangle<int>(15, 15, 170, 70));
}

TEST_F(BubbleTest, BubblesGoBelowOrAboveTheirWidgetsAndStayInside)
{
    UseHelp({ { 1, "Short help." }, { 2, "Near the bottom." } });
    auto& top = Add(1, { 300, 100, 100, 30 });
    auto& bottom = Add(2, { 300, 560, 100, 30 });
    HelpProvider::ShowOverlay(1);
    ASSERT_EQ(m_Layer.GetBubbleCount(), 2);

    // Room below: under the widget, centred on it.
    auto& below = Bubble(0);
    // Side 1 means the bubble lies below its widget with the arrow at the top; side 0 means it
    // lies above. The widget ends at 130, so the bubble starts at 134.
    EXPECT_EQ(below.m_ArrowSide, 1);
    EXPECT_EQ(below.getY(), top.getBottom() + 4);
    EXPECT_EQ(below.getX(), 350 - below.m_FullWidth / 2);
    EXPECT_EQ(below.getHeight(), below.m_FullHeight);

    // No room below: above, the arrow pointing down.
    auto& above = Bubble(1);
    // The widget ends at 590, so a bubble below would start at 594 and have only 2 pixels before
    // the limit of 596. Above, it ends at 556.
    EXPECT_EQ(above.m_ArrowSide, 0);
    EXPECT_EQ(above.getBottom(), bottom.getY() - 4);
    Screenshot("help_bubbles_placed.png");

    // Wider than the layer: at the left edge, as wide as the usable area.
    UseHelp({ { 3, Words(400) } });
    // The two earlier widgets are still there, but the new overlay lists only id 3, hence a single
    // bubble.
    Add(3, { 50, 300, 60, 30 });
    HelpProvider::ShowOverlay(1);
    ASSERT_EQ(m_Layer.GetBubbleCount(), 1);
    auto& wide = Bubble(0);
    EXPECT_GT(wide.m_FullWidth, 800);
    EXPECT_EQ(wide.getX(), 4);
    // Starting at 4 and 792 wide, it ends at 796 and leaves the same margin on the right.
    EXPECT_EQ(wide.getWidth(), Mx());
}

TEST_F(BubbleTest, WithoutRoomEitherWayTheLargerRoomIsTakenAndTheBubbleShortened)
{
    UseHelp({ { 1, Lines(40) } });
    m_Desk.setSize(800, 300);
    // Desk does not lay out its children, so the layer has to be given the smaller size by hand.
    m_Layer.setBounds(0, 0, 800, 300);
    auto& widget = Add(1, { 300, 150, 100, 30 });
    HelpProvider::ShowOverlay(1);
    ASSERT_EQ(m_Layer.GetBubbleCount(), 1);
    auto& bubble = Bubble(0);
    const int roomAbove = widget.getY() - 4 - 4;                 // 142
    const int roomBelow = (My() + 4) - (widget.getBottom() + 4); // 112
    // Makes sure the text fits on neither side; otherwise the bubble would keep its full height
    // and the test would prove nothing.
    ASSERT_GT(bubble.m_FullHeight, roomAbove);
    EXPECT_EQ(bubble.m_ArrowSide, 0);
    EXPECT_EQ(bubble.getY(), 4);
    EXPECT_EQ(bubble.getHeight(), roomAbove);

    widget.setTopLeftPosition(300, 100); // now more room below
    // Moving the widget alone is not relied on to move the bubble; this call repeats the layout on
    // the same bubble. Above there are now 100 - 8 = 92 pixels, below 296 - 134 = 162.
    m_Layer.resized();
    EXPECT_EQ(bubble.m_ArrowSide, 1);
    EXPECT_EQ(bubble.getY(), 134);
    EXPECT_EQ(bubble.getHeight(), (My() + 4) - 134);
    juce::ignoreUnused(roomBelow);
}

TEST_F(BubbleTest, BubblesOfWidgetsOutOfSightAreParked)
{
    UseHelp({ { 1, "Hidden." }, { 2, "Shown." } });
    Add(1, { 0, 0, 6, 6 }); // centre within 4 pixels of the edge
    Add(2, { 200, 200, 40, 20 });
    HelpProvider::ShowOverlay(1);
    ASSERT_EQ(m_Layer.GetBubbleCount(), 2);
    // A parked bubble still counts and keeps its full width, but sits at y = 592 + 104 = 696,
    // below the 600 pixel layer where nothing of it shows.
    EXPECT_EQ(Bubble(0).getPosition(), juce::Point<int>(0, My() + 104));
    EXPECT_EQ(Bubble(0).getWidth(), Bubble(0).m_FullWidth);
    EXPECT_LT(Bubble(1).getBottom(), 600);
}

TEST_F(BubbleTest, OverlappingBubblesArePushedApartSideways)
{
    // Equal texts give equally wide bubbles, and the widget centres are only 30 pixels apart, so
    // the bubbles must collide.
    UseHelp({ { 1, "Overlapping help text" }, { 2, "Overlapping help text" } });
    Add(1, { 200, 200, 40, 20 });
    Add(2, { 230, 200, 40, 20 });
    HelpProvider::ShowOverlay(1);
    ASSERT_EQ(m_Layer.GetBubbleCount(), 2);
    auto& first = Bubble(0);
    auto& second = Bubble(1);
    EXPECT_EQ(first.getY(), second.getY());
    EXPECT_EQ(second.getX(), first.getRight() - 8); // an overlap of 8 pixels is left
    // The first stays centred on its widget at 220; only the second gives way.
    EXPECT_EQ(first.getX(), 220 - first.getWidth() / 2);
    Screenshot("help_bubbles_pushed_apart.png");

    // An overlap of 16 pixels or less is left alone.
    const int width = first.getWidth();
    // Chosen so that the centred positions overlap by 12. With a width of 180 the first spans 130
    // to 310 and the second, centred on 388, starts at 298.
    m_Widgets[1]->setTopLeftPosition(200 + width - 12, 200);
    m_Layer.resized();
    EXPECT_EQ(second.getX(), first.getRight() - 12);
}

TEST_F(BubbleTest, EveryBubbleOfTheBuiltInOverlaysLiesInsideTheLayer)
{
    const auto file = juce::File(m_Folder.Path().string()).getChildFile("Help.khlp");
    ASSERT_TRUE(file.replaceWithData(BuiltInHelpFile::data, BuiltInHelpFile::size));
    UseHelpFile(file);
    auto* help = m_Layer.GetHelpDataFile();
    ASSERT_NE(help, nullptr);

    // Each overlay's widgets in a row of buttons along the top, along the bottom, and spread over the window, in
    // the smallest window the programs open and in a larger one.
    enum Arrangement
    {
        AlongTheTop,
        AlongTheBottom,
        Spread
    };
    int overlaysSeen = 0;
    // Ids without an overlay give null and are skipped, so the range can be wider than the ids in
    // use.
    for (int overlayId = 0; overlayId < 64; ++overlayId)
    {
        auto description = help->FindOverlayDescription(overlayId);
        if (description == nullptr || description->helpIds.isEmpty())
            continue;
        ++overlaysSeen;
        for (const auto size : { juce::Point<int>(800, 600), juce::Point<int>(1280, 800) })
        {
            for (const Arrangement arrangement : { AlongTheTop, AlongTheBottom, Spread })
            {
                // Widgets of the previous round carry the same help ids and must be gone before
                // new ones are added.
                m_Widgets.clear();
                m_Desk.setSize(size.x, size.y);
                m_Layer.setBounds(m_Desk.getLocalBounds());
                const int count = description->helpIds.size();
                for (int i = 0; i < count; ++i)
                {
                    // 6 buttons fit in a row at 800 pixels and 9 at 1280; further ones wrap to the
                    // next row, 46 pixels on.
                    const int perRow = size.x / 130;
                    const int x = 20 + (i % perRow) * 130, row = i / perRow;
                    // Spread gives each widget an equal column and cycles through three heights.
                    // With 4 widgets at 800 by 600 the centres are 100, 300, 500 and 700, and the
                    // tops 40, 240, 440 and 40 again.
                    const juce::Rectangle<int> bounds =
                        arrangement == AlongTheTop      ? juce::Rectangle<int>(x, 10 + row * 46, 120, 36)
                        : arrangement == AlongTheBottom ? juce::Rectangle<int>(x, size.y - 46 - row * 46, 120, 36)
                                                        : juce::Rectangle<int>((i * 2 + 1) * size.x / (2 * count) - 60,
                                                                               (i % 3) * size.y / 3 + 40, 120, 36);
                    Add(description->helpIds[i], bounds, juce::String(description->helpIds[i]));
                }
                HelpProvider::ShowOverlay(overlayId);

                const juce::Rectangle<int> usable(4, 4, size.x - 8, size.y - 8);
                juce::Array<juce::Rectangle<int>> shown;
                for (int b = 0; b < m_Layer.GetBubbleCount(); ++b)
                {
                    const auto bounds = Bubble(b).getBounds();
                    if (! bounds.intersects(m_Layer.getLocalBounds()))
                        continue; // parked: its widget is out of sight
                    EXPECT_TRUE(usable.contains(bounds))
                        << "overlay " << overlayId << ", arrangement " << (int) arrangement << ", " << size.x << "x"
                        << size.y << ": bubble " << b << " at " << bounds.toString();
                    shown.add(bounds);
                }
                // Parked bubbles were skipped above, so this comparison is what makes one fail the
                // test.
                EXPECT_EQ(shown.size(), m_Layer.GetBubbleCount()) << "every widget is in sight";

                // Spread out in the larger window there is room: no bubble covers another's text.
                if (arrangement == Spread && size.x > 800)
                    for (int i = 0; i < shown.size(); ++i)
                        for (int k = 0; k < shown.size(); ++k)
                            if (i != k)
                                EXPECT_FALSE(shown[i].reduced(9).intersects(shown[k].reduced(15)))
                                    << "overlay " << overlayId << ": bubble " << i << " covers the text of " << k;
            }
        }
    }
    // Guards against a pass in which the loop skipped everything, for instance because the help
    // file did not load.
    EXPECT_GE(overlaysSeen, 8);
}

TEST_F(BubbleTest, BubblesMoveApartUntilNoneCoversAnothersText)
{
    // Three widgets side by side near the top whose bubbles are each wider than the room beside the others:
    // sideways alone they would run off the window, so the later ones stack below, still on their widgets' side.
    UseHelp({ { 1, Words(12) }, { 2, Words(12) }, { 3, Words(12) } });
    Add(1, { 300, 20, 60, 30 });
    Add(2, { 370, 20, 60, 30 });
    Add(3, { 440, 20, 60, 30 });
    HelpProvider::ShowOverlay(1);
    ASSERT_EQ(m_Layer.GetBubbleCount(), 3);
    ASSERT_GT(Bubble(0).getWidth(), 400) << "wide enough that two cannot stand side by side";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(juce::Rectangle<int>(4, 4, Mx(), My()).contains(Bubble(i).getBounds())) << i;
        // The widgets end at 50 and the gap is 4. Above them there are only 20 - 8 = 12 pixels, so
        // stacking has to go downwards.
        EXPECT_GE(Bubble(i).getY(), 54) << "below the widgets";
        EXPECT_EQ(Bubble(i).m_ArrowSide, 1);
        // Taking 9 pixels off leaves a bubble's body, taking 15 off leaves its text. Two bounds
        // may therefore overlap by up to 24 pixels before a body reaches the other's text.
        for (int k = 0; k < 3; ++k)
            if (i != k)
                EXPECT_FALSE(Bubble(i).getBounds().reduced(9).intersects(Bubble(k).getBounds().reduced(15)))
                    << i << " covers the text of " << k;
    }
    Screenshot("help_bubbles_stacked.png");
}

TEST_F(BubbleTest, IdLabelsNearTheBottomStayInside)
{
    UseHelp({ { 1, "One." } });
    Add(1, { 300, 570, 60, 24 });
    const auto markerFolder = juce::File(m_Folder.Path().string()).getChildFile("mode");
    markerFolder.createDirectory();
    markerFolder.getChildFile("_m_.m").replaceWithText("031");
    // Built after the marker file is written and kept until the test ends, so the mode holds while
    // the labels are shown.
    WorkingModeMonitor monitor(markerFolder);
    HelpProvider::ShowIDsOverlay(&m_Desk);
    ASSERT_TRUE(m_Loop.RunUntil([this] { return m_Layer.GetBubbleCount() == 1; }, 3000));
    auto& label = Bubble(0);
    EXPECT_TRUE(juce::Rectangle<int>(4, 4, Mx(), My()).contains(label.getBounds())) << label.getBounds().toString();
    EXPECT_EQ(label.m_ArrowSide, 0) << "above its widget, as there is no room below";
    // The widget ends at 594, so a label below would start at 598, already past the limit of 596.
    EXPECT_EQ(label.getBottom(), 570 - 4);
}

TEST_F(BubbleTest, TheArrowStaysOverTheBodyNearTheEdge)
{
    UseHelp({ { 1, "At the right edge of the window." } });
    Add(1, { 785, 200, 10, 20 });
    HelpProvider::ShowOverlay(1);
    ASSERT_EQ(m_Layer.GetBubbleCount(), 1);
    auto& bubble = Bubble(0);
    EXPECT_EQ(bubble.getRight(), Mx() + 4);
    // The widget's centre (790) lies beyond the body's right end: the arrow keeps 7 pixels inside it.
    const int bodyRight = 9 + bubble.getWidth() - 18;
    // Measured from the bubble's own left edge. For a width of 200 the bubble starts at 596, the
    // body ends at 191 and the widget's centre falls at 194, so the arrow is pulled back to 184.
    EXPECT_EQ(bubble.GetArrowX(), bodyRight - 7);
    const auto outline = bubble.GetOutline().getBounds();
    EXPECT_FLOAT_EQ(outline.getY(), 0.0f); // the arrow's tip
    EXPECT_LE(outline.getRight(), (float) bodyRight);
}

TEST_F(BubbleTest, ScreenshotsOfTheThreeKindsOfHelp)
{
    const auto file = juce::File(m_Folder.Path().string()).getChildFile("Help.khlp");
    ASSERT_TRUE(file.replaceWithData(BuiltInHelpFile::data, BuiltInHelpFile::size));
    UseHelpFile(file);
    Add(1000, { 20, 10, 120, 36 }, "PAGES");
    Add(1004, { 150, 10, 120, 36 }, "DEVICES");
    Add(1002, { 740, 10, 40, 36 }, "?");
    Add(2000, { 40, 120, 500, 300 }, "SPEAKERSTATIONS");
    Add(2003, { 600, 200, 160, 36 }, "ANALOG INPUTS");
    Add(2020, { 600, 500, 160, 36 }, "BELTPACKS");

    // Long press.
    m_Layer.mouseDown(widgetstest::MouseAt(*m_Widgets[4], { 5.0f, 5.0f },
                                           juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    ASSERT_TRUE(m_Loop.RunUntil([this] { return m_Layer.isVisible(); }, 5000));
    Screenshot("help_long_press.png");
    // Each kind of help is hidden again so that the next picture and bubble count start from
    // nothing.
    HelpProvider::Hide();

    // The device selection page's overlay (with its pictures).
    HelpProvider::ShowOverlay(0);
    // The overlay lists eight ids, but 2010 and 2040 have no widget here and get no bubble.
    EXPECT_EQ(m_Layer.GetBubbleCount(), 6);
    Screenshot("help_overlay.png");
    HelpProvider::Hide();

    // The help-id labels of the test mode.
    const auto markerFolder = juce::File(m_Folder.Path().string()).getChildFile("mode");
    markerFolder.createDirectory();
    markerFolder.getChildFile("_m_.m").replaceWithText("031");
    WorkingModeMonitor monitor(markerFolder);
    HelpProvider::ShowIDsOverlay(&m_Desk);
    m_Loop.RunFor(30);
    // One label for each of the six widgets, whether or not an overlay lists it.
    EXPECT_EQ(m_Layer.GetBubbleCount(), 6);
    Screenshot("help_ids.png");
}
