// The support form's first two pages: validation and button states as tables, the reproduce row, Escape, the
// saved customer data, the page flow and the screenshots of the three pages empty and filled.
#include "tests/hub/support/SupportFixture.h"

#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"

// At namespace scope, so the call runs during static initialisation, before a test or its fixture
// is made. It is made for its effect; the tests here do not read the pointer.
const auto* const s_Display = testsupport::X11TestDisplay();

using supporttest::SupportFormTest;

namespace
{
// Button ids start at 1 and the array at 0, so id 3, the submit page, is entry 2. The id must be
// one of the bar's.
bool BarEnabled(SupportComponent& form, int id)
{
    return form.GetBar().GetButtons()[id - 1]->isEnabled();
}
} // namespace

// All rows run on one open window, one after the other. Each sets name, country and email anew, so
// no row depends on what the one before it left.
TEST_F(SupportFormTest, CustomerPageValidity)
{
    struct Case
    {
        const char* name;
        const char* country; // chosen by text; "" chooses nothing
        const char* email;
        bool valid;
    };
    const Case cases[] = {
        { "complete", "France", "ann@stage.example", true },
        { "no name", "France", "ann@stage.example", false },
        { "no country", "", "ann@stage.example", false },
        { "a region header", "Europe", "ann@stage.example", false },
        { "@ without .", "France", "ann@stage", false },
        { ". without @", "France", "ann.stage.example", false },
        { ". before @", "France", "ann.lee@stage", true },
        { "empty email", "France", "", false },
    };
    Window().Show({});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The row's label also steers the test: renaming "no name" would fill in the name and make
        // the row fail.
        Type(Tab1().GetNameCell(), juce::String(c.name) == "no name" ? "" : "Ann");
        // An empty text has to clear the country the row before chose, and "Europe" is in the list
        // only as a header, which does not count as a country.
        Choose(Tab1(), Tab1().GetCountryCell(), c.country);
        Type(Tab1().GetEmailCell(), c.email);
        // The email needs both an "@" and a ".", in whichever order, which is why "ann.lee@stage"
        // passes. The page, its Next button and the bar must agree on the result.
        EXPECT_EQ(Tab1().IsValid(), c.valid);
        EXPECT_EQ(Tab1().GetNextButton().isEnabled(), c.valid);
        EXPECT_EQ(BarEnabled(Form(), 2), c.valid);
        EXPECT_TRUE(BarEnabled(Form(), 1));
        EXPECT_FALSE(BarEnabled(Form(), 3)); // page 2 is empty
    }
}

