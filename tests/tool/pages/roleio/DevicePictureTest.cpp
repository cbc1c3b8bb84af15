// The front-panel pictures of the KEY SETS page: which key a press on each button and display selects in each
// view, what gets marked, one notice per user action and none for the owner's calls; the beltpack's view lock;
// the speaker station's lower keys across a view switch; the wireless app's pages; the layout against the
// fraction tables at two sizes; and a picture whose image does not decode.
#include "tool/pages/roleio/DeviceBeltpack.h"
#include "tool/pages/roleio/DeviceKWLAN.h"
#include "tool/pages/roleio/DevicePictureImages.h"
#include "tool/pages/roleio/DeviceSpeakerStation.h"
#include "tool/pages/roleio/DeviceWallmount.h"

#include <gtest/gtest.h>

namespace
{
// One override of OnDeviceButton answers all three listener bases, so a single Counter can serve
// as owner of each picture kind here. The total does not tell which picture called; tests
// therefore compare running totals or set notices back to zero first.
struct Counter : DeviceTwoKeyPicture::Listener, DeviceSpeakerStation::Listener, DeviceKWLAN::Listener
{
    void OnDeviceButton() override { ++notices; }
    int notices = 0;
};

// Hands a made-up press straight to the listener's mouseDown, with target as the event's
// component. No hit test takes place, so neither the point nor the target's visibility is checked
// on the way. The position is in the target's own coordinates; the default of 2, 2 serves where
// just the pressed component matters.
void Press(juce::Component& target, juce::Component& listener, juce::Point<int> at = { 2, 2 })
{
    const auto now = juce::Time::getCurrentTime();
    const auto position = at.toFloat();
    // The modifiers stay empty, and the last two arguments say one click and no drag. Down
    // position and down time equal those of the event itself, so it reads as the very start of a
    // press.
    listener.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f,
                                        0.0f, 0.0f, 0.0f, &target, &target, now, position, now, 1, false));
}

/** The marks of the two-key picture: talk 1, talk 2, call 1, call 2. */
juce::String Marks(DeviceTwoKeyPicture& p)
{
    juce::String marks;
    // The casts give the braced list a single element type, which the range-based for needs. The
    // order fixes the digits: "0101" means talk 2 and call 2 are on.
    for (juce::Button* b : { (juce::Button*) &p.GetTalkButton(1), (juce::Button*) &p.GetTalkButton(2),
                             (juce::Button*) &p.GetCallButton(1), (juce::Button*) &p.GetCallButton(2) })
        marks << (b->getToggleState() ? "1" : "0");
    return marks;
}

class DevicePictureTest : public ::testing::Test
{
protected:
    // Declared ahead of the counter, so JUCE is up before a test body builds its first component
    // and is shut down after the last one is gone.
    juce::ScopedJuceInitialiser_GUI m_Gui;
    // Pictures are locals of the test bodies and so end before the counter they report to.
    Counter m_Counter;
};

