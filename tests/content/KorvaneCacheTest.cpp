/*
 * Runs the content cache against real files in a temporary home folder and checks what its news,
 * software and firmware items make of them. A typical test writes files below Root(), calls
 * Scan(), which resets the cache and runs the message loop until the change message arrives, and
 * then looks up items by ID. The HOME variable and the working mode are shared by the whole
 * process, so the fixture sets both up for each test and puts HOME back afterwards. Tests without
 * the fixture check the names and codes that depend on the host system.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/KC_HostSystem.h"
#include "content/KC_InstalledTool.h"
#include "content/KorvaneCache.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingModeMarker.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
/** Counts the cache's change messages. */
struct ChangeCounter : juce::ChangeListener
{
    // JUCE merges change messages that are still pending into one callback, so this counts
    // deliveries, not sends.
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** A home folder of its own, so the cache reads the content folders the test writes; the cache, its
    change counter and the working mode on a message loop. */
class KorvaneCacheTest : public testsupport::MessageLoopTest
{
protected:
    // The members, m_Cache among them, are built before this body runs. HOME therefore changes
    // when the cache already exists, and the tests rely on the cache finding its folders at scan
    // time.
    KorvaneCacheTest()
    {
        // The value is copied into a string at once, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* home = std::getenv("HOME"))
            m_PreviousHome = home;
        ::setenv("HOME", m_Home.Path().c_str(), 1);
        m_Monitor = MakeWorkingModeMonitor(juce::File((m_Home / "marker").string()), WM_Production);
        m_Cache.addChangeListener(&m_Changes);
    }

    ~KorvaneCacheTest() override
    {
        // m_Changes is declared after m_Cache and so destroyed before it; the cache must not keep
        // a pointer to it.
        m_Cache.removeChangeListener(&m_Changes);
        ::setenv("HOME", m_PreviousHome.c_str(), 1);
    }

    juce::File Root() const { return KorvaneCache::GetDefaultRoot(); }

    void Write(const juce::String& relativePath, const juce::String& text)
    {
        auto file = Root().getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        // The null line ending makes JUCE write the text unchanged, so the mixed line ends in the
        // news tests reach the file as written. A failed assertion leaves only this helper, not
        // the calling test.
        ASSERT_TRUE(file.replaceWithText(text, false, false, nullptr));
    }

    /** Runs one scan to its change message. */
    void Scan()
    {
        // The count is taken before Reset() so that the new message is told apart from those of
        // earlier scans.
        const int before = m_Changes.count;
        m_Cache.Reset();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Changes.count > before; }, 10000));
        // Gives a surplus second message time to arrive, which the next check would then catch.
        m_Loop.RunFor(20);
        EXPECT_EQ(m_Changes.count, before + 1) << "one change message per scan";
    }

    // The reference points into the cache's current set of items, so it has to be fetched again
    // after the next scan.
    template <class T>
    T& Item(int id)
    {
        auto* item = dynamic_cast<T*>(m_Cache.FindItem(id));
        EXPECT_NE(item, nullptr) << id;
        return *item;
    }

    // Declared first, so the folder is there before the constructor body uses it and is destroyed
    // after the monitor and the cache.
    testsupport::TempFolder m_Home { "content-cache" };
    std::string m_PreviousHome;
    std::unique_ptr<WorkingModeMonitor> m_Monitor;
    KorvaneCache m_Cache;
    ChangeCounter m_Changes;
};

TEST_F(KorvaneCacheTest, WithoutFoldersEveryItemIsEmpty)
{
    Scan();
    ASSERT_EQ(m_Cache.GetItems().size(), 11u);
    const int ids[] = { 2, 3, 4, 5, 6, 7, 10, 12, 13, 14, 15 };
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(m_Cache.GetItems()[i]->GetID(), ids[i]);
    // These are positions in GetItems(), not IDs: position 6 holds ID 10, and positions 7 to 10
    // hold IDs 12 to 15.
    EXPECT_EQ(m_Cache.GetSoftwareIndices(), juce::Array<int>({ 6 }));
    EXPECT_EQ(m_Cache.GetFirmwareIndices(), juce::Array<int>({ 7, 8, 9, 10 }));
    EXPECT_EQ(Item<KC_NewsItem>(3).GetAllNews(), "");
    EXPECT_TRUE(Item<KC_SoftwareItem>(10).GetEntries().empty());
    EXPECT_EQ(Item<KC_SoftwareItem>(10).GetCurrentEntry(), -1);
    EXPECT_TRUE(Item<KC_FirmwareItem>(12).GetCurrentVersion().text.isEmpty());
    EXPECT_FALSE(m_Cache.IsNewVersionAvailable());
}

