/*
 * Drives the popup view through its manager and checks layout, footer buttons, page stacking,
 * modal results, logging and painting. ShowPopup puts a page on the stack and returns, while
 * ShowModalPopup runs a loop until that page is popped and returns its result, so the closing
 * action is queued with WhenModal beforehand. The pages are locals of the tests that count their
 * shows, closes and footer clicks; popping detaches a page but does not delete it. The fixture's
 * listener counts how often a page came up and how often the view was hidden.
 */
#include "foundation/NSLogger.h"
#include "tests/support/TempFolder.h"
#include "tests/widgets/PopupTestSupport.h"
#include "widgets/look/ColourPalette.h"

using popuptest::PopupTest;
using popuptest::TestPage;

namespace
{
int PageResult(PopupContentBase& page)
{
    return PopupManager::ShowModalPopup(&page);
}
} // namespace

TEST_F(PopupTest, WithoutManagerNothingIsShownAndModalAnswersZero)
{
    // The listener is removed while the manager still exists; the reset then clears both instance
    // pointers. Showing a page after that leaves it without a parent, and the modal call returns 0
    // at once.
    m_Manager->RemoveListener(&m_Listener);
    m_Manager.reset();
    EXPECT_EQ(PopupManager::m_pInstance, nullptr);
    EXPECT_EQ(PopupInfoManager::m_pInstance, nullptr);

    TestPage page;
    PopupManager::ShowPopup(&page);
    EXPECT_EQ(PopupManager::ShowModalPopup(&page), 0);
    EXPECT_EQ(page.shows, 0);
    EXPECT_EQ(page.getParentComponent(), nullptr);
}

TEST_F(PopupTest, LaysOutTitleContentFooterAndButtonsAroundThePage)
{
    TestPage page("Settings", 600, 300);
    page.buttons = { "OK" };
    PopupManager::ShowPopup(&page);

    auto& view = View();
    EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(0, 0, 1000, 800));
    // The page is offered nine tenths of the window: 900 of 1000 and 720 of 800.
    EXPECT_EQ(page.lastMaxWidth, 900);
    EXPECT_EQ(page.lastMaxHeight, 720);
    // The page's 600 by 300 grows by 14 each way and is centred: (1000 - 614) / 2 = 193 and (800 -
    // 314) / 2 = 243. The title sits directly above, 243 - 24 = 219, and the footer directly
    // below, 243 + 314 = 557.
    EXPECT_EQ(view.GetContentArea(), juce::Rectangle<int>(193, 243, 614, 314));
    EXPECT_EQ(view.GetTitleArea(), juce::Rectangle<int>(193, 219, 614, 24));
    EXPECT_EQ(view.GetFooterArea(), juce::Rectangle<int>(193, 557, 614, 49));
    EXPECT_FALSE(view.GetCloseButton().isVisible());
    // The right edge is 807, so the button ends 7 before it, at 800.
    EXPECT_EQ(view.GetHelpButton().getBounds(), juce::Rectangle<int>(781, 221, 19, 19));
    EXPECT_EQ(page.getBounds(), view.GetContentArea());

    // A page without its own wish gets half the window.
    TestPage plain("Plain", -1, -1);
    PopupManager::ShowPopup(&plain);
    // Half of 1000 by 800 plus the same 14 is 514 by 414, centred at 243 and 193.
    EXPECT_EQ(view.GetContentArea(), juce::Rectangle<int>(243, 193, 514, 414));
    view.Pop();

    // Setting the flag on a page already shown changes nothing by itself; the layout has to be run
    // again. The help button then moves left until it touches the close button, 737 + 19 = 756.
    page.m_showCloseButton = true;
    view.SetupTopPopupLayout();
    EXPECT_TRUE(view.GetCloseButton().isVisible());
    EXPECT_EQ(view.GetCloseButton().getBounds(), juce::Rectangle<int>(756, 219, 24, 24));
    EXPECT_EQ(view.GetHelpButton().getBounds(), juce::Rectangle<int>(737, 221, 19, 19));
}