// Steps are required for "Error report" alone, and only then is their row shown. Each row fills
// the page completely and then empties at most one field, so a single cause explains its result.
TEST_F(SupportFormTest, IssuePageValidityAndReproduceRow)
{
    struct Case
    {
        const char* name;
        const char* reason;
        const char* clear; // the field emptied after filling, or ""
        bool valid;
        bool reproduceShown;
    };
    const Case cases[] = {
        { "error report, complete", "Error report", "", true, true },
        { "error report without steps", "Error report", "reproduce", false, true },
        { "question without steps", "Question", "reproduce", true, false },
        { "feature request", "Feature request", "", true, false },
        { "no product", "Question", "product", false, false },
        { "no description", "Question", "description", false, false },
        { "context details are free", "Question", "details", true, false },
        { "no reason", "", "", false, false },
        { "no about", "Question", "about", false, false },
        { "no context", "Question", "context", false, false },
    };
    Window().Show({});
    // The submit button also depends on the customer page, so that page is made valid first and
    // the bar then follows the issue page alone.
    FillCustomer();
    ASSERT_TRUE(Tab1().IsValid());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sets all seven fields again, which also undoes what the previous row cleared.
        FillIssue(c.reason);
        // As a juce::String it is compared by content; two char pointers would be compared by
        // address.
        const juce::String clear = c.clear;
        if (clear == "reproduce")
            Type(Tab2().GetReproduceCell(), "");
        else if (clear == "product")
            Type(Tab2().GetProductCell(), "");
        else if (clear == "description")
            Type(Tab2().GetDescriptionCell(), "");
        else if (clear == "details")
            Type(Tab2().GetContextDetailsCell(), "");
        else if (clear == "about")
            Choose(Tab2(), Tab2().GetAboutCell(), "");
        else if (clear == "context")
            Choose(Tab2(), Tab2().GetContextCell(), "");
        EXPECT_EQ(Tab2().IsValid(), c.valid);
        EXPECT_EQ(Tab2().GetNextButton().isEnabled(), c.valid);
        EXPECT_EQ(BarEnabled(Form(), 3), c.valid);
        EXPECT_EQ(Tab2().IsReproduceRowShown(), c.reproduceShown);
        // Compares addresses, so the grid itself must hold or lack the cell, whatever the page's
        // own flag says.
        EXPECT_EQ(Tab2().GetGrid().GetCellAt(6, 0) == &Tab2().GetReproduceCell(), c.reproduceShown);
    }

    // The steps stay in their field while hidden and come back with "Error report".
    FillIssue("Error report");
    Choose(Tab2(), Tab2().GetReasonCell(), "Question");
    EXPECT_FALSE(Tab2().IsReproduceRowShown());
    Choose(Tab2(), Tab2().GetReasonCell(), "Error report");
    EXPECT_TRUE(Tab2().IsReproduceRowShown());
    EXPECT_EQ(Tab2().GetHowToReproduce(), "Power on\nwait 5 min");

    // A complete issue page does not open the submit page while the customer page is invalid.
    Type(Tab1().GetEmailCell(), "nobody");
    // The issue page judges only its own fields. The bar adds the pages before: button 2 needs
    // page 1, button 3 needs both.
    EXPECT_TRUE(Tab2().IsValid());
    EXPECT_FALSE(BarEnabled(Form(), 3));
    EXPECT_FALSE(BarEnabled(Form(), 2));
}