TEST_F(KorvaneCacheTest, NewsBlocksBecomeHTML)
{
    // Covers what the parser has to drop or accept: text before the first block, a block with a
    // keyword other than NEWS, and line ends written as CR LF, CR alone or LF alone. Lines of a
    // body are joined with nothing between them, so "<p>one</p>" and "<p>two</p>" end up side by
    // side.
    Write("news/tarviknews.txt", "ignored before the first block\n"
                                 "#INFO|20240101|Hidden\nnot shown\r\n"
                                 "#NEWS|20240305|First\r\n<p>one</p>\r<p>two</p>\n"
                                 "#NEWS|20231131|Second\nbody 2\n"
                                 "#NEWS|2024xx07\nbody 3");
    Scan();
    auto& news = Item<KC_NewsItem>(3);
    const juce::String first = "<div><h3 style='font-weight:bold;'>First</h3><h5>5 Mar 2024</h5><br><br>"
                               "<p>one</p><p>two</p></div>";
    // 31 November is normalised by the calendar to 1 December.
    const juce::String second = "<div><h3 style='font-weight:bold;'>Second</h3><h5>1 Dec 2023</h5><br><br>"
                                "body 2</div>";
    // A month that is not a number reads as 0, the month before January; the title may be missing.
    const juce::String third = "<div><h3 style='font-weight:bold;'></h3><h5>7 Dec 2023</h5><br><br>body 3</div>";
    EXPECT_EQ(news.GetLatestNews(), first);
    EXPECT_EQ(news.GetAllNews(), first + "<hr>" + second + "<hr>" + third);
    // Older news is everything but the first block in the file, with a break on either side.
    EXPECT_EQ(news.GetOlderNews(), "<br>" + second + "<hr>" + third + "<br>");
    EXPECT_EQ(news.GetFirstTitle(), "First");
    EXPECT_EQ(news.GetLeadTitle(), "First");
    EXPECT_EQ(Item<KC_NewsItem>(2).GetAllNews(), "") << "another item's file is not there";
}

TEST_F(KorvaneCacheTest, OneNewsBlockAfterAnotherKeywordLeavesOlderNewsEmpty)
{
    // The #OTHER block does not count as news, so the single NEWS block is the latest one and
    // nothing older remains. The result is then an empty string, without the two breaks that
    // otherwise surround older news.
    Write("news/kl4_release_notes.txt", "#OTHER|20240101|Old\nx\n#NEWS|20240305|Notes\nline 1\nline 2\n");
    Scan();
    auto& notes = Item<KC_NewsItem>(4);
    EXPECT_EQ(notes.GetAllNews(),
              "<div><h3 style='font-weight:bold;'>Notes</h3><h5>5 Mar 2024</h5><br><br>line 1line 2</div>");
    EXPECT_EQ(notes.GetOlderNews(), "");
}

// A news file comes from the server: a long one, or one long line, is read in time linear in its size, and
// characters beyond ASCII stay whole across line ends.
TEST_F(KorvaneCacheTest, LargeNewsFilesAreReadWhole)
{
    // These are 8 characters in 12 UTF-8 bytes, two of the characters taking 2 and 4 bytes. Code
    // that mixed up byte and character positions would cut them or shift the text.
    const juce::String line = juce::String::fromUTF8("B\xc3\xbchne \xf0\x9f\x8e\xa4 ");
    juce::String manyLines;
    juce::StringArray expectedBodies;
    for (int block = 0; block < 200; ++block)
    {
        manyLines << "#NEWS|20240101|T" << block << "\r\n";
        juce::StringArray lines;
        for (int i = 0; i < 100; ++i)
            lines.add(line + juce::String(i));
        manyLines << lines.joinIntoString("\r\n") << "\r\n";
        // The expected body has the 100 lines without separators and without the line end before
        // the next block.
        expectedBodies.add(lines.joinIntoString({}));
    }
    // One line of 320,000 characters, or 480,000 bytes.
    const juce::String longLine = juce::String::repeatedString(line, 40000);
    Write("news/tarviknews.txt", manyLines + "#NEWS|20240102|Long\n" + longLine);
    Scan();

    const auto blocks = KC_NewsItem::ParseBlocks(Item<KC_NewsItem>(3).GetFile().loadFileAsString());
    // 200 numbered blocks and the long one. The size is asserted first because the lines below
    // index up to 200.
    ASSERT_EQ(blocks.size(), 201u);
    for (int block = 0; block < 200; ++block)
        ASSERT_EQ(blocks[(size_t) block].body, expectedBodies[block]) << block;
    // The long block has the latest date but stays last: blocks keep the order of the file and are
    // not sorted by date.
    EXPECT_EQ(blocks[200].body, longLine);
    const auto& news = Item<KC_NewsItem>(3);
    EXPECT_TRUE(news.GetAllNews().endsWith(longLine + "</div>"));
    EXPECT_TRUE(news.GetOlderNews().startsWith("<br><div><h3 style='font-weight:bold;'>T1</h3>"));
}