// Buttons and displays count from 1, keys from 0. In the main view talk and call of one side stand
// for the same key, so call 2 gives key 1 and marks "0101". The alternate view has four keys, with
// the call buttons following the talk buttons: call 2 is then key 3 and marks "0001" alone.
TEST_F(DevicePictureTest, TwoKeyPictureSelectionTable)
{
    struct Case
    {
        const char* name;
        bool alternate;
        std::function<void(DeviceTwoKeyPicture&)> press;
        // Expected GetSelectedKey() after the press, counted from 0, while the display below
        // counts from 1. In this table display is therefore key plus one.
        int key;
        const char* marks; ///< talk 1, talk 2, call 1, call 2
        int display;       ///< marked display of the shown view (1-based)
    };
    const Case cases[] = {
        { "talk 2, main", false, [](DeviceTwoKeyPicture& p) { p.buttonClicked(&p.GetTalkButton(2)); }, 1, "0101", 2 },
        { "call 2, main", false, [](DeviceTwoKeyPicture& p) { p.buttonClicked(&p.GetCallButton(2)); }, 1, "0101", 2 },
        { "call 1, main", false, [](DeviceTwoKeyPicture& p) { p.buttonClicked(&p.GetCallButton(1)); }, 0, "1010", 1 },
        { "display 2, main", false, [](DeviceTwoKeyPicture& p) { Press(p.GetMainDisplay(2), p); }, 1, "0101", 2 },
        { "talk 2, alternate", true, [](DeviceTwoKeyPicture& p) { p.buttonClicked(&p.GetTalkButton(2)); }, 1, "0100",
          2 },
        { "call 2, alternate", true, [](DeviceTwoKeyPicture& p) { p.buttonClicked(&p.GetCallButton(2)); }, 3, "0001",
          4 },
        { "call 1, alternate", true, [](DeviceTwoKeyPicture& p) { p.buttonClicked(&p.GetCallButton(1)); }, 2, "0010",
          3 },
        { "display 3, alternate", true, [](DeviceTwoKeyPicture& p) { Press(p.GetAlternateDisplay(3), p); }, 2, "0010",
          3 },
    };
    // Both two-key pictures must pass the same table, since the selection rules do not depend on
    // which device is drawn.
    for (int kind = 0; kind < 2; ++kind)
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(kind == 0 ? "beltpack " : "desktop ") + c.name);
            std::unique_ptr<DeviceTwoKeyPicture> picture;
            if (kind == 0)
                picture = std::make_unique<DeviceBeltpack>(m_Counter);
            else
                picture = std::make_unique<DeviceWallmount>(m_Counter);
            picture->setBounds(0, 0, 800, 210);
            picture->SetAltView(c.alternate);
            // The fixture's counter lives through the whole loop. Clearing it after the set-up
            // makes the expected 1 stand for the press alone.
            m_Counter.notices = 0;
            c.press(*picture);
            EXPECT_EQ(m_Counter.notices, 1);
            EXPECT_EQ(picture->GetSelectedKey(), c.key);
            EXPECT_EQ(Marks(*picture), c.marks);
            // Just the displays of the shown view are compared: two in the main view, four in the
            // alternate one. Checking each of them proves that the old mark was taken away as well
            // as the new one set.
            const int displays = c.alternate ? 4 : 2;
            for (int n = 1; n <= displays; ++n)
            {
                const bool marked = c.alternate ? picture->GetAlternateDisplay(n).IsSelected()
                                                : picture->GetMainDisplay(n).IsSelected();
                EXPECT_EQ(marked, n == c.display) << n;
            }
        }
}

// Each view remembers its own key. Channel 1 is chosen in the main view, the alternate view opens
// on key 0, and going back finds key 1 again.
TEST_F(DevicePictureTest, ViewToggleKeepsOneKeyPerViewAndHonoursTheBeltpackLock)
{
    DeviceBeltpack picture(m_Counter);
    picture.setBounds(0, 0, 800, 210);
    picture.SetChannel(1);
    const auto toggle = picture.GetViewToggleArea();
    ASSERT_FALSE(toggle.isEmpty());

    // The toggle is an area of the picture and not a child component, so the picture is both
    // target and listener, and the point is in picture coordinates. The top left corner is the
    // first point inside.
    Press(picture, picture, toggle.getTopLeft());
    EXPECT_EQ(m_Counter.notices, 1);
    EXPECT_TRUE(picture.IsAltView());
    EXPECT_EQ(picture.GetSelectedKey(), 0);
    EXPECT_EQ(Marks(picture), "1000");
    EXPECT_TRUE(picture.GetAlternateDisplay(1).isVisible());
    EXPECT_FALSE(picture.GetMainDisplay(1).isVisible());

    // The right and bottom edges are outside.
    Press(picture, picture, toggle.getBottomRight());
    EXPECT_EQ(m_Counter.notices, 1);
    Press(picture, picture, toggle.getTopLeft());
    EXPECT_EQ(m_Counter.notices, 2);
    EXPECT_FALSE(picture.IsAltView());
    EXPECT_EQ(picture.GetSelectedKey(), 1);

    // The lock blocks just the toggle area: the press changes no view and sends no notice, so the
    // total stays at 2. Displays still select, which the next press proves by raising it to 3.
    picture.SetAltViewLock(true);
    Press(picture, picture, toggle.getTopLeft());
    EXPECT_EQ(m_Counter.notices, 2);
    EXPECT_FALSE(picture.IsAltView());
    Press(picture.GetMainDisplay(1), picture);
    EXPECT_EQ(m_Counter.notices, 3);
    EXPECT_EQ(picture.GetSelectedKey(), 0);

    // The desktop picture has no lock.
    DeviceWallmount desktop(m_Counter);
    desktop.setBounds(0, 0, 800, 280);
    Press(desktop, desktop, desktop.GetViewToggleArea().getTopLeft());
    EXPECT_TRUE(desktop.IsAltView());

    // The owner's calls never notify.
    m_Counter.notices = 0;
    // The lock is still set during these calls. What is tested is the count of notices alone,
    // which must stay at zero when the owner drives the picture, or an owner that updates the
    // picture from its handler would be called again.
    picture.SetAltView(true);
    picture.SetChannel(3);
    picture.SetAltView(false);
    EXPECT_EQ(m_Counter.notices, 0);
}