TEST_F(PopupTest, FooterButtonsShareTheWidestBestWidthAndAreCentred)
{
    struct Case
    {
        juce::StringArray texts;
    };
    const Case cases[] = { { { "OK" } },
                           { { "NO", "A MUCH LONGER BUTTON CAPTION THAN THE OTHER" } },
                           { { "NEW FOLDER", "PROCEED", "CANCEL" } } };

    for (auto& c : cases)
    {
        TestPage page;
        page.buttons = c.texts;
        PopupManager::ShowPopup(&page);
        auto& view = View();
        const int n = c.texts.size();
        ASSERT_EQ(view.GetFooterButtonCount(), n);

        // Every button gets the width of the widest one, and never less than 120, so short
        // captions such as OK do not shrink.
        int expectedWidth = 120;
        for (int i = 0; i < n; ++i)
            expectedWidth = juce::jmax(expectedWidth, view.GetFooterButton(i)->getBestWidthForHeight(24));
        const auto footer = view.GetFooterArea();
        // The row is n widths plus n - 1 gaps of 20, centred in the footer. Three buttons of 120
        // take 400, so in a footer 614 wide the row starts 107 from its left edge.
        const int firstX = footer.getX() + (footer.getWidth() - n * expectedWidth - 20 * (n - 1)) / 2;
        for (int i = 0; i < n; ++i)
        {
            SCOPED_TRACE(c.texts[i]);
            auto* button = view.GetFooterButton(i);
            EXPECT_EQ(button->getButtonText(), c.texts[i]);
            EXPECT_EQ(button->getBounds(),
                      juce::Rectangle<int>(firstX + i * (expectedWidth + 20), footer.getY() + 12, expectedWidth, 24));
        }
        // Popped in each round, so the page has left the view before it goes out of scope and the
        // next round starts with an empty stack.
        view.Pop();
    }
}

TEST_F(PopupTest, PagesStackAndTheOneBeneathComesBackWhenTheTopIsPopped)
{
    TestPage a("A"), b("B");
    auto& view = View();
    EXPECT_FALSE(view.isVisible());

    PopupManager::ShowPopup(&a);
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.GetTopPage(), &a);
    EXPECT_EQ(a.shows, 1);
    EXPECT_EQ(m_Listener.visible, 1);

    // The covered page is only hidden. It remains a child of the view, which is why it can come
    // back without being added again.
    PopupManager::ShowPopup(&b);
    EXPECT_EQ(view.GetTopPage(), &b);
    EXPECT_FALSE(a.isVisible());
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(a.getParentComponent(), &view);
    EXPECT_EQ(m_Listener.visible, 2);

    // Already in the stack: neither moved nor shown again.
    PopupManager::ShowPopup(&a);
    EXPECT_EQ(view.GetStackSize(), 2);
    EXPECT_EQ(view.GetTopPage(), &b);
    EXPECT_EQ(a.shows, 1);
    EXPECT_EQ(m_Listener.visible, 2);

    // The view takes no keys: Escape closes nothing.
    EXPECT_FALSE(view.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(view.GetTopPage(), &b);

    // Popping detaches the top page and shows the one beneath again, which counts as a new show: a
    // reaches 2 and the listener 3, for a, b and a once more. Hidden is reported only when the
    // last page has gone.
    view.Pop();
    EXPECT_EQ(b.closes, 1);
    EXPECT_EQ(b.getParentComponent(), nullptr);
    EXPECT_EQ(view.GetTopPage(), &a);
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(a.shows, 2);
    EXPECT_EQ(m_Listener.visible, 3);
    EXPECT_EQ(m_Listener.hidden, 0);

    view.Pop();
    EXPECT_EQ(view.GetTopPage(), nullptr);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(m_Listener.hidden, 1);
    EXPECT_EQ(a.closes, 1);
}

TEST_F(PopupTest, APageThatAskedToBePoppedGoesWhenItComesBackOnTop)
{
    TestPage a("A"), b("B"), c("C");
    PopupManager::ShowPopup(&a);
    PopupManager::ShowPopup(&b);
    PopupManager::ShowPopup(&c);
    // The request is set while b is covered, and nothing happens to it until c is popped. Then b
    // is closed instead of shown, its flag is cleared, and the view moves on to a. So b keeps its
    // single show and a gets a second.
    b.m_popRequested = true;

    View().Pop();
    EXPECT_EQ(View().GetTopPage(), &a);
    EXPECT_EQ(View().GetStackSize(), 1);
    EXPECT_EQ(b.closes, 1);
    EXPECT_FALSE(b.m_popRequested);
    EXPECT_EQ(b.shows, 1);
    EXPECT_EQ(a.shows, 2);
}