TEST_F(KorvaneCacheTest, FirmwareVersionsAndTheListedOne)
{
    // The files are written out of order to show that the entries come back by rising version. The
    // file without a readable version has value 0 and is still expected last.
    Write("FirmwareCache/KorvaneKL4_V2.05.0012.bcd", "a");
    Write("FirmwareCache/KorvaneKL4_V2.05.0006.bcd", "b");
    Write("FirmwareCache/KorvaneKL4_nover.bcd", "c");
    Write("FirmwareCache/korvanefirmwares.txt", "KL4;2.05.0012;KorvaneKL4_V2.05.0012.bcd\n");
    Scan();
    auto& kl4 = Item<KC_FirmwareItem>(12);
    ASSERT_EQ(kl4.GetEntries().size(), 3u);
    EXPECT_EQ(kl4.GetEntries()[0].version.text, "2.05.0006");
    EXPECT_FALSE(kl4.GetEntries()[0].listed);
    EXPECT_EQ(kl4.GetEntries()[1].version.text, "2.05.0012");
    EXPECT_TRUE(kl4.GetEntries()[1].listed);
    EXPECT_EQ(kl4.GetEntries()[2].version.value, 0u);
    // The current version is that of the listed entry at index 1, not of the last entry.
    EXPECT_EQ(kl4.GetCurrentVersion().text, "2.05.0012");
    // "KorvaneKN5P_*" does not take the KL4 files, nor "KorvaneKN5PW_" ones.
    EXPECT_TRUE(Item<KC_FirmwareItem>(13).GetEntries().empty());
}

TEST_F(KorvaneCacheTest, ListedInstallerAndTheUpdateTest)
{
    Write("SoftwareUpdateCache/TarvikSetup_2.05.0031.dmg", "new");
    Write("SoftwareUpdateCache/TarvikSetup_2.05.0029.dmg", "old");
    Write("SoftwareUpdateCache/" + KC_SoftwareItem::GetListFileName(), "Tarvik;2.05.0031;TarvikSetup_2.05.0031.dmg\n");
    Scan();
    auto& tool = Item<KC_SoftwareItem>(10);
    ASSERT_EQ(tool.GetEntries().size(), 2u);
    // The index refers to the ordered entries: 2.05.0029 is 0 and the listed 2.05.0031 is 1,
    // although it was written first.
    EXPECT_EQ(tool.GetCurrentEntry(), 1);
    EXPECT_EQ(tool.GetCurrent()->version.text, "2.05.0031");
    // No installed bundle here: any listed installer is newer.
    EXPECT_TRUE(tool.GetInstalledVersion().value == 0u);
    EXPECT_TRUE(m_Cache.IsNewVersionAvailable());
}

TEST_F(KorvaneCacheTest, InstallerIsIntactOnlyWithItsCheckValue)
{
    // The list's version field is only "x" here, as this test needs nothing but the file entry at
    // index 0.
    Write("SoftwareUpdateCache/TarvikSetup_2.05.0031.dmg", "installer bytes");
    Write("SoftwareUpdateCache/" + KC_SoftwareItem::GetListFileName(), "Tarvik;x;TarvikSetup_2.05.0031.dmg");
    Scan();
    auto& tool = Item<KC_SoftwareItem>(10);
    EXPECT_FALSE(tool.IsEntryIntact(0)) << "no check value";
    // The check value is the MD5 of the installer's bytes as hex text, kept beside it under the
    // same name plus ".crc".
    const auto digest = juce::MD5(juce::String("installer bytes").toUTF8()).toHexString();
    Write("SoftwareUpdateCache/TarvikSetup_2.05.0031.dmg.crc", digest);
    // No scan runs between these checks, so IsEntryIntact has to read both files at the time of
    // the call.
    EXPECT_TRUE(tool.IsEntryIntact(0));
    // The new content has the same 15 bytes in length, so a comparison of sizes alone would not
    // notice it.
    Write("SoftwareUpdateCache/TarvikSetup_2.05.0031.dmg", "installer bytez");
    EXPECT_FALSE(tool.IsEntryIntact(0)) << "content changed after the check value";
    // There is one entry, so 1 and -1 lie just outside the range and must give false.
    EXPECT_FALSE(tool.IsEntryIntact(1));
    EXPECT_FALSE(tool.IsEntryIntact(-1));
}