// Keys 0 to 3 are the upper ones, 4 to 7 the lower ones in the main view and 8 to 11 the lower
// ones in the alternate view. Upper displays and all buttons count from 1, but GetLowerDisplay
// counts from 0, so lower display n belongs to key 4 + n.
TEST_F(DevicePictureTest, SpeakerStationKeys)
{
    DeviceSpeakerStation picture(m_Counter);
    picture.setBounds(0, 0, 1200, 210);

    // A call button selects the same key as the talk button beside it, yet the mark goes to the
    // talk button and the display; the call button itself stays off.
    picture.buttonClicked(&picture.GetCallButton(3));
    EXPECT_EQ(picture.GetSelectedKey(), 2);
    EXPECT_TRUE(picture.GetTalkButton(3).getToggleState());
    EXPECT_TRUE(picture.GetUpperDisplay(3).IsSelected());
    EXPECT_FALSE(picture.GetCallButton(3).getToggleState());
    EXPECT_EQ(m_Counter.notices, 1);

    // Lower button 3 is key 4 + 2 = 6. The view switch moves a lower key by four, to 10, so the
    // same button stays marked while the shown display changes from entry 2 to entry 6.
    picture.buttonClicked(&picture.GetLowerButton(3));
    EXPECT_EQ(picture.GetSelectedKey(), 6);
    Press(picture, picture, picture.GetViewToggleArea().getTopLeft());
    EXPECT_EQ(m_Counter.notices, 3);
    EXPECT_TRUE(picture.IsAltView());
    EXPECT_EQ(picture.GetSelectedKey(), 10);
    EXPECT_TRUE(picture.GetLowerButton(3).getToggleState());
    EXPECT_TRUE(picture.GetLowerDisplay(6).IsSelected());
    EXPECT_TRUE(picture.GetLowerDisplay(6).isVisible());
    EXPECT_FALSE(picture.GetLowerDisplay(2).isVisible());
    // The owner's switch maps 10 back to 6 just as the toggle area does, but without a notice.
    picture.SetAltView(false);
    EXPECT_EQ(picture.GetSelectedKey(), 6);
    EXPECT_EQ(m_Counter.notices, 3);

    // An upper key survives the switch; lower displays give 4 + their entry.
    picture.SetChannel(2);
    picture.SetAltView(true);
    EXPECT_EQ(picture.GetSelectedKey(), 2);
    // Entry 7 is key 4 + 7 = 11. Its button is the fourth, because entries 3 and 7 share one lower
    // button across the two views.
    Press(picture.GetLowerDisplay(7), picture);
    EXPECT_EQ(picture.GetSelectedKey(), 11);
    EXPECT_TRUE(picture.GetLowerButton(4).getToggleState());
    Press(picture.GetUpperDisplay(1), picture);
    EXPECT_EQ(picture.GetSelectedKey(), 0);
    EXPECT_EQ(m_Counter.notices, 5);
}

