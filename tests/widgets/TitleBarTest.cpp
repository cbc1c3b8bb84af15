/*
 * These tests drive title bar, button bar, menu row and icon without a window, by calling click
 * handlers and layout directly. A title bar tells its listener at once, while a button bar
 * broadcasts through the message loop, so its tests must run the loop before counting callbacks.
 * Both bars read a button's id from its component properties and fall back to 0 when it is
 * missing. Drawing is checked by rendering into an image and searching it for a colour.
 */
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/buttons/ButtonBar.h"
#include "widgets/look/KIcon.h"
#include "widgets/popups/KMenuRow.h"
#include "widgets/buttons/KTextButton.h"
#include "widgets/buttons/KTitleBar.h"

using widgetstest::ToolkitTest;

namespace
{
// Keeps the ids in click order, so a test can check sequence as well as number. Chevron clicks are
// counted apart and add no id.
struct TitleRecorder : KTitleBar::Listener
{
    void OnTitleBar_ToggleOpenState() override { ++toggles; }
    void OnTitleBar_ButtonClick(int id) override { clicks.add(id); }
    int toggles = 0;
    juce::Array<int> clicks;
};

// Counts callbacks, not changes, which makes merged broadcasts visible.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// The tests pass the returned pointer straight to ButtonBar::Add and do not delete it themselves.
KTextButton* MakeButton(const juce::String& caption)
{
    return new KTextButton(caption, CPID_Header_ButtonFg, CPID_Header_ButtonBkg, CPID_Header_DownButtonFg,
                           CPID_Header_DownButtonBkg, 0, false);
}
} // namespace

TEST_F(ToolkitTest, TitleBarStartsAtItsPreferredHeight)
{
    KTitleBar bar(0);
    // No setSize call comes before this, so 100 x 35 is what the constructor chose.
    EXPECT_EQ(bar.getWidth(), 100);
    EXPECT_EQ(bar.getHeight(), 35);
    EXPECT_FALSE(bar.m_OpenCloseButton.isVisible());
    EXPECT_EQ(bar.m_OpenCloseButton.GetInnerButton().GetPicture()->GetCurrentColour(),
              bar.findColour(CPID_WidgetOptionalButton_Fg));
}

TEST_F(ToolkitTest, TitleBarLaysButtonsOutFromTheRight)
{
    KTitleBar bar(0);
    bar.AddTextButton(1, "First", 0);
    bar.AddTextButton(2, "Second", 0);
    bar.m_OpenCloseButton.setVisible(true);
    bar.setSize(400, 40);

    // The chevron's right edge is 393, 7 pixels inside the bar, and (40 - 28) / 2 = 6 centres it
    // vertically.
    EXPECT_EQ(bar.m_OpenCloseButton.getBounds(), juce::Rectangle<int>(365, 6, 28, 28));
    KButtonBase* first = bar.m_Buttons[0];
    KButtonBase* second = bar.m_Buttons[1];
    // 42 is the 7 pixel margin, the 28 pixel chevron and a 7 pixel gap. The button added first
    // sits furthest right, and later ones follow to its left.
    EXPECT_EQ(first->getRight(), 400 - 42);
    EXPECT_EQ(first->getHeight(), 25);
    EXPECT_EQ(first->getY(), (40 - 25) / 2);
    EXPECT_EQ(second->getRight(), first->getX() - 7);

    // A bar lower than the usual 25 pixels squeezes the button to the bar's own height.
    bar.setSize(400, 20);
    EXPECT_EQ(first->getHeight(), 20);
    EXPECT_EQ(first->getY(), 0);

    // A centred button moves the running edge too.
    bar.m_OpenCloseButton.setVisible(false);
    bar.m_FixedButtonWidth = 80;
    bar.setSize(400, 60);
    bar.SetButtonCenterX(1, 300);
    bar.resized();
    // Centre 300 less half of the fixed width 80 gives x = 260, and (60 - 25) / 2 is 17 in whole
    // pixels. The next button ends 7 pixels before that, at 253.
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(260, 17, 80, 25));
    EXPECT_EQ(second->getRight(), 253);

    // SetButtonVisible re-lays out even for an unknown id.
    bar.m_FixedButtonWidth = 50;
    bar.SetButtonVisible(99, false);
    EXPECT_EQ(first->getWidth(), 50);
    bar.SetButtonVisible(2, false);
    EXPECT_FALSE(second->isVisible());

    bar.m_RightMargin = true;
    // -1 cancels the centring, so the button returns to the row that fills from the right. With
    // the chevron still hidden, the margin alone sets its right edge.
    bar.SetButtonCenterX(1, -1);
    bar.resized();
    EXPECT_EQ(first->getRight(), 400 - 7);
}

