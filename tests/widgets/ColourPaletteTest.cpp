/*
 * Pins the shipped colour table and the way it is pushed into a JUCE look-and-feel. A skin holds
 * section headers and colour entries; a push copies the colours by id into the target, as they are
 * or turned grey, adds follow-on settings for JUCE's own ids and makes the target the default. The
 * palette remembers its last target, so a later push may pass null. Most expectations read the
 * result back with findColour, as a component would.
 */
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/look/ColourPalette.h"

using widgetstest::ToolkitTest;

namespace
{
/** Every colour id the push writes: the skin's ids and the follow-on ids. */
juce::Array<int> PushedIds(const ColourPalette& palette)
{
    juce::Array<int> ids;
    // Headers have no section and carry id -1, which is no colour id, so they are left out.
    // CPID_Black is in the list twice, hence the check for duplicates.
    for (const auto& entry : palette.GetCurrentSkin()->GetEntries())
        if (entry->section != nullptr)
            ids.addIfNotAlreadyThere(entry->id);
    // Written out by hand: a follow-on id added to the push has to be added here too, or the round
    // trip test will not cover it.
    const int followOns[] = { 0x1000850, 0x1000200, 0x1000201, 0x1000202, 0x1000203, 0x1000640, 0x1000641,
                              0x1000642, 0x1000643, 0x1000644, 0x1000540, 0x1000541, 0x1000542, 0x1000505,
                              0x1000504, 0x1000503, 0x1000501, 0x1000500, 0x1001B00, 0x1001C10 };
    for (int id : followOns)
        ids.addIfNotAlreadyThere(id);
    return ids;
}
} // namespace

TEST(ColourPaletteSkin, HoldsTheShippedTableOnce)
{
    ColourPalette palette;
    const ColourPalette::Skin* skin = palette.GetCurrentSkin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetName(), "Skin 1");

    int headers = 0, colours = 0;
    for (const auto& entry : skin->GetEntries())
        (entry->section == nullptr ? headers : colours)++;
    EXPECT_EQ(skin->GetEntries().size(), 159u);
    EXPECT_EQ(headers, 21);
    EXPECT_EQ(colours, 138);
    EXPECT_EQ(skin->GetSectionStarts().size(), 21);
    EXPECT_EQ(skin->GetDistinctColours().size(), 52);
    // CPID_Black is entered twice: two list entries, one mapping.
    EXPECT_EQ(skin->GetNumMappedIds(), 137);

    // Each section start points at its header, and each colour belongs to the header above it.
    const ColourPalette::Entry* section = nullptr;
    // The list is flat, so its order carries the grouping: the last header seen must be the
    // section that the colours after it point to.
    for (const auto& entry : skin->GetEntries())
    {
        if (entry->section == nullptr)
            section = entry.get();
        else
            EXPECT_EQ(entry->section, section) << entry->name;
    }
    for (int start : skin->GetSectionStarts())
        EXPECT_EQ(skin->GetEntries()[(size_t) start]->id, -1);
    EXPECT_EQ(skin->GetEntries()[0]->name, "ResizableWindow");
}

TEST(ColourPaletteSkin, DistinctColoursAreSharedByIndex)
{
    ColourPalette::Skin skin("test");
    skin.initSection("A");
    skin.initColour(1, "one", juce::Colour(0xFF112233));
    skin.initColour(2, "two", juce::Colour(0xFF445566));
    skin.initColour(3, "three", juce::Colour(0xFF112233));
    skin.initColour(1, "one again", juce::Colour(0x00112233)); // other alpha: a new colour
    // Entries refer to stored colours by index: 0xFF112233 gets 0, 0xFF445566 gets 1, id 3 reuses
    // 0, and 0x00112233 gets 2. The repeated id 1 still takes a list entry of its own, and the
    // later one is found.
    EXPECT_EQ(skin.GetDistinctColours().size(), 3);
    EXPECT_EQ(skin.FindEntry(3)->colourIndex, 0);
    EXPECT_EQ(skin.FindEntry(1)->name, "one again");
    EXPECT_EQ(skin.GetEntries().size(), 5u);
    EXPECT_EQ(skin.GetColour(99).getARGB(), 0x00000000u);
}

TEST(ColourPaletteGrey, SetsSaturationToZeroAndKeepsAlpha)
{
    struct Case
    {
        juce::uint32 in, out;
    };
    // At zero saturation the brightest channel is used for all three: 0x48, 0xB3, 0xB3 give 0xB3,
    // and orange with its 0xFF red turns white.
    const Case cases[] = {
        { 0xFF48B3B3, 0xFFB3B3B3 }, { 0xFF2C3438, 0xFF383838 }, { 0xCC17191A, 0xCC1A1A1A },
        { 0x00FFECD9, 0x00FFFFFF }, { 0xFF000000, 0xFF000000 }, { 0xFFFFA500, 0xFFFFFFFF },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourPalette::ToGrey(juce::Colour(c.in)).getARGB(), c.out) << std::hex << c.in;
}