// On this picture the displays and the page button take the user's input. Talk and call buttons
// just show the selected key, so clicks on them change nothing and send nothing.
TEST_F(DevicePictureTest, WirelessPages)
{
    DeviceKWLAN picture(m_Counter);
    picture.setBounds(0, 0, 600, 420);

    for (auto* button : { (juce::Button*) &picture.GetTalkButton(1), (juce::Button*) &picture.GetCallButton(2) })
        picture.buttonClicked(button);
    EXPECT_EQ(m_Counter.notices, 0);
    EXPECT_EQ(picture.GetSelectedKey(), 0);

    Press(picture.GetMainDisplay(2), picture);
    EXPECT_EQ(m_Counter.notices, 1);
    EXPECT_EQ(picture.GetSelectedKey(), 1);
    EXPECT_TRUE(picture.GetTalkButton(2).getToggleState());
    EXPECT_TRUE(picture.GetCallButton(2).getToggleState());
    // The image follows the selected key as well as the view. Main keys 0 and 1 use images 0 and
    // 1; the alternate keys come after them, so alternate key 3 is image 2 + 3 = 5.
    EXPECT_EQ(picture.GetShownImageIndex(), 1);

    picture.buttonClicked(&picture.GetAlternatePageButton());
    EXPECT_EQ(m_Counter.notices, 2);
    EXPECT_TRUE(picture.IsAltView());
    EXPECT_TRUE(picture.GetAlternatePageButton().getToggleState());
    // The alternate page shows a talk button for each of its four keys and hides the call buttons.
    // In the main view talk button 3 goes away again.
    for (int n = 1; n <= 4; ++n)
    {
        EXPECT_TRUE(picture.GetAlternateDisplay(n).isVisible());
        EXPECT_TRUE(picture.GetTalkButton(n).isVisible());
    }
    EXPECT_FALSE(picture.GetCallButton(1).isVisible());
    EXPECT_FALSE(picture.GetMainDisplay(1).isVisible());
    EXPECT_EQ(picture.GetSelectedKey(), 0);

    Press(picture.GetAlternateDisplay(4), picture);
    EXPECT_EQ(picture.GetSelectedKey(), 3);
    EXPECT_EQ(picture.GetShownImageIndex(), 5);

    // Returning by this call sends no notice: the three counted are display 2, the page button and
    // display 4. The main view still has key 1 from before the page change.
    picture.ReturnToMainView();
    EXPECT_EQ(m_Counter.notices, 3);
    EXPECT_FALSE(picture.IsAltView());
    EXPECT_EQ(picture.GetSelectedKey(), 1);
    EXPECT_FALSE(picture.GetAlternatePageButton().getToggleState());
    EXPECT_FALSE(picture.GetTalkButton(3).isVisible());
}

