/*
 * Tests how pages and their collection handle leaving a page, a change of document and layout.
 * TestPage stands in for a real page: it lists the calls PageBase makes and objects to leaving
 * when told to. The fixture installs RecordingAsker as the global QuestionAsker, so a warning ends
 * up in a list the test can read instead of on screen. Pages live on the stack, and a collection
 * that points to them is declared after them, so it is destroyed first.
 */
#include "foundation/QuestionAsker.h"
#include "tests/tool/ToolLookFixture.h"
#include "tool/pages/PageCollection.h"

using tooltest::ToolLookTest;

namespace
{
/** Keeps the boxes it was asked to show. */
struct RecordingAsker : QuestionAsker
{
    struct Box
    {
        int icon;
        juce::String title, text, button;
    };

    void ShowMessageBox(int icon, const juce::String& title, const juce::String& text,
                        const juce::String& button) override
    {
        boxes.push_back({ icon, title, text, button });
    }
    int ShowOkCancelBox(int, const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                        int defaultResult) override
    {
        return defaultResult;
    }

    std::vector<Box> boxes;
};

/** A page that records the calls it gets and objects as told. */
struct TestPage : PageBase
{
    using PageBase::PageBase;

    void OnSystemConfigDataChange() override { calls.add("change"); }
    void OnPageActivated() override { calls.add("activated"); }
    void OnPageDeactivated() override { calls.add("deactivated"); }
    bool IsEditorPreventingContextSwitch(juce::String& reason) override
    {
        // The reason is filled in even without an objection, which lets a case show that the
        // return value decides and not the text.
        reason = objection;
        return objects;
    }
    void OnResized(juce::Rectangle<int> area) override
    {
        calls.add("resized");
        content = area;
    }

    bool objects = false;
    juce::String objection;
    juce::StringArray calls;
    juce::Rectangle<int> content;
};

class PageBaseTest : public ToolLookTest
{
protected:
    void SetUp() override { QuestionAsker::SetInstance(&m_Asker); }
    // The asker dies with the fixture, so the global pointer is cleared first. googletest runs
    // TearDown after a failed ASSERT too.
    void TearDown() override { QuestionAsker::SetInstance(nullptr); }

    RecordingAsker m_Asker;
};
} // namespace

TEST_F(PageBaseTest, APageWithAnInvalidEditorKeepsTheUserAndSaysWhy)
{
    struct Case
    {
        bool objects;
        const char* reason;
        bool mayLeave;
        bool boxShown;
    };
    const Case cases[] = {
        { false, "", true, false },
        { false, "ignored without an objection", true, false },
        { true, "The name is empty.", false, true },
        { true, "", false, false }, // an objection without a reason keeps the user silently
    };
    for (const Case& c : cases)
    {
        // One asker serves all the cases, so boxes from the case before must not be counted.
        m_Asker.boxes.clear();
        TestPage page(3);
        page.objects = c.objects;
        page.objection = c.reason;
        PageCollection pages;
        pages.add(&page);

        EXPECT_EQ(pages.CanSwitchToAnotherContext(3, false), c.mayLeave) << c.reason;
        ASSERT_EQ(m_Asker.boxes.size(), c.boxShown ? 1u : 0u) << c.reason;
        if (c.boxShown)
        {
            EXPECT_EQ(m_Asker.boxes[0].icon, QuestionAsker::IconWarning);
            EXPECT_EQ(m_Asker.boxes[0].title, "Invalid action");
            EXPECT_EQ(m_Asker.boxes[0].text, juce::String("Please fix the following issue:\n\n") + c.reason);
            EXPECT_EQ(m_Asker.boxes[0].button, "OK");
        }
    }
}

TEST_F(PageBaseTest, TheCollectionAsksTheFirstPageOfTheIdAndLetsGoOfUnknownIds)
{
    TestPage first(2), second(2), other(4);
    first.objects = true;
    second.objects = false;
    PageCollection pages;
    pages.add(&other);
    pages.add(&first);
    pages.add(&second);

    // Were the last page with id 2 asked instead, second would let the user go and the result
    // would be true.
    EXPECT_FALSE(pages.CanSwitchToAnotherContext(2, false));
    EXPECT_TRUE(pages.CanSwitchToAnotherContext(4, false));
    EXPECT_TRUE(pages.CanSwitchToAnotherContext(5, false));
    EXPECT_TRUE(PageCollection().CanSwitchToAnotherContext(1, true));
}

TEST_F(PageBaseTest, ADocumentChangeRebuildsOnlyTheActivePages)
{
    TestPage active(1), inactive(2);
    active.SetActive(true);
    PageCollection pages;
    pages.add(&active);
    pages.add(&inactive);

    juce::ReferenceCountedObjectPtr<SystemFile> document(new SystemFile());
    pages.OnSystemDataChange(document);
    // The whole list is compared, order included: the page rebuilds before it is laid out, and
    // SetActive above must not have left an entry.
    EXPECT_EQ(active.calls, juce::StringArray({ "change", "resized" }));
    EXPECT_TRUE(inactive.calls.isEmpty());
    EXPECT_EQ(active.GetSystemFile(), document);
    EXPECT_EQ(inactive.GetSystemFile(), document);

    pages.OnSystemDataChange(nullptr);
    EXPECT_EQ(inactive.GetSystemFile(), nullptr);
    EXPECT_EQ(active.GetSystemFile(), nullptr);
}

TEST_F(PageBaseTest, ContentIsLaidOutInsideTheMarginAndNeverNegative)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> content;
    };
    // The margin is 7 pixels on each side. A page of 100 by 10 leaves 100 - 14 = 86 and 10 - 14 =
    // -4, which becomes 0; the origin stays at 7, 7 even in a page narrower than that.
    const Case cases[] = {
        { 100, 10, { 7, 7, 86, 0 } },
        { 1220, 700, { 7, 7, 1206, 686 } },
        { 5, 14, { 7, 7, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        TestPage page(1);
        page.setSize(c.width, c.height);
        EXPECT_EQ(page.content, c.content) << c.width << "x" << c.height;
    }

    TestPage page(1);
    EXPECT_TRUE(page.isOpaque());
    EXPECT_FALSE(page.IsActive());
    EXPECT_EQ(page.GetSystemFile(), nullptr);
    page.setSize(20, 20);
    // Starts fully transparent, so opaque black at 10, 10 can only come from the page's own
    // painting, as isOpaque promises.
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    juce::Graphics g(image);
    page.paintEntireComponent(g, false);
    EXPECT_EQ(image.getPixelAt(10, 10), juce::Colours::black);
}
