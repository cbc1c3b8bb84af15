// The content panels and their cards from a cache on a home folder of the test's own.
#include "tests/hub/tray/HubTrayFixture.h"

#include "hub/app/DovrelApplication.h"
#include "content/KC_InstalledTool.h"
#include "foundation/MessageHandler.h"
#include "hub/messages/AppMessageIDs.h"
#include "hub/panels/PanelMyFirmwares.h"
#include "hub/panels/PanelMyProducts.h"
#include "hub/panels/PanelNews.h"
#include "tests/support/X11TestDisplay.h"
#include "widgets/look/ColourPalette.h"

// A namespace-scope constant, so the call runs while the program's statics are set up, before a
// test here builds its fixture and its components.
const auto* const s_Display = testsupport::X11TestDisplay();

namespace
{
/** Records the cards' bus messages. */
struct CardMessages : MessageHandler
{
    // Subscribes to the launch and install ids that the card buttons are expected to send.
    CardMessages() : MessageHandler({ AMID_ReleaseNote_LaunchApp, AMID_ReleaseNote_InstallApp }) {}
    void OnMessage(MessageBaseClass* message) override
    {
        // A message of another class gives null here and is skipped, not recorded.
        if (auto* note = dynamic_cast<Msg_ReleaseNote*>(message))
            received.push_back({ note->GetTypeId(), note->m_ItemId });
    }
    // Pairs of message type id and item id, in order of arrival. The tests check the size before
    // they index it.
    std::vector<std::pair<int, int>> received;
};

class ContentPanelsTest : public hubtest::HubTrayTest
{
protected:
    // Colours and pictures are registered before a test builds a panel, since the tests compare
    // card backgrounds with findColour on this look and feel. The change counter stays attached
    // for the whole test because Scan waits on it.
    ContentPanelsTest()
    {
        DovrelApplication::AddCustomColours(m_LookAndFeel);
        DovrelApplication::RegisterHubImages(m_LookAndFeel.GetImageResources());
        m_Cache.addChangeListener(&m_Changes);
    }
    // m_Changes is declared after m_Cache and so is destroyed first. Detaching it here keeps the
    // cache from holding a listener that is gone.
    ~ContentPanelsTest() override { m_Cache.removeChangeListener(&m_Changes); }

    juce::File Maker() const { return m_Folders.GetMakerFolder(); }

    // The parent folder is made first, as a fresh home has no news folder. A failed ASSERT leaves
    // only this helper: the test is marked as failed but its body goes on.
    void Write(const juce::String& relativePath, const juce::String& text)
    {
        auto file = Maker().getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        // The null line ending keeps the text's own line feeds as they are.
        ASSERT_TRUE(file.replaceWithText(text, false, false, nullptr));
    }

    // Resets the cache and runs the loop until it reports a change. The count is taken before the
    // reset, so an earlier change cannot satisfy the wait, and the comparison is "greater than"
    // because one scan may report more than once.
    void Scan()
    {
        const int before = m_Changes.count;
        m_Cache.Reset();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Changes.count > before; }, 10000));
    }

    /** A program the installer's record names, of a version. */
    void Install(const juce::String& version)
    {
        // An empty folder is enough to stand for the program; the version comes from the record
        // written after it.
        const auto program = Maker().getChildFile("Programs/Tarvik.app");
        program.createDirectory();
        ASSERT_TRUE(KC_InstalledTool::Write(Maker(), program, version));
    }

    KorvaneCache m_Cache;
    hubtest::ChangeCounter m_Changes;
};

// Asks for the button's own flag, which needs no window: the panels here are never put on a
// desktop.
bool Visible(KButtonBase& button)
{
    return button.isVisible();
}
} // namespace