TEST_F(ToolkitTest, PushInColourSetsEveryIdAndMakesTheDefault)
{
    KLookAndFeel& lf = LookAndFeel();
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &lf);
    // Checked apart from the values, because JUCE's findColour returns black for an id that was
    // not set.
    for (int id = 0; id <= 107; ++id)
        EXPECT_TRUE(lf.isColourSpecified(id)) << id;

    struct Case
    {
        int id;
        juce::uint32 argb;
    };
    // A darkened shade is listed both as a formula and as a number: 0xFF, 0xC4 and 0x8A divided by
    // 1.4 are 0xB6, 0x8C and 0x62.
    const Case cases[] = {
        { CPID_Header_Bkg, 0xFF2C3438 },
        { juce::ResizableWindow::backgroundColourId, 0xFF14181A },
        { CPID_Disabled_Fg, juce::Colours::lightgrey.getARGB() },
        { CPID_Orange, juce::Colours::orange.getARGB() },
        { CPID_TextEditor_Alt_Fg, juce::Colour(0xFFFFC48A).darker(0.4f).getARGB() },
        { CPID_TextEditor_Alt_Fg, 0xFFB68C62 },
        { CPID_TextEditor_Alt_Highlight_Fg, 0xFFB68C62 },
        { CPID_TextEditor_Alt_Selected_Fg, 0xFFFFC484 },
        { CPID_OnOffButton_Alt_On_Outline, 0x00FFECD9 },
        { CPID_Combobox_Menu_Bkg, 0x001F2426 },
        { CPID_Black, 0xFF000000 },
        { CPID_BlockBaseShrinkableTitle, 0xFF566569 },
        { juce::ScrollBar::thumbColourId, 0x26BBFFFF },
        // Follow-on settings: palette colours, then colours read back from the look-and-feel.
        { juce::FileChooserDialogBox::titleTextColourId, 0xFFB3B3B3 },
        { juce::TextEditor::backgroundColourId, 0xFF242B2E },
        { juce::TextEditor::highlightColourId, 0xFF00AAFF },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, 0xFF8A9699 },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, 0xFF242B2E },
        { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, 0xFFFFFFFF },
        { juce::TreeView::oddItemsColourId, 0xFF2D3438 },
        { juce::TreeView::backgroundColourId, 0xFF333C40 },
        { juce::TooltipWindow::backgroundColourId, 0xFF475C66 },
        { juce::TooltipWindow::outlineColourId, 0xFFB3B3B3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lf.findColour(c.id).getARGB(), c.argb) << std::hex << c.id;
}