TEST_F(ToolkitTest, TitleBarReportsClicksByIdAndNeverFlipsTheChevron)
{
    KTitleBar bar(0);
    TitleRecorder recorder;
    bar.addListener(&recorder);
    bar.AddTextButton(5, "Five", 0);
    bar.AddOnOffButton(6, "Six", "ON", "OFF", 0);
    bar.setSize(400, 35);

    bar.buttonClicked(&bar.m_OpenCloseButton);
    EXPECT_EQ(recorder.toggles, 1);
    // The bar only reports the click; the chevron's state is left for other code to set.
    EXPECT_FALSE(bar.m_OpenCloseButton.getToggleState());

    // This click starts at the inner button and has to travel through KTextButton to the bar,
    // unlike the direct buttonClicked calls.
    dynamic_cast<KTextButton*>(bar.m_Buttons[0])->GetInnerButton().clicked();
    bar.m_Buttons[1]->getProperties().remove("btnID");
    bar.buttonClicked(bar.m_Buttons[1]);
    EXPECT_EQ(recorder.clicks, juce::Array<int>({ 5, 0 }));

    bar.SetButtonToggleState(5, true);
    EXPECT_TRUE(bar.GetButtonToggleState(5));
    EXPECT_FALSE(bar.GetButtonToggleState(77));
    // The recorder is declared after the bar and so destroyed first; without this call the bar
    // would be left with a dangling listener.
    bar.removeListener(&recorder);
}

TEST_F(ToolkitTest, ButtonBarScalesWithItsHeight)
{
    ButtonBar bar;
    for (int id = 1; id <= 4; ++id)
        bar.Add(id, MakeButton("Tab " + juce::String(id)));
    bar.setSize(400, 21);
    const auto& buttons = bar.GetButtons();
    // At height 21 the gap is 1 pixel, so the buttons start at 1, 1 + 50 + 1 = 52 and 52 + 51 =
    // 103.
    EXPECT_EQ(buttons[0]->getBounds(), juce::Rectangle<int>(1, 1, 50, 19));
    EXPECT_EQ(buttons[1]->getBounds(), juce::Rectangle<int>(52, 1, 50, 19));
    EXPECT_EQ(buttons[2]->getBounds(), juce::Rectangle<int>(103, 1, 50, 19));

    buttons[1]->setVisible(false);
    // A hidden button takes up no space: after this layout the third one moves from 103 to 52.
    bar.resized();
    EXPECT_EQ(buttons[2]->getX(), 52);

    bar.setSize(400, 42);
    // Doubling the height from 21 to 42 doubles gap, width and button height alike.
    EXPECT_EQ(buttons[0]->getBounds(), juce::Rectangle<int>(2, 2, 100, 38));
}

TEST_F(ToolkitTest, ButtonBarSelection)
{
    ButtonBar bar;
    for (int id = 1; id <= 3; ++id)
        bar.Add(id, MakeButton("Tab " + juce::String(id)));
    const auto& buttons = bar.GetButtons();
    ChangeCounter changes;
    bar.addChangeListener(&changes);

    buttons[1]->setVisible(false);
    // The button with id 2 is hidden, so the selection passes to the next visible one, id 3 at
    // index 2.
    bar.SetSelectedID(2);
    EXPECT_EQ(bar.GetSelectedIndex(), 2);
    EXPECT_EQ(bar.GetSelectedID(), 3);
    EXPECT_TRUE(buttons[2]->getToggleState());

    bar.SetSelectedID(99);
    EXPECT_EQ(bar.GetSelectedIndex(), -1);
    EXPECT_EQ(bar.GetSelectedID(), 0);
    for (auto* b : buttons)
        EXPECT_FALSE(b->getToggleState());
    // Broadcasts arrive late, so the loop runs for a while before zero can mean that selecting by
    // code sends none.
    m_Loop.RunFor(30);
    EXPECT_EQ(changes.count, 0);

    // Clicks press one button and broadcast later; several collapse into one callback.
    dynamic_cast<KTextButton*>(buttons[0])->GetInnerButton().clicked();
    dynamic_cast<KTextButton*>(buttons[2])->GetInnerButton().clicked();
    EXPECT_EQ(bar.GetSelectedID(), 3);
    EXPECT_FALSE(buttons[0]->getToggleState());
    EXPECT_TRUE(buttons[2]->getToggleState());
    EXPECT_EQ(changes.count, 0);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return changes.count > 0; }, 5000));
    // The extra time would let a second callback arrive, so a count of 1 shows that both clicks
    // were merged.
    m_Loop.RunFor(30);
    EXPECT_EQ(changes.count, 1);

    buttons[0]->getProperties().remove("BBID");
    bar.buttonClicked(buttons[0]);
    EXPECT_EQ(bar.GetSelectedID(), 0);
    // An id of 0 also stands for no selection. The index tells them apart: 0 here, -1 when nothing
    // is selected.
    EXPECT_EQ(bar.GetSelectedIndex(), 0);
    bar.removeChangeListener(&changes);
}