TEST_F(SupportFormTest, EscapeRestoresTheValueOfTheLastReset)
{
    // Stored before Show, which is what loads the saved values into the page and makes them the
    // value Escape returns to.
    m_Settings.SetSupportInfoSaved(true);
    m_Settings.SetSupportName("Saved Name");
    Window().Show({});
    auto& name = Tab1().GetNameCell();
    EXPECT_EQ(name.GetText(), "Saved Name");
    Type(name, "First edit");
    // Two edits, so that going back a single step to "First edit" would fail the test.
    Type(name, "Second edit");
    EXPECT_TRUE(name.GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    // The editor takes the key at once, but the old text may come back only when the message loop
    // runs, hence the wait.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return name.GetText() == "Saved Name"; }));

    // An issue field resets to empty, and Escape brings back that empty value (the page reacts to it).
    FillCustomer();
    FillIssue("Question");
    // The page has to be valid here, or its being invalid after Escape would prove nothing.
    ASSERT_TRUE(Tab2().IsValid());
    Tab2().GetDescriptionCell().GetEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    // Both conditions are awaited together, since the page may react to the emptied text a little
    // later than the text changes.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return Tab2().GetDescription().isEmpty() && ! Tab2().IsValid(); }));
}

TEST_F(SupportFormTest, SavedCustomerDataFollowsTheTick)
{
    Window().Show({});
    EXPECT_FALSE(Tab1().GetSaveTick().getToggleState());
    FillCustomer();
    Tab1().GetSaveTick().setToggleState(true);
    // triggerClick only posts the click, so neither the settings nor the page have changed until
    // the loop has run.
    Tab1().GetNextButton().triggerClick();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Form().GetShownPage() == SupportComponent::Page_Issue; }));
    EXPECT_TRUE(m_Settings.GetSupportInfoSaved());
    EXPECT_EQ(m_Settings.GetSupportName(), "Ann Lee");
    EXPECT_EQ(m_Settings.GetSupportCompany(), "Stage & Co");
    EXPECT_EQ(m_Settings.GetSupportCountry(), "France");
    EXPECT_EQ(m_Settings.GetSupportCity(), "Paris");
    EXPECT_EQ(m_Settings.GetSupportEmail(), "ann@stage.example");
    EXPECT_EQ(m_Settings.GetSupportPhone(), "+33 1 23");

    // The next opening restores it, the city list rebuilt for the country; the issue page starts empty.
    FillIssue();
    // Window() returns the same window again, so what the page shows now comes from a second Show
    // and not from a new object.
    Window().Show({});
    EXPECT_EQ(Form().GetShownPage(), SupportComponent::Page_Customer);
    EXPECT_EQ(Tab1().GetName(), "Ann Lee");
    EXPECT_EQ(Tab1().GetCountry(), "France");
    EXPECT_EQ(Tab1().GetCity(), "Paris");
    EXPECT_TRUE(Tab1().IsValid());
    EXPECT_EQ(Tab2().GetDescription(), "");
    EXPECT_EQ(Tab2().GetAbout(), "");
    EXPECT_FALSE(Tab2().IsValid());
    EXPECT_FALSE(Tab2().IsReproduceRowShown());
    EXPECT_FALSE(BarEnabled(Form(), 3));

    // Another country without that city: the city is dropped, not swapped for another by position.
    Choose(Tab1(), Tab1().GetCountryCell(), "Japan");
    EXPECT_EQ(Tab1().GetCity(), "");
    Choose(Tab1(), Tab1().GetCityCell(), "Tokyo");
    EXPECT_EQ(Tab1().GetCity(), "Tokyo");

    // With the tick off, Next wipes all six values, so the next opening starts empty.
    Tab1().GetSaveTick().setToggleState(false);
    // The last Show went back to the customer page, and the form is valid with Japan, so Next is
    // enabled and the click does its work.
    Tab1().GetNextButton().triggerClick();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Form().GetShownPage() == SupportComponent::Page_Issue; }));
    EXPECT_FALSE(m_Settings.GetSupportInfoSaved());
    for (auto key :
         { "supportname", "supportcompany", "supportcountry", "supportcity", "supportemail", "supportphone" })
    {
        // The two checks belong together: a missing key would give the default "x", so the value
        // must have been stored as empty and not just removed.
        EXPECT_TRUE(m_Settings.GetUserSettings()->containsKey(key)) << key;
        EXPECT_EQ(m_Settings.GetUserSettings()->getValue(key, "x"), "") << key;
    }
    Window().Show({});
    EXPECT_EQ(Tab1().GetName(), "");
    EXPECT_EQ(Tab1().GetCountry(), "");
    EXPECT_FALSE(Tab1().IsValid());

    // A saved country the list no longer has selects nothing.
    m_Settings.SetSupportInfoSaved(true);
    // Written straight to the settings, because Choose cannot select a text the list does not
    // have.
    m_Settings.SetSupportCountry("Atlantis");
    Window().Show({});
    EXPECT_EQ(Tab1().GetCountry(), "");
    EXPECT_FALSE(Tab1().IsValid());
}