TEST_F(ToolkitTest, GreyPushGreysTheSkinButNotTheFollowOns)
{
    KLookAndFeel& lf = LookAndFeel();
    lf.GetPalette().ResetLookAndFeelColours(&lf, true);
    EXPECT_TRUE(lf.GetPalette().IsGrey());

    struct Case
    {
        int id;
        juce::uint32 argb;
    };
    // The JUCE ids keep their values: greyed, 0xFF00AAFF would read 0xFFFFFFFF and 0xFF475C66
    // would read 0xFF666666. 0xFFB3B3B3 is grey already and looks the same either way.
    const Case cases[] = {
        { CPID_OnOffButton_On_Bkg, 0xFFB3B3B3 },
        { CPID_Popup_SemiTransparentBackground, 0xCC1A1A1A },
        { CPID_Header_Bkg, 0xFF383838 },
        { juce::TextEditor::highlightColourId, 0xFF00AAFF },
        { juce::TooltipWindow::backgroundColourId, 0xFF475C66 },
        { juce::FileChooserDialogBox::titleTextColourId, 0xFFB3B3B3 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(lf.findColour(c.id).getARGB(), c.argb) << std::hex << c.id;

    // The colour channels may change here, but a transparent colour has to stay invisible.
    EXPECT_EQ(lf.findColour(CPID_OnOffButton_Alt_On_Outline).getAlpha(), 0);
    EXPECT_EQ(lf.findColour(CPID_Combobox_Menu_Bkg).getAlpha(), 0);
}

TEST_F(ToolkitTest, GreyThenColourRestoresEveryColourExactly)
{
    KLookAndFeel& lf = LookAndFeel();
    const juce::Array<int> ids = PushedIds(lf.GetPalette());
    juce::Array<juce::uint32> before;
    for (int id : ids)
        before.add(lf.findColour(id).getARGB());

    lf.GetPalette().ResetLookAndFeelColours(&lf, true);
    int changed = 0;
    for (int i = 0; i < ids.size(); ++i)
        changed += lf.findColour(ids[i]).getARGB() != before[i] ? 1 : 0;
    // Guards the test itself: if the grey push did nothing, the comparison below would pass
    // without showing anything.
    EXPECT_GT(changed, 50);

    // Greying loses the hue, so the colours cannot be won back from the look-and-feel; the push
    // has to start from the skin's own values, which the grey push must leave untouched.
    lf.GetPalette().ResetLookAndFeelColours(&lf, false);
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(lf.findColour(ids[i]).getARGB(), before[i]) << std::hex << ids[i];
}

TEST_F(ToolkitTest, PushWithoutTargetReusesTheRememberedOne)
{
    KLookAndFeel& lf = LookAndFeel();
    lf.GetPalette().ResetLookAndFeelColours(nullptr, true);
    EXPECT_EQ(lf.findColour(CPID_OnOffButton_On_Bkg).getARGB(), 0xFFB3B3B3u);
    lf.GetPalette().ResetLookAndFeelColours(nullptr, false);
    EXPECT_EQ(lf.findColour(CPID_OnOffButton_On_Bkg).getARGB(), 0xFF48B3B3u);
}

TEST_F(ToolkitTest, PushWithNothingRememberedOnlyStoresTheFlag)
{
    ColourPalette palette;
    juce::LookAndFeel_V4 other;
    // Made the default first, so the checks can show that a push with neither a given nor a
    // remembered target leaves it in place and writes nothing into it.
    juce::Desktop::getInstance().setDefaultLookAndFeel(&other);
    palette.ResetLookAndFeelColours(nullptr, true);
    EXPECT_TRUE(palette.IsGrey());
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &other);
    EXPECT_FALSE(other.isColourSpecified(CPID_Header_Bkg));

    // The false also replaces the grey flag stored before, so the header comes out as 0xFF2C3438
    // and not as 0xFF383838.
    palette.ResetLookAndFeelColours(&other, false);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), &other);
    EXPECT_EQ(other.findColour(CPID_Header_Bkg).getARGB(), 0xFF2C3438u);
    // The desktop must let go of the local object before it is destroyed; with null, JUCE goes
    // back to its built-in default.
    juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr);
}

TEST_F(ToolkitTest, ComponentsSeeThePushedColoursThroughFindColour)
{
    // Has no parent and no look-and-feel of its own, so findColour ends up at the default one,
    // which the push has set.
    juce::Component component;
    EXPECT_EQ(component.findColour(CPID_WidgetContent_Fg).getARGB(), 0xFF8A9699u);
    LookAndFeel().GetPalette().ResetLookAndFeelColours(nullptr, true);
    EXPECT_EQ(component.findColour(CPID_WidgetContent_Fg).getARGB(), 0xFF999999u);
}

TEST_F(ToolkitTest, CustomColoursArePushedWithTheSkinAndCanBeGivenAgain)
{
    KLookAndFeel& lf = LookAndFeel();
    ColourPalette& palette = lf.GetPalette();
    const auto header = palette.GetCurrentSkin()->GetColour(CPID_Header_ButtonBkg);
    struct Case
    {
        int id;
        juce::Colour colour;
    };
    const Case cases[] = {
        { 109, juce::Colours::white }, { 110, juce::Colours::green }, { 112, header }, { 114, juce::Colours::green }
    };
    for (const auto& c : cases)
        palette.AddCustom(c.id, c.colour);
    palette.ResetLookAndFeelColours(&lf, false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(lf.findColour(c.id), c.colour);
        EXPECT_EQ(palette.GetCurrentSkin()->GetColour(c.id), c.colour);
    }

    // Given again, an id keeps one entry and the push writes the new colour.
    const auto entries = palette.GetCurrentSkin()->GetEntries().size();
    // Unlike initColour, which adds a second entry for a known id, AddCustom replaces the colour,
    // so the count taken above must hold.
    palette.AddCustom(110, juce::Colour(0xFF123456));
    palette.AddCustom(CPID_Header_Bkg, juce::Colour(0xFF654321)); // a skin id is changed in place
    EXPECT_EQ(palette.GetCurrentSkin()->GetEntries().size(), entries);
    palette.ResetLookAndFeelColours(&lf, false);
    EXPECT_EQ(lf.findColour(110), juce::Colour(0xFF123456));
    EXPECT_EQ(lf.findColour(CPID_Header_Bkg), juce::Colour(0xFF654321));

    // The custom colours turn grey with the rest of the skin.
    palette.ResetLookAndFeelColours(&lf, true);
    // 0x56 is the brightest channel, so the result is 0xFF565656.
    EXPECT_EQ(lf.findColour(110), ColourPalette::ToGrey(juce::Colour(0xFF123456)));
}
