/*
 * Runs the news popup against a content cache in a temporary home folder, with news, installers
 * and settings as plain files. A test first writes files under the cache root, then rescans the
 * cache, and only then asks the popup what it shows, whether it would open by itself and which
 * footer buttons it offers. The hash of news already seen lives in the user settings under a key
 * per working mode, so later steps of a test depend on what earlier ones stored.
 */
#include <cstdlib>

#include <juce_cryptography/juce_cryptography.h>

#include "foundation/TarvikSettings.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingModeMarker.h"
#include "tests/widgets/ToolkitFixture.h"
#include "tool/news/PopupNews.h"
#include "widgets/popups/PopupManager.h"

namespace
{
/** The tool's services in a home folder of its own: settings, working mode, the content cache and the popup
    layer over a plain main component. */
class PopupNewsTest : public widgetstest::ToolkitTest
{
protected:
    PopupNewsTest()
    {
        // HOME moves to the temporary folder before the default options are read, and the old
        // value is kept for the destructor to restore.
        if (const char* home = std::getenv("HOME"))
            m_PreviousHome = home;
        ::setenv("HOME", m_Home.Path().c_str(), 1);
        auto options = TarvikSettings::GetDefaultOptions();
        options.folderName = (m_Home / "settings").string();
        m_Settings.setStorageParameters(options);
        SetMode(WM_Production);
        m_Main.setSize(1000, 700);
        m_Popups = std::make_unique<PopupManager>(&m_Main);
        // The hook only records the file it is given, so a test can count openings in m_Opened.
        m_News.m_OpenInstaller = [this](const juce::File& file) { m_Opened.add(file); };
    }

    ~PopupNewsTest() override
    {
        // Members are destroyed in reverse order, which would take m_News away before m_Popups.
        // Resetting the popup layer here ends it while a page it may still show exists.
        m_Popups.reset();
        ::setenv("HOME", m_PreviousHome.c_str(), 1);
    }

    void SetMode(WorkingMode mode)
    {
        // Assignment alone would build the new monitor while the old one still lived; the reset
        // keeps the two from overlapping on the same marker file.
        m_Monitor.reset();
        m_Monitor = MakeWorkingModeMonitor(juce::File((m_Home / "marker").string()), mode);
    }

    void Write(const juce::String& path, const juce::String& text)
    {
        auto file = KorvaneCache::GetDefaultRoot().getChildFile(path);
        file.getParentDirectory().createDirectory();
        // Plain UTF-8 without a byte order mark and with line ends left alone, so the bytes on
        // disk are the ones Installer computes its digest from. A failed assertion leaves only
        // this helper; the calling test goes on.
        ASSERT_TRUE(file.replaceWithText(text, false, false, nullptr));
    }

    void Scan()
    {
        bool changed = false;
        struct Listener : juce::ChangeListener
        {
            bool& flag;
            explicit Listener(bool& f) : flag(f) {}
            void changeListenerCallback(juce::ChangeBroadcaster*) override { flag = true; }
        } listener(changed);
        // Registered before the reset so that the notification cannot be missed. The change
        // message arrives through the message loop, hence the wait that runs it. The wait uses
        // EXPECT, not ASSERT: returning early on a timeout would leave the cache holding a pointer
        // to this local listener.
        m_Cache.addChangeListener(&listener);
        m_Cache.Reset();
        EXPECT_TRUE(m_Loop.RunUntil([&] { return changed; }));
        m_Cache.removeChangeListener(&listener);
    }

    /** An installer of that version, listed, with the hub's check value beside it unless told otherwise. */
    void Installer(const juce::String& version, bool checked = true)
    {
        const juce::String name = "TarvikSetup_" + version + ".dmg";
        Write("SoftwareUpdateCache/" + name, "installer " + version);
        // For 2.05.0031 the list reads "Tarvik;2.05.0031;TarvikSetup_2.05.0031.dmg". Each call
        // overwrites it, so only the latest installer is listed.
        Write("SoftwareUpdateCache/" + KC_SoftwareItem::GetListFileName(), "Tarvik;" + version + ";" + name + "\n");
        const auto digest = juce::MD5(("installer " + version).toUTF8()).toHexString();
        Write("SoftwareUpdateCache/" + name + ".crc", checked ? digest : juce::String::repeatedString("0", 32));
    }