TEST_F(ContentPanelsTest, ProductCardButtonsFollowInstalledAndCachedVersions)
{
    struct Case
    {
        const char* name;
        const char* installed; // null: not installed
        bool cached;
        bool open;
        const char* action; // null: no action button
    };
    // The cached installer is 2.05.0031. An installed 2.05.0029 is older, so the action is
    // "Update"; 2.05.0031 and 2.06.0001 leave nothing to offer. The open button depends on the
    // installation alone, while the action button also needs a cached installer.
    const Case cases[] = {
        { "not installed, installer cached", nullptr, true, false, "Install" },
        { "older installed", "2.05.0029", true, true, "Update" },
        { "current installed", "2.05.0031", true, true, nullptr },
        { "newer installed", "2.06.0001", true, true, nullptr },
        { "nothing cached, not installed", nullptr, false, false, nullptr },
        { "installed, nothing cached", "2.05.0029", false, true, nullptr },
    };
    // Written once for every row, as the loop clears only the installers and the installation
    // record. The second, older entry gives the card a history, so the history button is expected
    // in each row.
    Write("news/tarviknews.txt", "#NEWS|20240305|Tarvik 2.05\n<p>Release notes</p>\n#NEWS|20231101|Older\nold");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both leftovers of the previous row go, otherwise its installer or installed version
        // would decide this row's buttons.
        Maker().getChildFile("SoftwareUpdateCache").deleteRecursively();
        KC_InstalledTool::GetFile(Maker()).deleteFile();
        if (c.cached)
            WriteInstaller("TarvikSetup_2.05.0031.dmg");
        if (c.installed != nullptr)
            Install(c.installed);
        // The scan comes before the panel is built, so the panel fills its list from a cache that
        // is already up to date.
        Scan();

        PanelMyProducts panel(&m_Cache);
        panel.setSize(436, 495);
        ASSERT_EQ(panel.GetList().GetNumCards(), 1);
        auto& card = *panel.GetList().GetCard(0);
        EXPECT_EQ(card.GetID(), 10);
        EXPECT_EQ(card.GetTitle(), "Tarvik");
        EXPECT_EQ(card.GetImageStrip(), 60);
        EXPECT_EQ(Visible(card.GetOpenButton()), c.open);
        EXPECT_EQ(Visible(card.GetActionButton()), c.action != nullptr);
        if (c.action != nullptr)
            EXPECT_EQ(card.GetActionButton().GetCaption(), c.action);
        EXPECT_TRUE(Visible(card.GetHistoryButton()));
        EXPECT_EQ(card.GetBackground(), m_LookAndFeel.findColour(CPID_WidgetOptionContent_Bkg0));
    }
}

TEST_F(ContentPanelsTest, OpenPressedTwiceWhilePendingSendsOneMessageWithTheCardsId)
{
    Write("news/tarviknews.txt", "#NEWS|20240305|Tarvik\nnotes");
    WriteInstaller("TarvikSetup_2.05.0031.dmg");
    Install("2.05.0029");
    Scan();
    PanelMyProducts panel(&m_Cache);
    panel.setSize(436, 495);
    ASSERT_EQ(panel.GetList().GetNumCards(), 1);
    auto& card = *panel.GetList().GetCard(0);

    CardMessages messages;
    card.buttonClicked(&card.GetOpenButton());
    // The loop has not run since the first press, so that message is still pending and the second
    // press must add nothing.
    card.buttonClicked(&card.GetOpenButton());
    // Runs for a fixed time instead of waiting for a message: a wait would end at the first one
    // and could miss a duplicate.
    m_Loop.RunFor(100);
    ASSERT_EQ(messages.received.size(), 1u);
    EXPECT_EQ(messages.received[0], std::make_pair((int) AMID_ReleaseNote_LaunchApp, 10));

    // With 2.05.0029 installed and 2.05.0031 cached this is the update case, and it is sent under
    // the install id too. The first message has been delivered by now, so it no longer holds back
    // a press.
    card.buttonClicked(&card.GetActionButton());
    m_Loop.RunFor(100);
    ASSERT_EQ(messages.received.size(), 2u);
    EXPECT_EQ(messages.received[1], std::make_pair((int) AMID_ReleaseNote_InstallApp, 10));
    EXPECT_EQ(Msg_ReleaseNote_LaunchApp(10).GetDescription(), "RNMID_LaunchApp 10");
}

