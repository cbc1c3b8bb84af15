// The key displays of the device pictures: the name lines, the mode word, the flags and the lock badge per key
// and display class, the background and badge colours, and each class drawn at two sizes into
// screenshots/roleio-keysets/ to look at.
#include "document/SystemFile.h"
#include "model/config/KControlOutput.h"
#include "tests/support/Screenshots.h"
#include "tool/pages/roleio/DeviceDisplay1.h"
#include "tool/pages/roleio/DeviceDisplay2.h"
#include "tool/pages/roleio/DeviceDisplay3.h"
#include "tool/pages/roleio/DeviceDisplay4.h"
#include "tool/pages/roleio/DeviceDisplayTexts.h"

#include <gtest/gtest.h>

namespace
{
using Texts = DeviceDisplayTexts;

// Builds a SystemFile with three control outputs and makes keys against it, then checks what the
// key displays do with those keys. The text tests call the static functions of DeviceDisplayTexts
// directly, row by row from tables, so a wrong word shows up without any drawing. The drawing
// tests hand the same kind of key to real display components, take snapshots, and either probe
// single pixels or paste the snapshots onto one sheet that is written as a PNG. Control keys refer
// to an output by its name, so the names given to MakeKey have to match the outputs made in the
// constructor.
class DeviceDisplayTest : public ::testing::Test
{
protected:
    DeviceDisplayTest()
    {
        m_System = new SystemFile();
        auto* push = new KControlOutput(m_System.get(), "Bell");
        auto* toggle = new KControlOutput(m_System.get(), "Door");
        toggle->m_ControlOutputType = KControlOutput::ToggleButton;
        auto* other = new KControlOutput(m_System.get(), "Odd");
        // 7 stands for an output type that is neither push nor toggle; the "output of another
        // type" row expects an empty mode word for it on a talk key.
        other->m_ControlOutputType = 7;
        m_System->m_ControlOutputs.Add(push);
        m_System->m_ControlOutputs.Add(toggle);
        m_System->m_ControlOutputs.Add(other);
    }

    // The defaults give a plain key in talk mode 2 with talk on and no flags, so a test row only
    // spells out what differs from that.
    KChannelConfig::Ptr MakeKey(int type, const juce::String& name, int talkMode = 2, bool talk = true,
                                bool isolate = false, bool ifb = false, bool call = false)
    {
        KChannelConfig::Ptr key = new KChannelConfig(m_System.get());
        key->m_DestinationType = type;
        key->m_DestinationName = name;
        key->m_TalkMode = talkMode;
        key->m_TalkEnabled = talk;
        key->m_Isolate = isolate;
        key->m_IFB = ifb;
        key->m_CallButton = call;
        return key;
    }