TEST_F(ToolkitTest, MenuRowMeasuresTextAndShortcut)
{
    KMenuRow row("New file", "Ctrl+N", true, false, juce::Colour(0x00000000));
    KMenuRow plain("New file", {}, true, false, juce::Colour(0x00000000));
    EXPECT_EQ(row.GetMeasuredText(), "New file   Ctrl+N");
    EXPECT_EQ(plain.GetMeasuredText(), "New file");

    int w = 0, h = 0, expectedW = 0, expectedH = 0;
    row.getIdealSize(w, h);
    LookAndFeel().getIdealPopupMenuItemSize("New file   Ctrl+N", false, 27, expectedW, expectedH);
    // Only the width follows the look-and-feel's measurement; the row sets its own height of 32.
    EXPECT_EQ(w, expectedW);
    EXPECT_EQ(h, 32);
    int pw = 0, ph = 0;
    plain.getIdealSize(pw, ph);
    EXPECT_LT(pw, w);

    KMenuRow disabled("Locked", {}, false, false, juce::Colour(0x00000000));
    EXPECT_FALSE(disabled.isEnabled());
    EXPECT_FALSE(disabled.isTriggeredAutomatically());
    EXPECT_TRUE(row.isTriggeredAutomatically());
    disabled.setSize(200, 32);
    // Drawn inactive: the text is darker than the menu's text colour.
    juce::Image image = widgetstest::Render(disabled);
    // darker(0.4f) divides each channel by 1.4, so red 138 becomes 98. Solid pixels of undimmed
    // text would be 40 away, well outside the tolerance of 12.
    EXPECT_FALSE(widgetstest::BoundsOfColour(image, juce::Colour(0xFF8A9699).darker(0.4f), 12).isEmpty());
}

TEST_F(ToolkitTest, IconDrawsItsPictureAndCaption)
{
    KIcon fresh;
    fresh.setSize(30, 30);
    EXPECT_EQ(fresh.GetImageID(), -1);
    // A tolerance of 255 accepts every colour, so an empty result means that no pixel reached half
    // opacity.
    EXPECT_TRUE(widgetstest::BoundsOfColour(widgetstest::Render(fresh), juce::Colours::white, 255).isEmpty());

    KIcon icon;
    icon.setSize(30, 30);
    icon.SetImageID(ImageResources::IMG_Plus, CPID_White);
    icon.m_Shadow = true;
    const juce::Rectangle<int> ink = widgetstest::BoundsOfColour(widgetstest::Render(icon), juce::Colours::white, 40);
    ASSERT_FALSE(ink.isEmpty());
    // The picture keeps a tenth of the 30 pixel size, 3 pixels, free on each side.
    EXPECT_TRUE(juce::Rectangle<int>(3, 3, 24, 24).contains(ink));

    // The caption starts after the picture's natural width (25) and runs to the right edge.
    KIcon captioned;
    captioned.setSize(200, 25);
    captioned.SetImageID(ImageResources::IMG_Plus, CPID_White);
    captioned.m_Caption = "WIDE CAPTION";
    captioned.m_CaptionStart = 1.0f;
    captioned.m_CaptionJustification = juce::Justification::centredLeft;
    const juce::Rectangle<int> text =
        widgetstest::BoundsOfColour(widgetstest::Render(captioned), juce::Colours::white, 40);
    // The picture ends near x = 25, so white beyond 60 can only come from the caption.
    EXPECT_GT(text.getRight(), 60);

    KIcon noImage;
    noImage.setSize(100, 20);
    noImage.m_Caption = "text";
    // The image is discarded: the point is that painting a caption without a picture works, both
    // before any id is set and after id 0 gives a null image.
    widgetstest::Render(noImage);
    noImage.SetImageID(0, CPID_White);
    EXPECT_EQ(noImage.GetImage(), nullptr);
    widgetstest::Render(noImage);
}
