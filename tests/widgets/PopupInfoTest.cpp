/*
 * Checks how a message box turns a caller's text into upper-case markup, which buttons, icon and
 * size it gets, and what answer the caller receives. The first tests call the text functions
 * alone; the later ones set up a box directly or show it in the popup view of the fixture's
 * manager. A call that waits returns only after its box has closed, so the test first hands
 * WhenModal a lambda that reads the box or clicks a footer button, and compares results
 * afterwards. Closed boxes stay in the manager's list, so they can still be counted.
 */
#include "foundation/QuestionAsker.h"
#include "tests/widgets/PopupTestSupport.h"
#include "widgets/markup/HTMLEditor_DOMItem.h"
#include "widgets/look/ImageResources.h"

#include <thread>

using popuptest::PopupTest;
using popuptest::TestPage;

namespace
{
/** The words the body shows, decoded, joined by single spaces. */
void CollectWords(const HTMLEditor_DOMItem& item, juce::StringArray& words)
{
    if (item.tag == HTMLEDITORTag_Text)
        words.add(item.displayText);
    // Depth first and in child order, so the words come out in reading order. An item that is not
    // text adds no word itself, only those of its children.
    for (auto* child : item.children)
        CollectWords(*child, words);
}

juce::String ShownText(PopupInfo& box)
{
    // The measured size is thrown away, but the body is measured before its tree is read. A body
    // without a root gives an empty string.
    int w = 0, h = 0;
    box.GetBody().GetSizeForWidthAndAspectRatio(900, -1.0f, w, h);
    juce::StringArray words;
    if (box.GetBody().document.root != nullptr)
        CollectWords(*box.GetBody().document.root, words);
    return words.joinIntoString(" ");
}

/** The message box now on top of the view. */
PopupInfo* TopBox()
{
    // Null when the stack is empty or its top page is not a message box. The manager must exist,
    // since its instance pointer is used unchecked.
    return dynamic_cast<PopupInfo*>(PopupManager::m_pInstance->GetView().GetTopPage());
}

// Counts its own destruction through a reference, so the total can still be read once the object
// is gone. The int passed in must outlive the callback, while calls disappears with it.
struct CountingCallback : juce::ModalComponentManager::Callback
{
    explicit CountingCallback(int& deletions) : deletions(deletions) {}
    ~CountingCallback() override { ++deletions; }
    void modalStateFinished(int) override { ++calls; }
    int& deletions;
    int calls = 0;
};
} // namespace

// Each text is upper-cased, its newlines become <br> and one div wraps the result. Known entities
// are not escaped a second time, so "&amp;" stays "&amp;" while the bare "&" of "AT&T" becomes
// "&amp;".
TEST(PopupInfoMarkup, CallerTextIsShownAsTextInUpperCase)
{
    struct Case
    {
        const char* text;
        const char* markup;
    };
    const Case cases[] = {
        { "Failed to save the file.", "<div>FAILED TO SAVE THE FILE.</div>" },
        { "First line\nsecond line", "<div>FIRST LINE<br>SECOND LINE</div>" },
        // Entities keep the spelling the viewer decodes.
        { "Tom &amp; Jerry &lt;3 &nbsp;x", "<div>TOM &amp; JERRY &lt;3 &nbsp;X</div>" },
        { "Rock &AMP; roll", "<div>ROCK &amp; ROLL</div>" },
        // The callers' own markup stays markup (upper-cased, as the viewer reads tags in any case).
        { "Please choose:<br/><ul><li><b>Update</b> now</li></ul>",
          "<div>PLEASE CHOOSE:<BR/><UL><LI><B>UPDATE</B> NOW</LI></UL></div>" },
        // A "<" or "&" that starts no tag or entity of the viewer is text.
        { "Device <Main cannot be reached", "<div>DEVICE &lt;MAIN CANNOT BE REACHED</div>" },
        { "a < b and c > d", "<div>A &lt; B AND C > D</div>" },
        { "AT&T", "<div>AT&amp;T</div>" },
        { "<b unclosed", "<div>&lt;B UNCLOSED</div>" },
    };
    for (auto& c : cases)
        EXPECT_EQ(PopupInfo::MakeBodyMarkup(c.text), c.markup) << c.text;

    // EscapeText also escapes ">", which MakeBodyMarkup leaves alone in "c > d", and it does not
    // change the case.
    EXPECT_EQ(PopupInfo::EscapeText("x<y>&z"), "x&lt;y&gt;&amp;z");
    // A name has to be escaped before it is joined to the message: "<b>a&b.zip" becomes
    // "&lt;b&gt;a&amp;b.zip", whose entities MakeBodyMarkup then keeps. Unescaped, its "<b>" would
    // pass as a tag, as in the list case above.
    EXPECT_EQ(PopupInfo::MakeBodyMarkup("File " + PopupInfo::EscapeText("<b>a&b.zip") + " exists"),
              "<div>FILE &lt;B&gt;A&amp;B.ZIP EXISTS</div>");
}