    // Members are destroyed in reverse order, so the system file is released before JUCE's GUI is
    // shut down.
    juce::ScopedJuceInitialiser_GUI m_Gui;
    SystemFile::Ptr m_System;
};

TEST_F(DeviceDisplayTest, TextsPerKey)
{
    struct Case
    {
        const char* name;
        KChannelConfig::Ptr key;
        const char *line1, *line2;
        // Result of GetModeWord with true. For a control key the word then comes from the output
        // and not from the key's talk mode: "Door" has mode 0 and gives TOGGLE, "Bell" has talk
        // off and still gives PUSH.
        const char* modeTalkKey; ///< DeviceDisplay1, 3, 4
        // Result of GetModeWord with false, where control keys follow their own talk settings:
        // mode 0 gives PUSH, 1 gives LATCH, and talk off gives OFF.
        const char* modeFurther; ///< DeviceDisplay2
        // On the talk-key displays the isolate flag needs talk to be on, on the further ones it
        // does not; the "partyline talk off" row has isolate set and expects false and true.
        bool iso, isoFurther;
        bool partylineFlags;
    };
    // The alternative text replaces the whole destination name, so "Left" must not appear on the
    // second line. The key without it splits "Stage|Left|Far" at the bars and drops the third
    // part.
    auto roleSwitch = MakeKey(DT_FastRoleSwitch, "Stage|Left", 4);
    roleSwitch->m_AltText = "Stage";
    auto roleSwitchNoText = MakeKey(DT_FastRoleSwitch, "Stage|Left|Far", 4);
    auto unknownType = MakeKey(DT_None, "X");
    const Case cases[] = {
        { "partyline", MakeKey(DT_Channel, "Intercom|2", 2, true, true, true, true), "Intercom", "2", "AUTO", "AUTO",
          true, true, true },
        { "partyline talk off", MakeKey(DT_Channel, "Intercom|2", 2, false, true, true, true), "Intercom", "2", "OFF",
          "OFF", false, true, true },
        { "role switch with text", roleSwitch, "Stage", "", "CHANGE ROLE", "CHANGE ROLE", false, false, false },
        { "role switch without text", roleSwitchNoText, "Stage", "Left", "CHANGE ROLE", "CHANGE ROLE", false, false,
          false },
        { "toggle output", MakeKey(DT_Control, "Door", 0, true, true), "Door", "", "TOGGLE", "PUSH", false, false,
          false },
        { "push output, talk off", MakeKey(DT_Control, "Bell", 3, false), "Bell", "", "PUSH", "OFF", false, false,
          false },
        { "output of another type", MakeKey(DT_Control, "Odd", 1), "Odd", "", "", "LATCH", false, false, false },
        { "missing output", MakeKey(DT_Control, "Gone", 1), "Gone", "", "", "LATCH", false, false, false },
        { "no destination", MakeKey(-1, "", 2, true, true), "", "", "", "", false, false, false },
        { "unknown kind", unknownType, "X", "", "", "", false, false, false },
        { "group latch", MakeKey(DT_TTMGroup, "Group", 1, true, true), "Group", "", "LATCH", "LATCH", true, true,
          false },
        { "bad talk mode", MakeKey(DT_TTMGroup, "Group", 9), "Group", "", "", "", false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::String line1, line2;
        Texts::GetNameLines(*c.key, line1, line2);
        EXPECT_EQ(line1, c.line1);
        EXPECT_EQ(line2, c.line2);
        EXPECT_EQ(Texts::GetModeWord(*c.key, true), c.modeTalkKey);
        EXPECT_EQ(Texts::GetModeWord(*c.key, false), c.modeFurther);
        EXPECT_EQ(Texts::ShowsIsolate(*c.key, false), c.iso);
        EXPECT_EQ(Texts::ShowsIsolate(*c.key, true), c.isoFurther);
        // The destination type is part of the compared value, so this column can be true only in
        // the DT_Channel rows.
        EXPECT_EQ(Texts::HasModeAndFlags(*c.key) && c.key->m_DestinationType == DT_Channel, c.partylineFlags);
    }
}

TEST_F(DeviceDisplayTest, LockBadgePerModeAndPosition)
{
    struct Case
    {
        int lockMode, position;
        const char* badge;
    };
    // Lock mode 2 marks positions 0 and 1, lock mode 3 marks position 0 alone, and modes 0 and 1
    // mark none. Position 2 and beyond stay empty in mode 2.
    const Case cases[] = { { 2, 0, "Handsf" },  { 2, 1, "Handsf" }, { 2, 2, "" }, { 2, 3, "" },
                           { 3, 0, "Talkthr" }, { 3, 1, "" },       { 1, 0, "" }, { 0, 0, "" } };
    for (const auto& c : cases)
        EXPECT_EQ(Texts::GetLockBadge(c.lockMode, c.position), c.badge) << c.lockMode << "/" << c.position;
}

TEST_F(DeviceDisplayTest, NameFontFitsSixteenDots)
{
    for (const int width : { 70, 91, 150 })
    {
        // The height is chosen so that sixteen dots fill the width less 8 pixels: 62 for a display
        // of 70, 83 for 91 and 142 for 150.
        const float height = Texts::GetNameFontHeight(width);
        const auto font = Texts::GetPixelFont().withHeight(height);
        EXPECT_NEAR(font.getStringWidthFloat("................"), (float) (width - 8), 0.5f) << width;
    }
}

TEST_F(DeviceDisplayTest, BackgroundBadgeAndSelection)
{
    DeviceDisplay1 right(false);
    right.setSize(92, 154);
    EXPECT_TRUE(right.isOpaque());
    auto image = right.createComponentSnapshot(right.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(46, 150), juce::Colours::black);

    // Lock mode 2 at position 1 is a pair that yields the "Handsf" badge probed below.
    right.SetKey(MakeKey(DT_Channel, "A"), 2, 1);
    right.SetSelected(true);
    image = right.createComponentSnapshot(right.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(2, 150), juce::Colour(DeviceDisplay1::SelectedBackground));
    // "Handsf" on a right-aligned display sits at its right edge, on royal blue.
    const int y4 = (int) (154 * 9 / 76 + 28 + 11.2f);
    // The badge reaches a pixel past its text on the right: the last column is blue, at most touched by the
    // edge of a glyph.
    const auto edge = image.getPixelAt(91, y4 - 1);
    const juce::Colour blue(DeviceDisplay1::BadgeColour);
    EXPECT_LE(std::abs(edge.getRed() - blue.getRed()) + std::abs(edge.getGreen() - blue.getGreen())
                  + std::abs(edge.getBlue() - blue.getBlue()),
              12)
        << edge.toDisplayString(false);
    // Both badge probes lie on row 56: 154 * 9 / 76 is 18 in whole numbers, 28 and 11.2 bring it
    // to 57.2, truncated to 57, less one. Column 2 must not be blue, which shows that the badge
    // does not run across the whole display.
    EXPECT_NE(image.getPixelAt(2, y4 - 1), juce::Colour(DeviceDisplay1::BadgeColour));

    DeviceDisplay3 wireless;
    wireless.setSize(150, 180);
    EXPECT_FALSE(wireless.isOpaque());
    DeviceDisplay4 bottom(true);
    EXPECT_TRUE(bottom.IsBottomRow());
}

TEST_F(DeviceDisplayTest, EachClassDrawnAtTwoSizes)
{
    auto quiet = MakeKey(DT_Channel, "Quiet|Line", 1, true, true, true, true);
    quiet->m_QuietMode = true;
    auto roleSwitch = MakeKey(DT_FastRoleSwitch, "Stage|Left", 4);
    const KChannelConfig::Ptr keys[] = { MakeKey(DT_Channel, "Intercom|2", 2, true, true, true, true), quiet,
                                         MakeKey(DT_Control, "Door", 0), roleSwitch,
                                         MakeKey(DT_TTMGroup, "ABCDEFGHIJKLMNOP", 0, false, true) };
    const auto folder = testsupport::ScreenshotFolder("roleio-keysets");
    for (const float scale : { 1.0f, 1.6f })
    {
        const int w1 = (int) (92 * scale), h1 = (int) (154 * scale), h2 = (int) (74 * scale);
        const int w3 = (int) (150 * scale), h3 = (int) (180 * scale), w4 = (int) (74 * scale);
        // The sheet holds four rows with 6 pixels between them. At scale 1 it is 496 by 628, the
        // rows start at 6, 166, 246 and 432, and the last one ends at 612.
        juce::Image sheet(juce::Image::ARGB, 5 * (w1 + 6) + 6, h1 + h2 + h3 * 2 + 40, true);
        juce::Graphics g(sheet);
        g.fillAll(juce::Colour(0xff333c40));
        for (int i = 0; i < 5; ++i)
        {
            const int x = 6 + i * (w1 + 6);
            DeviceDisplay1 d1(i % 2 == 0);
            d1.setSize(w1, h1);
            // By the lock badge table, the pairs are (2,0), (2,1), (3,0), (3,1) and (3,0), so the
            // row covers both badge words and, at index 3, a display without one.
            d1.SetKey(keys[i], i < 2 ? 2 : 3, i % 2);
            d1.SetSelected(i == 1);
            g.drawImageAt(d1.createComponentSnapshot(d1.getLocalBounds()), x, 6);
            DeviceDisplay2 d2(i % 2 == 0);
            d2.setSize(w1, h2);
            d2.SetKey(keys[i]);
            d2.SetSelected(i == 2);
            g.drawImageAt(d2.createComponentSnapshot(d2.getLocalBounds()), x, h1 + 12);
        }
        for (int i = 0; i < 3; ++i)
        {
            DeviceDisplay3 d3;
            d3.setSize(w3, h3);
            d3.SetKey(keys[i]);
            d3.SetSelected(i == 0);
            g.drawImageAt(d3.createComponentSnapshot(d3.getLocalBounds()), 6 + i * (w3 + 6), h1 + h2 + 18);
        }
        for (int i = 0; i < 4; ++i)
        {
            DeviceDisplay4 d4(i >= 2);
            d4.setSize(w4, h3);
            d4.SetKey(keys[i]);
            d4.SetSelected(i == 3);
            g.drawImageAt(d4.createComponentSnapshot(d4.getLocalBounds()), 6 + i * (w4 + 6), h1 + h2 + h3 + 24);
        }
        const auto file = folder.getChildFile(juce::String("displays-") + (scale > 1.0f ? "large" : "small") + ".png");
        // juce::FileOutputStream continues at the end of an existing file, so a picture from an
        // earlier run has to go first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(sheet, out);
    }
}
} // namespace