TEST_F(PopupTest, FooterAndCloseButtonsCloseOnlyWithAResultOfZeroOrMore)
{
    TestPage page;
    page.buttons = { "KEEP", "CLOSE" };
    // One result for each button, in order: -1 keeps the page open after the click is recorded, 4
    // closes it.
    page.results = { -1, 4 };
    PopupManager::ShowPopup(&page);

    ClickFooter(0);
    EXPECT_EQ(View().GetTopPage(), &page);
    EXPECT_EQ(page.footerClicks, juce::Array<int>({ 0 }));

    ClickFooter(1);
    EXPECT_EQ(View().GetTopPage(), nullptr);
    EXPECT_EQ(page.closes, 1);

    // A negative close result shows an inert, disabled close button.
    TestPage locked;
    locked.m_showCloseButton = true;
    locked.m_closeResult = -1;
    PopupManager::ShowPopup(&locked);
    auto& close = View().GetCloseButton();
    EXPECT_TRUE(close.isVisible());
    EXPECT_FALSE(close.isEnabled());
    // Calling the handler directly goes around the disabled button, so this checks that the view
    // itself refuses a negative close result.
    View().buttonClicked(&close);
    EXPECT_EQ(View().GetTopPage(), &locked);

    // The result is read at the time of the click, so the new value counts without another layout.
    locked.m_closeResult = 3;
    View().buttonClicked(&close);
    EXPECT_EQ(View().GetTopPage(), nullptr);
    EXPECT_EQ(locked.closes, 1);
}

TEST_F(PopupTest, FooterButtonFlagsFollowTheTopPage)
{
    TestPage page;
    page.buttons = { "A", "B", "C" };
    page.m_showCloseButton = true;
    PopupManager::ShowPopup(&page);
    auto& view = View();

    // The flags before the index are filled with true, so disabling button 2 first gives true,
    // true, false and leaves the others usable.
    page.SetFooterButtonEnabled(2, false);
    EXPECT_EQ(page.m_footerButtonEnabled, juce::Array<bool>({ true, true, false }));
    EXPECT_TRUE(view.GetFooterButton(0)->isEnabled());
    EXPECT_FALSE(view.GetFooterButton(2)->isEnabled());
    EXPECT_TRUE(view.GetCloseButton().isEnabled());

    // The lock is set before the next call, which refreshes the buttons. The close button goes
    // grey together with footer button 0, although it was still enabled a moment ago.
    page.m_closeLocked = true;
    page.SetFooterButtonEnabled(0, false);
    EXPECT_FALSE(view.GetFooterButton(0)->isEnabled());
    EXPECT_FALSE(view.GetCloseButton().isEnabled());

    // A disabled button ignores the click.
    ClickFooter(2);
    EXPECT_TRUE(page.footerClicks.isEmpty());

    // The flags survive a rebuild of the footer.
    TestPage above;
    // This page has no buttons of its own, so the footer has to be rebuilt from the first page's
    // stored flags when the view returns to it.
    PopupManager::ShowPopup(&above);
    view.Pop();
    EXPECT_FALSE(view.GetFooterButton(2)->isEnabled());
    EXPECT_TRUE(view.GetFooterButton(1)->isEnabled());
}

TEST_F(PopupTest, NestedModalPagesEachReturnTheirOwnResult)
{
    TestPage outer("Outer"), inner("Inner"), plain("Plain");
    outer.buttons = { "DONE" };
    outer.results = { 5 };
    inner.buttons = { "OK", "OTHER" };
    inner.results = { 7, 8 };
    plain.buttons = { "CLOSE" };
    plain.results = { 1 };

    int innerResult = -100;
    bool outerOpenAfterInner = false;
    bool outerOpenAfterPlain = false;

    // Runs inside the loop that PageResult starts further down. The locals captured by reference
    // stay valid, because PageResult does not return until outer has closed.
    WhenModal([&] {
        // Inside the outer page's loop: a modal page above it runs a loop of its own.
        WhenModal([&] { View().GetFooterButton(1)->triggerClick(); });
        // Blocks in a second loop until the click queued above picks OTHER, whose result is 8.
        // Only then is it checked that outer is on top again and the view still modal.
        innerResult = PopupManager::ShowModalPopup(&inner);
        outerOpenAfterInner = View().GetTopPage() == &outer && View().isCurrentlyModal(false);

        // A page shown without waiting above the modal one closes without ending the modal loop.
        PopupManager::ShowPopup(&plain);
        // Posted so that this lambda can return to the outer loop first. A triggered click is
        // itself delivered as a message, so the check is posted after it and finds plain already
        // closed. The last click then presses DONE and ends the outer loop with 5.
        juce::MessageManager::callAsync([&] {
            View().GetFooterButton(0)->triggerClick();
            juce::MessageManager::callAsync([&] {
                outerOpenAfterPlain = View().GetTopPage() == &outer;
                View().GetFooterButton(0)->triggerClick();
            });
        });
    });

    const int outerResult = PageResult(outer);
    EXPECT_EQ(innerResult, 8);
    EXPECT_TRUE(outerOpenAfterInner);
    EXPECT_TRUE(outerOpenAfterPlain);
    EXPECT_EQ(outerResult, 5);
    EXPECT_FALSE(View().isVisible());
    EXPECT_FALSE(View().isCurrentlyModal(false));
    // Three pages were closed, but the view was hidden only once, when the stack became empty.
    EXPECT_EQ(m_Listener.hidden, 1);
}