TEST(PopupInfoMarkup, APathMarkedAsWrittenKeepsItsLettersAndIsPlainText)
{
    // Mixed case, "&" and "<New>" in one path show at once that the letters are kept and the
    // markup characters are escaped.
    const juce::String path = "/tmp/Library/Damaged & <New>.rlns";
    struct Case
    {
        juce::String text;
        const char* markup;
    };
    const Case cases[] = {
        { "The file \"" + QuestionAsker::AsWritten(path) + "\" cannot be opened:\nThe file is empty.",
          "<div>THE FILE \"/tmp/Library/Damaged &amp; &lt;New&gt;.rlns\" CANNOT BE OPENED:<br>THE FILE IS "
          "EMPTY.</div>" },
        // Text after the path is upper case again; marks inside the path cannot end it early.
        { QuestionAsker::AsWritten("/a/" + QuestionAsker::AsWritten("b") + "/c.rlns") + " missing",
          "<div>/a/b/c.rlns MISSING</div>" },
        // What looks like markup inside a path is shown as text.
        { QuestionAsker::AsWritten("/tmp/<b>bold</b>"), "<div>/tmp/&lt;b&gt;bold&lt;/b&gt;</div>" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PopupInfo::MakeBodyMarkup(c.text), c.markup) << c.text;
    // For use outside the markup, WithoutMarks gives back the path exactly, with neither marks nor
    // entities in it.
    EXPECT_EQ(QuestionAsker::WithoutMarks("Open " + QuestionAsker::AsWritten(path)), "Open " + path);
}

TEST_F(PopupTest, ABoxShowsAPathAsItIsInTitleAndText)
{
    juce::String title, shown;
    // Registered before the box is shown, because showMessageBox waits until the click in this
    // lambda closes it. The strings are copied out here and compared after the loop has ended.
    WhenModal([&] {
        auto* box = TopBox();
        ASSERT_NE(box, nullptr);
        title = box->GetTitleLabel().text;
        shown = ShownText(*box);
        View().GetFooterButton(0)->triggerClick();
    });
    PopupInfo::showMessageBox(PopupInfoIcon_Error, "Save " + QuestionAsker::AsWritten("Main.rlns"),
                              "Failed to save the file.\n" + QuestionAsker::AsWritten("/tmp/Library/Main.rlns")
                                  + "\nThe file could not be written. (No space left on device)",
                              {});
    EXPECT_EQ(title, "SAVE Main.rlns");
    // The two newlines became line breaks, which hold no text, so the three lines arrive joined by
    // single spaces.
    EXPECT_EQ(shown, "FAILED TO SAVE THE FILE. /tmp/Library/Main.rlns THE FILE COULD NOT BE WRITTEN. (NO SPACE LEFT ON "
                     "DEVICE)");
}

TEST_F(PopupTest, MessageBoxShowsTitleTextAndTheDefaultButton)
{
    juce::String title, shown, markup;
    juce::StringArray buttons;
    int imageId = 0;
    WhenModal([&] {
        auto* box = TopBox();
        ASSERT_NE(box, nullptr);
        title = box->GetTitleLabel().text;
        markup = box->GetBody().document.sourceText;
        shown = ShownText(*box);
        buttons = box->GetButtonTexts();
        imageId = box->GetIcon().GetImageID();
        // The page title stays empty because the box shows its title in its own label, read above.
        EXPECT_EQ(box->GetTitle(), juce::String());
        EXPECT_FALSE(box->m_showCloseButton);
        View().GetFooterButton(0)->triggerClick();
    });
    PopupInfo::showMessageBox(PopupInfoIcon_Error, "Error", "Failed to save the file.", {});

    EXPECT_EQ(title, "ERROR");
    EXPECT_EQ(markup, "<div>FAILED TO SAVE THE FILE.</div>");
    EXPECT_EQ(shown, "FAILED TO SAVE THE FILE.");
    EXPECT_EQ(buttons, juce::StringArray({ "OK" }));
    EXPECT_EQ(imageId, ImageResources::IMG_Error);
    EXPECT_FALSE(View().isVisible());
    // The box stays in the list until the manager goes.
    EXPECT_EQ(m_Manager->GetMessageBoxes().GetCount(), 1);
}

TEST_F(PopupTest, ANameWithMarkupCharactersDoesNotSwallowTheMessage)
{
    juce::String shown;
    WhenModal([&] {
        shown = ShownText(*TopBox());
        View().GetFooterButton(0)->triggerClick();
    });
    // The "<" and "&" are passed raw. If "<MAIN" were read as the start of a tag, the words after
    // it would be missing from the shown text.
    PopupInfo::showMessageBox(PopupInfoIcon_Warning, "Device", "Device <Main & Co cannot be reached. Try again.", {});
    EXPECT_EQ(shown, "DEVICE <MAIN & CO CANNOT BE REACHED. TRY AGAIN.");
}

// An empty first text becomes NO for a question and OK for the other types. An empty second text
// becomes YES for a question and otherwise means no second button, so a question given only "OK"
// offers OK and YES. A question shares the warning image.
TEST_F(PopupTest, ButtonTextsFollowTheTypeRules)
{
    struct Case
    {
        PopupInfoIconType type;
        const char* first;
        const char* second;
        juce::StringArray expected;
        int imageId;
    };
    const Case cases[] = {
        { PopupInfoIcon_Question, "", "", { "NO", "YES" }, ImageResources::IMG_Warning },
        { PopupInfoIcon_Question, "OK", "", { "OK", "YES" }, ImageResources::IMG_Warning },
        { PopupInfoIcon_Question,
          "Yes, delete it",
          "No, cancel",
          { "YES, DELETE IT", "NO, CANCEL" },
          ImageResources::IMG_Warning },
        { PopupInfoIcon_Information, "", "", { "OK" }, ImageResources::IMG_Info },
        { PopupInfoIcon_Warning, "Overwrite", "Cancel", { "OVERWRITE", "CANCEL" }, ImageResources::IMG_Warning },
        { PopupInfoIcon_Error, "Close", "", { "CLOSE" }, ImageResources::IMG_Error },
    };
    for (auto& c : cases)
    {
        PopupInfo box;
        // Set up directly and never shown, so no modal loop is needed. The last argument ends up
        // in m_closeResult.
        box._Setup(c.type, "Title", "Text", c.first, c.second, {}, -1);
        EXPECT_EQ(box.GetButtonTexts(), c.expected) << c.first;
        EXPECT_EQ(box.GetIcon().GetImageID(), c.imageId);
        EXPECT_EQ(box.m_closeResult, -1);
        EXPECT_EQ(box.GetFooterButtonCount(), c.expected.size());
        // An index past the last button gives an empty text instead of failing.
        EXPECT_EQ(box.GetFooterButtonText(5), juce::String());
        // The result of a button is its own index, which is what showOkCancelBox hands back to the
        // caller.
        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(box.OnFooterButton(i), i);
    }
}

TEST_F(PopupTest, OkCancelBoxAnswersTheIndexOfTheChosenButton)
{
    for (int chosen : { 0, 1 })
    {
        // The default passed below is 1, so the round with button 0 proves that the answer comes
        // from the click and not from the default.
        WhenModal([&] { View().GetFooterButton(chosen)->triggerClick(); });
        EXPECT_EQ(PopupInfo::showOkCancelBox(PopupInfoIcon_Question, "Delete", "Delete the role?", "Yes, delete it",
                                             "No, cancel", 1),
                  chosen);
    }
}

TEST_F(PopupTest, AQuestionOverAModalPageReturnsToThatPage)
{
    TestPage page;
    page.buttons = { "APPLY" };
    // Neither a button index nor the default of -1, so an answer that was never written would be
    // noticed.
    int answer = -5;
    page.onFooter = [&](int) {
        // Registered only when the page's footer is clicked, so this click is meant for the
        // question's loop, which runs inside the page's own. Button 1 gives answer 1, which the
        // page turns into its result 3; any other answer gives -1 and keeps the page open.
        WhenModal([&] { View().GetFooterButton(1)->triggerClick(); });
        answer = PopupInfo::showOkCancelBox(PopupInfoIcon_Question, "Apply", "Sure?", "Cancel", "Apply", -1);
        return answer == 1 ? 3 : -1;
    };
    WhenModal([&] { View().GetFooterButton(0)->triggerClick(); });
    EXPECT_EQ(PopupManager::ShowModalPopup(&page), 3);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(page.shows, 2); // shown again when the question closed
}

TEST_F(PopupTest, OffTheMessageThreadNothingIsShownAndTheDefaultIsAnswered)
{
    int answer = 0;
    // The answer starts at 0 and the default is -1, so the final value shows that the default was
    // really returned.
    std::thread worker([&] {
        answer = PopupInfo::showOkCancelBox(PopupInfoIcon_Question, "Question", "Text", "Yes", "No", -1);
        PopupInfo::showMessageBox(PopupInfoIcon_Error, "Error", "Text", {});
    });
    // While join blocks, this thread handles no messages, so both calls have to return without
    // waiting for it. Joining also makes it valid to read answer here.
    worker.join();
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(m_Manager->GetMessageBoxes().GetCount(), 0);
    EXPECT_FALSE(View().isVisible());
}

TEST_F(PopupTest, BeforeAPopupManagerExistsAQuestionAnswersTheCallersDefault)
{
    // The listener has to go first, since m_Manager is null after the reset and can no longer be
    // asked to remove it.
    m_Manager->RemoveListener(&m_Listener);
    m_Manager.reset();
    // Two different defaults, 1 here and -1 below, show that the caller's value is passed through
    // and not a fixed one.
    EXPECT_EQ(PopupInfo::showOkCancelBox(PopupInfoIcon_Question, "Delete", "Delete?", "Yes", "No", 1), 1);
    EXPECT_EQ(PopupInfo::showOkCancelBox(PopupInfoIcon_Warning, "Overwrite", "Sure?", "Overwrite", "Cancel", -1), -1);
    PopupInfo::showMessageBox(PopupInfoIcon_Information, "Info", "Text", {});
}

TEST_F(PopupTest, ExpectedSizeFollowsTheBody)
{
    PopupInfo box;
    box._Setup(PopupInfoIcon_Information, "Title", "A short text.", {}, {}, {}, 0);
    int bodyWidth = 0, bodyHeight = 0;
    // Measured with the same width and ratio that the expected size is based on, so the sums below
    // hold whatever font is in use.
    box.GetBody().GetSizeForWidthAndAspectRatio(900, 0.3f, bodyWidth, bodyHeight);
    int width = 0, height = 0;
    box.GetExpectedSize(900, 720, width, height);
    // The body counts as at least 350 wide, 70 is added for the sides, and the room offered is the
    // upper limit: 350 + 70 = 420 for this short text.
    EXPECT_EQ(width, juce::jmin(900, juce::jmax(bodyWidth, 350) + 70));
    EXPECT_EQ(height, juce::jmin(720, bodyHeight + 105));
    EXPECT_EQ(width, 420); // a short body is widened to 350

    juce::String longText;
    for (int i = 0; i < 200; ++i)
        longText << "word" << i << " ";
    // The same box is set up again, so the second size must come from the new text and not from
    // the first one.
    box._Setup(PopupInfoIcon_Information, "Title", longText, {}, {}, {}, 0);
    box.GetExpectedSize(900, 150, width, height);
    EXPECT_LE(width, 900);
    EXPECT_EQ(height, 150); // a long body is cut to the room offered (the body scrolls)

    // In a box of 500 by 300 the title takes what is right of the icon, 500 - 77 = 423. The body
    // keeps 35 free on both sides, 500 - 70 = 430, and ends 7 above the lower edge, 97 + 196 =
    // 293.
    box.setBounds(0, 0, 500, 300);
    EXPECT_EQ(box.GetIcon().getBounds(), juce::Rectangle<int>(7, 7, 70, 70));
    EXPECT_EQ(box.GetTitleLabel().getBounds(), juce::Rectangle<int>(77, 7, 423, 70));
    EXPECT_EQ(box.GetBody().getBounds(), juce::Rectangle<int>(35, 97, 430, 196));
}

TEST_F(PopupTest, TheBoxShownWithoutWaitingKeepsTheViewModalUntilClosed)
{
    int deletions = 0;
    // The final false makes the call return at once with the box still open. The callback is
    // handed over with new and is already deleted by then, so it must not be used afterwards.
    PopupInfo::showMessageBox(PopupInfoIcon_Information, "Saved", "The file was saved.", "Close",
                              new CountingCallback(deletions), false);
    EXPECT_EQ(deletions, 1);
    auto* box = TopBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(View().isCurrentlyModal(false));
    EXPECT_EQ(box->GetButtonTexts(), juce::StringArray({ "CLOSE" }));

    // No loop is waiting here, so the click is made directly and not through WhenModal.
    ClickFooter(0);
    EXPECT_FALSE(View().isVisible());
    EXPECT_FALSE(View().isCurrentlyModal(false));
}

TEST_F(PopupTest, MessageBoxesLiveUntilTheManagerGoes)
{
    for (int i = 0; i < 3; ++i)
    {
        WhenModal([this] { View().GetFooterButton(0)->triggerClick(); });
        PopupInfo::showMessageBox(PopupInfoIcon_Information, "Info", "Text", {});
    }
    EXPECT_EQ(m_Manager->GetMessageBoxes().GetCount(), 3);
    // A SafePointer turns null when its component is deleted, so it can be checked after the
    // manager has gone, when a plain pointer would dangle.
    juce::Component::SafePointer<PopupInfo> first(m_Manager->GetMessageBoxes().Get(0));

    // A box deleted otherwise takes itself out of the list.
    delete m_Manager->GetMessageBoxes().Get(1);
    EXPECT_EQ(m_Manager->GetMessageBoxes().GetCount(), 2);

    m_Manager->RemoveListener(&m_Listener);
    m_Manager.reset();
    EXPECT_EQ(first.getComponent(), nullptr);
}