// Only KL4 and KT6 get a notes file, yet four cards are expected: a device without notes still has
// its card.
TEST_F(ContentPanelsTest, FirmwareCardsHaveNoButtonsAndAlternateColoursByPosition)
{
    Write("news/kl4_release_notes.txt", "#NEWS|20240305|KL4\nbeltpack notes");
    Write("news/kt6_release_notes.txt", "#NEWS|20240305|KT6\nwall notes");
    Scan();
    PanelMyFirmwares panel(&m_Cache);
    panel.setSize(436, 495);
    ASSERT_EQ(panel.GetList().GetNumCards(), 4);
    const char* titles[] = { "KL4", "KN5P", "KN5PW", "KT6" };
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        auto& card = *panel.GetList().GetCard(i);
        EXPECT_EQ(card.GetTitle(), titles[i]);
        EXPECT_EQ(card.GetID(), 0);
        EXPECT_FALSE(Visible(card.GetOpenButton()));
        EXPECT_FALSE(Visible(card.GetActionButton()));
        // The colour follows the position in the list: cards 0 and 2 take Bkg0, cards 1 and 3 take
        // Bkg1.
        EXPECT_EQ(card.GetBackground(),
                  m_LookAndFeel.findColour(i % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1));
    }
}

TEST_F(ContentPanelsTest, NewsShowsNothingUntilTheCacheChangesThenOneCardAndTheDot)
{
    Write("news/dovrelnews.txt", "#NEWS|20240305|Hello\n<p>Hub news</p>\n#NEWS|20240101|Old\nold news");
    // On the products panel a cached installer that is not installed brings an action button; the
    // news card must stay without one.
    WriteInstaller("TarvikSetup_9.00.0001.dmg");
    // Built before the scan on purpose, so the card can only come from the change the cache
    // reports later.
    PanelNews panel(&m_Cache);
    panel.setSize(436, 495);
    EXPECT_EQ(panel.GetList().GetNumCards(), 0);

    // Created before the scan so that the message it causes is caught. The count must end at
    // exactly one, which also rules out repeats.
    struct DotCounter : MessageHandler
    {
        DotCounter() : MessageHandler({ AMID_ShowNotificationDotOnSystrayIcon }) {}
        void OnMessage(MessageBaseClass*) override { ++count; }
        int count = 0;
    } dots;
    Scan();
    m_Loop.RunFor(100);
    ASSERT_EQ(panel.GetList().GetNumCards(), 1);
    auto& card = *panel.GetList().GetCard(0);
    EXPECT_EQ(card.GetImageStrip(), 0);
    EXPECT_EQ(card.GetID(), 0);
    EXPECT_TRUE(card.GetBackground().isTransparent());
    EXPECT_FALSE(Visible(card.GetOpenButton()));
    EXPECT_FALSE(Visible(card.GetActionButton()));
    EXPECT_TRUE(Visible(card.GetHistoryButton()));
    EXPECT_EQ(dots.count, 1);
}