TEST_F(SupportFormTest, PageFlowAndGeometry)
{
    Window().Show({});
    EXPECT_TRUE(Window().isVisible());
    EXPECT_EQ(Window().getWidth(), 600);
    auto& form = Form();
    EXPECT_EQ(form.GetBar().getBounds(), juce::Rectangle<int>(0, 0, form.getWidth(), 42));
    // The bar takes the top 42 pixels and the page the whole rest, so the two heights add up to
    // the form's.
    EXPECT_EQ(Tab1().getBounds(), juce::Rectangle<int>(0, 42, form.getWidth(), form.getHeight() - 42));
    // Next is 80 by 24 with a margin of 7 to the right and below: 87 = 80 + 7 and 31 = 24 + 7. The
    // grid above it ends 10 pixels higher, 41 from the page's bottom.
    EXPECT_EQ(Tab1().GetNextButton().getBounds(),
              juce::Rectangle<int>(Tab1().getWidth() - 87, Tab1().getHeight() - 31, 80, 24));
    EXPECT_EQ(Tab1().GetGrid().getBottom(), Tab1().GetNextButton().getY() - 10);
    EXPECT_EQ(Tab2().GetPrevButton().getRight(), Tab2().GetNextButton().getX() - 7);
    EXPECT_EQ(Tab1().GetNameCell().GetExpectedHeight(500), 39);
    EXPECT_EQ(Tab2().GetDescriptionCell().GetExpectedHeight(500), 114);

    FillCustomer();
    Tab1().GetNextButton().triggerClick();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return form.GetShownPage() == SupportComponent::Page_Issue; }));
    // The bar must follow a page change made with the page's own button as well.
    EXPECT_EQ(form.GetBar().GetSelectedID(), 2);
    Tab2().GetPrevButton().triggerClick();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return form.GetShownPage() == SupportComponent::Page_Customer; }));

    FillIssue();
    // Goes to the page directly, without the customer page's Next, so the customer data is not
    // stored a second time.
    form.ShowPage(SupportComponent::Page_Issue);
    Tab2().GetNextButton().triggerClick();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return form.GetShownPage() == SupportComponent::Page_Submit; }));
    // UpdateRequest is not called here, so the preview must have been brought up to date on the
    // way through Next.
    EXPECT_TRUE(Tab3().GetPreview().getText().contains("Description: Beltpacks drop out"));

    // Page 3's Prev goes back to page 1.
    Tab3().GetPrevButton().triggerClick();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return form.GetShownPage() == SupportComponent::Page_Customer; }));
    EXPECT_EQ(form.GetBar().GetSelectedID(), 1);

    // Closing only hides; the fields stay until the next opening.
    Window().closeButtonPressed();
    EXPECT_FALSE(Window().isVisible());
    // The fixture still owns the hidden window, so its fields can be read after closing.
    EXPECT_EQ(Tab1().GetName(), "Ann Lee");
}

TEST_F(SupportFormTest, ScreenshotsOfThePages)
{
    Window().Show({});
    // Shows a page, lets it settle, paints the form into an image and writes that as a PNG. It
    // fails only if the file cannot be written; the picture itself is not compared.
    const auto shoot = [&](int page, const juce::String& name) {
        Form().ShowPage(page);
        // The page is opened directly here, so the request is rebuilt by hand to make the preview
        // show the current fields.
        if (page == SupportComponent::Page_Submit)
            Tab3().UpdateRequest();
        m_Loop.RunFor(200); // the grids lay themselves out 100 ms after a change
        juce::Image image(juce::Image::ARGB, Form().getWidth(), Form().getHeight(), true);
        {
            // The inner scope ends the Graphics object before the image is encoded, so the drawing
            // is complete by then.
            juce::Graphics g(image);
            // The form is painted without its window, so the window's colour is laid under it; the
            // image starts out transparent.
            g.fillAll(Window().getBackgroundColour());
            Form().paintEntireComponent(g, false);
        }
        const auto png = testsupport::ScreenshotFolder("hub").getChildFile(name);
        // A juce::FileOutputStream continues at the end of an existing file, so without this the
        // new picture would be appended to the one from an earlier run.
        png.deleteFile();
        juce::FileOutputStream out(png);
        juce::PNGImageFormat format;
        EXPECT_TRUE(out.openedOk() && format.writeImageToStream(image, out)) << name;
    };
    // The empty pages come first, because the filling below stays in the form for the rest of the
    // test.
    shoot(SupportComponent::Page_Customer, "support_1_customer_empty.png");
    shoot(SupportComponent::Page_Issue, "support_2_issue_empty.png");
    shoot(SupportComponent::Page_Submit, "support_3_submit_empty.png");
    FillCustomer();
    FillIssue();
    Tab1().GetSaveTick().setToggleState(true);
    shoot(SupportComponent::Page_Customer, "support_1_customer_filled.png");
    shoot(SupportComponent::Page_Issue, "support_2_issue_filled.png");
    shoot(SupportComponent::Page_Submit, "support_3_submit_filled.png");
}