// The expected bounds are worked out anew from the picture area and compared exactly, so the
// fractions, the order of the float operations and the cut to whole pixels all have to match the
// pictures' own layout. Two sizes catch a value that fits at one scale by chance.
TEST_F(DevicePictureTest, LayoutFollowsTheFractionTables)
{
    for (const auto size : { juce::Point<int>(800, 210), juce::Point<int>(1400, 420) })
    {
        SCOPED_TRACE(size.toString());
        {
            DeviceBeltpack picture(m_Counter);
            picture.setSize(size.x, size.y);
            const auto a = picture.GetPictureArea();
            // The picture keeps its proportions, 7 pixels clear above and below, centred.
            EXPECT_NEAR(a.getWidth() / a.getHeight(), 538.0 / 254.0, 0.02);
            EXPECT_GE(a.getY(), 7.0f);
            EXPECT_NEAR(a.getCentreX(), size.x / 2.0f, 1.0f);
            // Positions add the area's origin before the cut to int, lengths do not. Adding an
            // already cut length to a cut origin could differ by a pixel.
            const auto fx = [&a](float n) { return (int) (a.getX() + n / 253.0f * a.getWidth()); };
            const auto fy = [&a](float n) { return (int) (a.getY() + n / 127.0f * a.getHeight()); };
            const auto fh = [&a](float n) { return (int) (n / 127.0f * a.getHeight()); };
            // Buttons are square, with both sides taken from the height, and get 2 pixels more on
            // top and bottom. With an area 196 high, fh(35) is 54, so the button measures 58.
            EXPECT_EQ(picture.GetTalkButton(2).getBounds(),
                      juce::Rectangle<int>(fx(198), fy(45) - 2, fh(35) + 4, fh(35) + 4));
            EXPECT_EQ(picture.GetCallButton(1).getBounds(),
                      juce::Rectangle<int>(fx(51), fy(80) - 2, fh(27) + 4, fh(27) + 4));
            EXPECT_EQ(picture.GetViewToggleArea(), juce::Rectangle<int>(fx(141), fy(4), fh(27), fh(16)));
            EXPECT_EQ(picture.GetMainDisplay(2).getBounds(),
                      juce::Rectangle<int>(fx(128), fy(32), (int) (43.0f / 253.0f * a.getWidth()), fh(77)));
            // Two alternate displays share the height of one main display: the lower row starts at
            // 72 and is 37 tall, ending at 109, the same line as the main display's 32 + 77.
            EXPECT_EQ(picture.GetAlternateDisplay(3).getBounds(),
                      juce::Rectangle<int>(fx(83), fy(72), (int) (43.0f / 253.0f * a.getWidth()), fh(37)));
        }
        {
            DeviceWallmount picture(m_Counter);
            picture.setSize(size.x, size.y);
            const auto a = picture.GetPictureArea();
            EXPECT_NEAR(a.getWidth() / a.getHeight(), 391.0 / 192.0, 0.02);
            const auto fx = [&a](float n) { return (int) (a.getX() + n / 391.0f * a.getWidth()); };
            const auto fy = [&a](float n) { return (int) (a.getY() + n / 192.0f * a.getHeight()); };
            EXPECT_EQ(picture.GetViewToggleArea(),
                      juce::Rectangle<int>(fx(264), fy(136), (int) (44.0f / 391.0f * a.getWidth()),
                                           (int) (24.0f / 192.0f * a.getHeight())));
            EXPECT_EQ(picture.GetCallButton(2).getPosition(), juce::Point<int>(fx(303), fy(88) - 2));
        }
        {
            DeviceSpeakerStation picture(m_Counter);
            // The station's picture is more than seven times as wide as it is high, so its panel
            // gets double the width of the others.
            picture.setSize(size.x * 2, size.y);
            const auto a = picture.GetPictureArea();
            EXPECT_NEAR(a.getWidth() / a.getHeight(), 1504.0 / 196.0, 0.05);
            // In float, as the picture computes them.
            const auto w = [&a](float n) { return (int) (n / 1504.0f * a.getWidth()); };
            const auto h = [&a](float n) { return (int) (n / 196.0f * a.getHeight()); };
            const auto x = [&a](float n) { return (int) (a.getX() + n / 1504.0f * a.getWidth()); };
            const int top = (int) (a.getY() + 14.0f / 196.0f * a.getHeight());
            EXPECT_EQ(picture.GetUpperDisplay(3).getBounds(), juce::Rectangle<int>(x(597), top, w(90), h(152)));
            // Talk 1 sits to the left of its display: its right edge is w(2) before x(170). Talk 2
            // sits to the right of its own, which is why the next check adds the display's width
            // instead.
            EXPECT_EQ(picture.GetTalkButton(1).getBounds(),
                      juce::Rectangle<int>(x(170) - h(80) - w(2), top, h(80), h(80)));
            EXPECT_EQ(picture.GetTalkButton(2).getX(), x(265) + w(90) + w(2));
            EXPECT_EQ(picture.GetCallButton(1).getBottom(), top + h(152));
            const int row2 = (int) (a.getY() + 93.0f / 196.0f * a.getHeight());
            EXPECT_EQ(picture.GetLowerDisplay(6).getBounds(), juce::Rectangle<int>(x(1017), row2, w(90), h(72)));
            // The button is shorter than the display next to it and is centred on it, with the
            // remaining height halved in whole pixels.
            EXPECT_EQ(picture.GetLowerButton(4).getBounds(),
                      juce::Rectangle<int>(x(1113) + w(90) + w(2), row2 + (h(72) - h(50)) / 2, w(70), h(50)));
            EXPECT_EQ(picture.GetViewToggleArea().getX(), x(1352.2f));
        }
        {
            DeviceKWLAN picture(m_Counter);
            picture.setSize(size.x, size.y);
            const auto a = picture.GetPictureArea();
            EXPECT_NEAR(a.getWidth() / a.getHeight(), 312.0 / 432.0, 0.02);
            // The picture keeps out of the left third of the panel. The page button is centred in
            // the strip that remains on that side.
            EXPECT_GE(a.getX(), (float) (size.x / 3));
            const float u = a.getX() + 40.0f / 312.0f * a.getWidth();
            const float yb = a.getY() + 220.0f / 432.0f * a.getHeight();
            EXPECT_EQ(picture.GetMainDisplay(2).getPosition(), juce::Point<int>((int) u, (int) yb));
            const auto& button = picture.GetAlternatePageButton();
            EXPECT_EQ(button.getHeight(), 25);
            EXPECT_EQ(button.getX(), ((int) a.getX() - button.getWidth()) / 2);
            EXPECT_EQ(button.getY(), (size.y - 25) / 2);
        }
    }
}