    // Declared first and so destroyed last, after the members that use files in it.
    testsupport::TempFolder m_Home { "news-popup" };
    std::string m_PreviousHome;
    TarvikSettings m_Settings;
    std::unique_ptr<WorkingModeMonitor> m_Monitor;
    KorvaneCache m_Cache;
    juce::Component m_Main;
    std::unique_ptr<PopupManager> m_Popups;
    PopupNews m_News { &m_Cache };
    juce::Array<juce::File> m_Opened;
};

const char* const kNews = "#NEWS|20240305|Version 2.05.0031 is out\n<p>Faster device discovery.</p>\n"
                          "<p>Firmware 2.05.0012 for every speaker station.</p>\n"
                          "#NEWS|20231201|Winter release\n<p>Wall-mount stations get a new menu.</p>\n";

TEST_F(PopupNewsTest, ChangedNewsShowOncePerWorkingMode)
{
    Write("news/tarviknews.txt", kNews);
    Scan();
    EXPECT_TRUE(m_News.DetermineIfNewVersionAvailable()) << "first start with news";
    // Cast to int because the settings hand the stored value back through getIntValue.
    const auto hash = (int) PopupNews::HashText(m_News.GetText());
    EXPECT_NE(hash, 0);
    EXPECT_EQ(m_Settings.getUserSettings()->getIntValue("newshashcode1"), hash);
    EXPECT_TRUE(m_News.GetText().startsWith("<div><h3 style='font-weight:bold;'>Version 2.05.0031 is out</h3>"));
    EXPECT_TRUE(m_News.GetText().contains("</div><hr><br><div>"));

    Scan();
    EXPECT_FALSE(m_News.DetermineIfNewVersionAvailable()) << "same news";

    SetMode(WM_Test);
    // The text is the same as before and hashes to the same number, but test mode reads its own
    // folder and stores under newshashcode2, so it counts as unseen.
    Write("news_Test/tarviknews.txt", kNews);
    Scan();
    EXPECT_TRUE(m_News.DetermineIfNewVersionAvailable()) << "another mode keeps its own key";
    EXPECT_EQ(m_Settings.getUserSettings()->getIntValue("newshashcode2"), hash);
}

TEST_F(PopupNewsTest, WithoutNewsOneLineSaysSoAndThePopupStaysClosed)
{
    // No news downloaded, a news file without its block, a cache that is not there: none of them opens the
    // popup by itself, in any working mode, and the popup shown from the menu says that none came yet.
    struct Case
    {
        const char* name;
        const char* newsFile; // null: no file
        bool withCache;
    };
    const Case cases[] = {
        { "nothing downloaded", nullptr, true },
        { "file without news", "no block here\n", true },
        { "no cache", nullptr, false },
    };
    const juce::String oneLine = "<p>" + juce::String(PopupNews::NoNewsText) + "</p>";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Removes the file an earlier case may have written, so each case starts from its own
        // state.
        KorvaneCache::GetDefaultRoot().getChildFile("news").deleteRecursively();
        if (c.newsFile != nullptr)
            Write("news/tarviknews.txt", c.newsFile);
        Scan();
        PopupNews news(c.withCache ? &m_Cache : nullptr);
        // Production comes round again after the test mode, which shows that neither the earlier
        // call nor the switch back makes the popup open.
        for (auto mode : { WM_Production, WM_Test, WM_Production })
        {
            SetMode(mode);
            EXPECT_FALSE(news.DetermineIfNewVersionAvailable());
            EXPECT_EQ(news.GetText(), oneLine);
        }
        EXPECT_EQ(news.GetFooterButtonCount(), 1);
    }
    EXPECT_FALSE(m_Settings.getUserSettings()->containsKey("newshashcode1")) << "no news, nothing seen";
}