TEST_F(KorvaneCacheTest, BundleVersionFromItsInfoFile)
{
    struct Case
    {
        const char* plist;
        const char* expected;
    };
    // A version is found only where a string element follows the key; otherwise the text is empty
    // rather than "0.00.0000". A found version is put into the fixed form, 2.5.31 becoming
    // 2.05.0031.
    const Case cases[] = {
        { "<dict><key>CFBundleShortVersionString</key>\n<string>2.5.31</string></dict>", "2.05.0031" },
        { "<dict><key>CFBundleShortVersionString</key></dict>", "" },
        { "CFBundleShortVersionString<string>2.5.31</string>", "" }, // the key must not stand first
        { "", "" },
    };
    for (auto& c : cases)
    {
        const auto app = Root().getChildFile("Tarvik.app");
        app.getChildFile("Contents").createDirectory();
        app.getChildFile("Contents/Info.plist").replaceWithText(c.plist);
        EXPECT_EQ(KC_SoftwareItem::ReadBundleVersion(app).text, c.expected) << c.plist;
    }
}

TEST_F(KorvaneCacheTest, WorkingModeChoosesTheFolderSuffix)
{
    // Both folders hold a file of the same name, so the title alone tells which one was read.
    // Production uses the folder without a suffix.
    Write("news/tarviknews.txt", "#NEWS|20240101|Production\nx");
    Write("news_Dev/tarviknews.txt", "#NEWS|20240101|Development\nx");
    // The mode has to change before Scan(), whose reset makes the cache read the other folder.
    m_Monitor = MakeWorkingModeMonitor(juce::File((m_Home / "marker").string()), WM_Development);
    Scan();
    EXPECT_EQ(m_Cache.GetSuffix(), "_Dev");
    EXPECT_EQ(Item<KC_NewsItem>(3).GetLeadTitle(), "Development");
}

TEST_F(KorvaneCacheTest, ItemsHeldByAReaderStayUntilTheNextChange)
{
    Write("news/tarviknews.txt", "#NEWS|20240101|One\nx");
    Scan();
    auto* before = m_Cache.FindItem(3);
    const auto text = Item<KC_NewsItem>(3).GetAllNews();

    // A new scan builds its own set: until its change message the old item is untouched.
    Write("news/tarviknews.txt", "#NEWS|20240101|Two\nx");
    const int changes = m_Changes.count;
    m_Cache.Reset();
    // Sleeping blocks the message thread, so the finished scan cannot deliver its result and swap
    // the items yet.
    juce::Thread::sleep(300); // the scan thread ends; its result waits for the message loop
    EXPECT_EQ(m_Cache.FindItem(3), before);
    EXPECT_EQ(static_cast<KC_NewsItem*>(before)->GetAllNews(), text);
    // From here on the old pointer is no longer used, since the change message comes with the new
    // set.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Changes.count > changes; }));
    EXPECT_EQ(Item<KC_NewsItem>(3).GetLeadTitle(), "Two");
}

TEST_F(KorvaneCacheTest, ResetWhileScanningSendsAChangeForEachScan)
{
    // Forty files give the first scan enough work that the second Reset() is likely to meet it
    // still running.
    for (int i = 0; i < 40; ++i)
        Write("FirmwareCache/KorvaneKT6_V2.05." + juce::String(i).paddedLeft('0', 4) + ".bcd", "x");
    m_Cache.Reset();
    m_Cache.Reset(); // stops the first scan
    // Waits for the full number of files, so a partial result of the stopped scan would not
    // satisfy it.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Item<KC_FirmwareItem>(15).GetEntries().size() == 40; }));
    m_Loop.RunFor(100);
    // How far the first scan got depends on timing, so one message or two are both accepted.
    EXPECT_GE(m_Changes.count, 1);
    EXPECT_LE(m_Changes.count, 2);
}
} // namespace