// Checks the sum on both kinds of card: body + 0 + 7 with neither picture nor history, body + 60 +
// 46 with both.
TEST_F(ContentPanelsTest, CardHeightIsBodyPlusStripPlusHistoryBlock)
{
    ReleaseNote card(16, juce::Colours::darkgrey);
    card.Update("<p>one line</p>", {}, {}, {}, {}, {}, 0, 0);
    // The body's height is read after this call, because the card has no size of its own yet and
    // the query gives the width to lay out for.
    const int withoutHistory = card.GetExpectedHeight(400);
    const int body = card.GetBodyViewer().getHeight();
    EXPECT_GT(body, 0);
    EXPECT_EQ(withoutHistory, body + 0 + 7);
    EXPECT_FALSE(Visible(card.GetHistoryButton()));

    const auto picture = HubImageCache::RenderPicture(4098, 48, juce::Colours::white);
    ASSERT_TRUE(picture.isValid());
    card.Update("<p>one line</p>", "<p>older</p>", picture, "T", "S", "1.00.0001", 5, 0);
    EXPECT_TRUE(Visible(card.GetHistoryButton()));
    const int folded = card.GetExpectedHeight(400);
    EXPECT_EQ(folded, card.GetBodyViewer().getHeight() + 60 + 46);

    card.setSize(400, folded);
    card.buttonClicked(&card.GetHistoryButton());
    EXPECT_TRUE(card.GetHistoryViewer().isVisible());
    const int unfolded = card.GetExpectedHeight(400);
    // Unfolding adds the history viewer's height and nothing else, as the 46 is already part of
    // the folded height.
    EXPECT_EQ(unfolded, folded + card.GetHistoryViewer().getHeight());
    EXPECT_GT(card.GetHistoryViewer().getHeight(), 0);
    // A second press folds the card again, and the height must return to the very same value.
    card.buttonClicked(&card.GetHistoryButton());
    EXPECT_FALSE(card.GetHistoryViewer().isVisible());
    EXPECT_EQ(card.GetExpectedHeight(400), folded);
}

TEST_F(ContentPanelsTest, HostileNotesAreCutOrRenderedAndFetchNothing)
{
    testsupport::TestHttpServer server;
    // 100000 tags of 5 characters plus "deep" make 500004 characters, which must stay uncut, while
    // the 5242880 characters of the next text must be cut. Here the depth of nesting is the load,
    // not the length.
    const juce::String nested = juce::String::repeatedString("<div>", 100000) + "deep";
    const juce::String huge = juce::String::repeatedString("word ", 1024 * 1024); // 5 MiB
    const juce::String picture =
        "<p><img src=\"" + server.Url("/picture.png") + "\"> and <img src=\"hres://4098\"></p>";

    struct Case
    {
        const char* name;
        juce::String text;
        bool cut;
    };
    const Case cases[] = { { "nested", nested, false }, { "huge", huge, true }, { "picture", picture, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the card, which is given a pointer to it, so that it is destroyed after
        // the card.
        HubImageCache pictures;
        ReleaseNote card(16, juce::Colours::darkgrey, &pictures);
        // The history viewer is the body's twin: the nested text goes through both, the long one through one.
        card.Update(c.text, c.cut ? juce::String("<p>older</p>") : c.text, {}, {}, {}, {}, 0, 0);
        // Sized twice: the press unfolds the history, so the expected height grows and the card
        // has to be given the new one before it is painted.
        card.setSize(400, card.GetExpectedHeight(400));
        card.buttonClicked(&card.GetHistoryButton());
        card.setSize(400, card.GetExpectedHeight(400));
        juce::Image image(juce::Image::ARGB, 400, 300, true);
        juce::Graphics g(image);
        // Painting into an image makes the card draw its text and ask for its pictures without a
        // window.
        card.paintEntireComponent(g, false);
        EXPECT_EQ(card.GetBodyViewer().document.sourceText.contains(ReleaseNote::CutNote), c.cut);
        // The 200 characters leave room for what is added around a cut text, such as the note that
        // it was cut.
        EXPECT_LE(card.GetBodyViewer().document.sourceText.length(), ReleaseNote::MaxTextLength + 200);
    }
    // Gives a request started by the painting time to reach the server before the count is read.
    m_Loop.RunFor(200);
    EXPECT_EQ(server.TotalRequests(), 0);
    // Asks the picture cache directly: a web address and a malformed number give null, and only
    // the well-formed built-in name gives a picture.
    HubImageCache pictures;
    EXPECT_EQ(pictures.Get(server.Url("/picture.png")), nullptr);
    EXPECT_EQ(pictures.Get("hres://x4098"), nullptr);
    EXPECT_NE(pictures.Get("hres://4098"), nullptr);
}