TEST_F(DevicePictureTest, UndecodableImageLeavesKeysAtTheTopLeft)
{
    // The length of 13 leaves out the terminating zero. The override has to be in place before the
    // panels are built and lasts to the end of the test, so the view switch at the bottom meets it
    // too.
    DevicePictureImages::ScopedDataOverride junk(juce::MemoryBlock("not a picture", 13));
    DeviceBeltpack beltpack(m_Counter);
    DeviceSpeakerStation station(m_Counter);
    DeviceKWLAN wireless(m_Counter);
    beltpack.setBounds(0, 0, 800, 210);
    station.setBounds(0, 0, 1200, 210);
    wireless.setBounds(0, 0, 600, 420);

    EXPECT_FALSE(beltpack.GetImage().isValid());
    EXPECT_TRUE(beltpack.GetPictureArea().isEmpty());
    // With an empty area each fraction comes to 0 and just the fixed offsets remain, hence the -2
    // of the buttons. Displays have no fixed part and shrink to nothing at the origin.
    EXPECT_EQ(beltpack.GetTalkButton(2).getPosition(), juce::Point<int>(0, -2));
    EXPECT_EQ(beltpack.GetMainDisplay(2).getBounds(), juce::Rectangle<int>());
    EXPECT_EQ(station.GetUpperDisplay(4).getPosition(), juce::Point<int>());
    EXPECT_EQ(wireless.GetMainDisplay(2).getPosition(), juce::Point<int>());

    // Painting must cope with the invalid image as well. The centre pixel shows the plain
    // background colour.
    for (juce::Component* c :
         { (juce::Component*) &beltpack, (juce::Component*) &station, (juce::Component*) &wireless })
    {
        const auto image = c->createComponentSnapshot(c->getLocalBounds());
        EXPECT_EQ(image.getPixelAt(c->getWidth() / 2, c->getHeight() / 2), juce::Colour(0xff333c40));
    }
    beltpack.SetAltView(true);
    EXPECT_FALSE(beltpack.GetImage().isValid());
}

TEST_F(DevicePictureTest, EveryPictureDecodesAtItsSize)
{
    // Indexed by picture number, so the entries must keep the order of the picture list and match
    // PictureCount: a main and an alternate picture for each of the first three devices, then six
    // for the wireless app.
    const juce::Point<int> sizes[] = { { 538, 254 },  { 538, 254 },  { 391, 192 }, { 391, 192 },
                                       { 1504, 196 }, { 1504, 196 }, { 312, 432 }, { 312, 432 },
                                       { 312, 432 },  { 312, 432 },  { 312, 432 }, { 312, 432 } };
    for (int i = 0; i < DevicePictureImages::PictureCount; ++i)
    {
        // Panels lay out from the header's size before anything is decoded: it must be the decoded one.
        EXPECT_EQ(DevicePictureImages::GetBounds(i).getBottomRight(), sizes[i]) << DevicePictureImages::GetFileName(i);
        const auto image = DevicePictureImages::Get(i);
        ASSERT_TRUE(image.isValid()) << DevicePictureImages::GetFileName(i);
        EXPECT_EQ(image.getBounds().getBottomRight(), sizes[i]) << DevicePictureImages::GetFileName(i);
    }
}

TEST_F(DevicePictureTest, PanelsShowOneDecodedCopyOfEachPicture)
{
    DeviceBeltpack first(m_Counter), second(m_Counter);
    first.setBounds(0, 0, 800, 210);
    second.setBounds(0, 0, 800, 210);
    const auto shown = first.createComponentSnapshot(first.getLocalBounds());
    second.createComponentSnapshot(second.getLocalBounds());

    // The picture is drawn where the layout put it (not the empty panel's colour).
    const auto area = first.GetPictureArea();
    ASSERT_FALSE(area.isEmpty());
    EXPECT_NE(shown.getPixelAt((int) area.getCentreX(), (int) area.getCentreY()), juce::Colour(0xff333c40));

    // The addresses of the pixel data are compared, not the pixels. Two separately decoded images
    // would look the same and still fail here, since each would hold its own memory.
    const juce::Image::BitmapData a(first.GetImage(), juce::Image::BitmapData::readOnly),
        b(second.GetImage(), juce::Image::BitmapData::readOnly),
        c(DevicePictureImages::Get(DevicePictureImages::BeltpackMain), juce::Image::BitmapData::readOnly);
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(a.data, c.data);
}
} // namespace