TEST_F(PopupNewsTest, ScreenshotWithoutNews)
{
    Scan();
    EXPECT_FALSE(m_News.DetermineIfNewVersionAvailable());
    PopupManager::ShowPopup(&m_News);
    m_Loop.RunFor(100);
    ASSERT_EQ(m_Popups->GetView().GetTopPage(), &m_News);
    const auto image = widgetstest::Render(m_Main);
    const auto png = testsupport::ScreenshotFolder("news").getChildFile("popup_news_none.png");
    // A juce::FileOutputStream appends to an existing file, so an image from an earlier run would
    // stay in front of the new one.
    png.deleteFile();
    juce::FileOutputStream out(png);
    juce::PNGImageFormat format;
    EXPECT_TRUE(out.openedOk() && format.writeImageToStream(image, out));
}

TEST_F(PopupNewsTest, UpdateIsOfferedForANewerCheckedInstaller)
{
    struct Case
    {
        const char* version;
        bool checked;
        // Counts CLOSE too, so 2 means that UPDATE is offered. The last case separates offering
        // from opening: the button is there, but pressing it opens nothing because the digest does
        // not match.
        int buttons;
        bool opened;
    };
    const Case cases[] = {
        { "2.05.0030", true, 1, false }, // the running version
        { "2.05.0031", true, 2, true },
        { "2.05.0032", false, 2, false }, // the file is not what the hub checked
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        KorvaneCache::GetDefaultRoot().getChildFile("SoftwareUpdateCache").deleteRecursively();
        Installer(c.version, c.checked);
        Scan();
        m_Opened.clear();
        EXPECT_EQ(m_News.GetFooterButtonCount(), c.buttons);
        // Pressed even where only CLOSE exists: index 1 then still returns 1 and opens nothing.
        EXPECT_EQ(m_News.OnFooterButton(1), 1);
        EXPECT_EQ(m_Opened.size(), c.opened ? 1 : 0);
    }
    EXPECT_EQ(m_News.GetFooterButtonText(0), "CLOSE");
    EXPECT_EQ(m_News.GetFooterButtonText(1), "UPDATE");
    // An index past the last button gives a placeholder text.
    EXPECT_EQ(m_News.GetFooterButtonText(2), "???");
}

TEST_F(PopupNewsTest, ViewerKeepsItsMargin)
{
    // With a margin of 7 on each side, 600 x 400 leaves 586 x 386. At 10 x 5 the subtraction would
    // give -4 and -9, which are held at zero.
    for (auto size : { juce::Point<int>(600, 400), juce::Point<int>(10, 5) })
    {
        m_News.setSize(size.x, size.y);
        EXPECT_EQ(m_News.GetViewer().getBounds(),
                  juce::Rectangle<int>(7, 7, juce::jmax(0, size.x - 14), juce::jmax(0, size.y - 14)));
    }
}

TEST_F(PopupNewsTest, Screenshot)
{
    Write("news/tarviknews.txt", kNews);
    Installer("2.05.0031");
    Scan();
    m_News.DetermineIfNewVersionAvailable();
    PopupManager::ShowPopup(&m_News);
    m_Loop.RunFor(100);
    ASSERT_EQ(m_Popups->GetView().GetTopPage(), &m_News);
    // Asked of the popup layer, not of the page, so this also shows that the layer takes over the
    // page's two buttons.
    EXPECT_EQ(m_Popups->GetView().GetFooterButtonCount(), 2);
    const auto image = widgetstest::Render(m_Main);
    const auto png = testsupport::ScreenshotFolder("news").getChildFile("popup_news.png");
    png.deleteFile();
    juce::FileOutputStream out(png);
    juce::PNGImageFormat format;
    EXPECT_TRUE(out.openedOk() && format.writeImageToStream(image, out));
}
} // namespace