TEST_F(KorvaneCacheTest, InstalledToolComesFromTheInstallersRecord)
{
    Write("SoftwareUpdateCache/TarvikSetup_2.05.0031.dmg", "new");
    Write("SoftwareUpdateCache/" + KC_SoftwareItem::GetListFileName(), "Tarvik;2.05.0031;TarvikSetup_2.05.0031.dmg\n");
    const auto program = Root().getChildFile("Programs/Tarvik");
    // The program file must really exist, because a record that points to a missing file counts as
    // nothing installed.
    Write("Programs/Tarvik", "program");

    struct Case
    {
        const char* version;
        bool newer;
    };
    // The listed installer is 2.05.0031: it is newer than an installed 2.05.0029, but an equal
    // version is no update.
    for (const Case& c : { Case { "2.05.0029", true }, Case { "2.05.0031", false } })
    {
        ASSERT_TRUE(KC_InstalledTool::Write(Root(), program, c.version));
        Scan();
        auto& tool = Item<KC_SoftwareItem>(10);
        EXPECT_EQ(tool.GetInstalledApplication(), program);
        EXPECT_EQ(tool.GetInstalledVersion().text, c.version);
        EXPECT_EQ(m_Cache.IsNewVersionAvailable(), c.newer) << c.version;
    }

    // Records that do not hold: nothing installed.
    const auto record = KC_InstalledTool::GetFile(Root());
    // In turn: a path that is not absolute, a program that does not exist, a wrong element name,
    // and text that is not XML. The first two name the listed version, so accepting them would
    // make the update check below false.
    const char* const broken[] = {
        "<INSTALLEDTOOL path=\"relative/Tarvik\" version=\"2.05.0031\"/>",
        "<INSTALLEDTOOL path=\"/nowhere/Tarvik\" version=\"2.05.0031\"/>",
        "<OTHER path=\"/x\" version=\"1\"/>",
        "not xml",
    };
    for (const char* text : broken)
    {
        ASSERT_TRUE(record.replaceWithText(text));
        Scan();
        EXPECT_EQ(Item<KC_SoftwareItem>(10).GetInstalledApplication(), juce::File()) << text;
        EXPECT_TRUE(m_Cache.IsNewVersionAvailable()) << text;
    }
    // Write refuses an empty program path, and a version whose quote and angle brackets would
    // break the XML attribute.
    EXPECT_FALSE(KC_InstalledTool::Write(Root(), juce::File(), "2.05.0031"));
    EXPECT_FALSE(KC_InstalledTool::Write(Root(), program, "2.05\"/><x"));
}

TEST(KC_HostSystemTest, NamesPerSystem)
{
    EXPECT_STREQ(KC_HostSystem::SoftwareListFileName(KC_HostSystem::HS_MacOS), "korvanesoftwaresmac.txt");
    EXPECT_STREQ(KC_HostSystem::SoftwareListFileName(KC_HostSystem::HS_Windows), "korvanesoftwares.txt");
    EXPECT_STREQ(KC_HostSystem::SoftwareListFileName(KC_HostSystem::HS_Linux), "korvanesoftwareslinux.txt");
    // Ties this test to a Linux build; the names for the other systems are checked by passing the
    // system in.
    EXPECT_EQ(KC_HostSystem::Current(), KC_HostSystem::HS_Linux);
    EXPECT_EQ(KC_SoftwareItem::GetListFileName(), "korvanesoftwareslinux.txt");

    const auto os = KC_HostSystem::NewsQuerySystem(KC_HostSystem::HS_Linux);
    EXPECT_TRUE(os.startsWith("Linux ")) << os;
    juce::StringArray parts;
    parts.addTokens(os, "_", "");
    ASSERT_GE(parts.size(), 3) << os;
    // The last two parts are counted from the end, so an underscore earlier in the system's text
    // does not shift them.
    EXPECT_GE(parts[parts.size() - 2].length(), 2);
    EXPECT_GE(parts[parts.size() - 1].length(), 2);

    struct Case
    {
        const char *reported, *expected;
    };
    // The second argument is the fallback: an empty or one-letter code and a nine-letter one give
    // "en", while "de" is kept.
    const Case cases[] = {
        { "de", "de" }, { "", "en" }, { "e", "en" }, { "en_US.UTF-8", "en" }, { "abcdefghi", "en" }
    };
    for (const auto& c : cases)
        EXPECT_EQ(KC_HostSystem::LocaleCode(c.reported, "en"), c.expected) << c.reported;
}