TEST_F(PopupTest, AModalPageClosedFromCodeReturnsItsCloseResult)
{
    TestPage page;
    page.m_closeResult = 9;
    // No button is pressed here, so the page's close result, 9, becomes the answer of the modal
    // call.
    WhenModal([this] { View().Pop(); });
    EXPECT_EQ(PageResult(page), 9);

    TestPage closable;
    closable.m_showCloseButton = true;
    closable.m_closeResult = 2;
    WhenModal([this] { View().GetCloseButton().GetInnerButton().triggerClick(); });
    EXPECT_EQ(PageResult(closable), 2);
    EXPECT_FALSE(View().isCurrentlyModal(false));
}

TEST_F(PopupTest, EveryShowWritesALogLine)
{
    testsupport::TempFolder folder("popup-log");
    {
        // The inner block destroys the logger before the temporary folder that holds its file.
        NSLogger logger(juce::File(folder.Path().string()), {}, "1.0");
        TestPage page("Network Settings");
        page.setName("NetworkSettingsPopup");
        PopupManager::ShowPopup(&page);
        PopupManager::ShowPopup(&page); // already shown: logged, nothing else
        WhenModal([this] { View().Pop(); });
        TestPage modal("Question");
        modal.setName("QuestionPopup");
        PopupManager::ShowModalPopup(&modal);
        // The log is flushed before the file is read, and the test stops here if that fails, as
        // the counts below would mean nothing.
        ASSERT_TRUE(logger.Flush(5000));

        const juce::String log = logger.getLogFile().loadFileAsString();
        juce::StringArray lines;
        lines.addLines(log);
        int shows = 0, modalShows = 0;
        for (auto& line : lines)
        {
            if (line.contains("Popup") && line.contains("NetworkSettingsPopup Show")
                && line.contains("Network Settings"))
                ++shows;
            if (line.contains("Popup") && line.contains("QuestionPopup Show modal") && line.contains("Question"))
                ++modalShows;
        }
        EXPECT_EQ(shows, 2) << log;
        EXPECT_EQ(modalShows, 1) << log;
        EXPECT_TRUE(log.contains("Info   ")) << log;
    }
}

TEST_F(PopupTest, FooterNoteIsDrawnOnlyBesideFooterButtons)
{
    const juce::Colour footerColour = View().findColour(CPID_Popup_Footer_Bkg);
    const juce::Colour noteColour = View().findColour(CPID_Popup_Header_Fg);

    TestPage page;
    page.m_footerNote = "Caution: devices restart";
    PopupManager::ShowPopup(&page);
    const auto footer = View().GetFooterArea();
    auto image = widgetstest::Render(View());
    // Without footer buttons neither the footer's background nor the note is painted, even though
    // the note is set.
    EXPECT_FALSE(widgetstest::AreaHasColour(image, footer, footerColour));
    EXPECT_TRUE(widgetstest::BoundsOfColour(image.getClippedImage(footer), noteColour, 30).isEmpty());

    page.buttons = { "APPLY" };
    // The buttons were given to a page already shown, so the footer is rebuilt and laid out by
    // hand before the view is painted again.
    View().UpdateFooterButtonLayout();
    View().resized();
    image = widgetstest::Render(View());
    EXPECT_TRUE(widgetstest::AreaHasColour(image, footer, footerColour));
    // Only the part left of the first button is searched, so the button's own caption cannot be
    // mistaken for the note.
    const auto noteArea = juce::Rectangle<int>(footer.getX(), footer.getY(),
                                               View().GetFooterButton(0)->getX() - footer.getX(), footer.getHeight());
    EXPECT_FALSE(widgetstest::BoundsOfColour(image.getClippedImage(noteArea), noteColour, 30).isEmpty());
}
