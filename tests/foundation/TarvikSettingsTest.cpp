/*
 * Checks the settings store against real files on disk. The fixture points HOME at a temporary
 * folder, so the file path the store works out from HOME lands there, and Open() closes and
 * reopens the store to show what truly reached the disk. The static TarvikSettings functions act
 * on the store that is open at the time, so a test calls them between Open() and the moment
 * m_Store is reset. Tests that plant a file of their own close the store first, write the file and
 * then call Open() to see how it is taken.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/TarvikSettings.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"

namespace
{
/** A home folder of its own, so that the user's application-data and documents folders lie in a temporary
    folder; the store is opened as the application opens it. */
class TarvikSettingsTest : public testsupport::MessageLoopTest
{
protected:
    TarvikSettingsTest()
    {
        // Copied into a juce::String at once, because the setenv() below may invalidate the
        // pointer getenv() returned.
        if (const char* home = std::getenv("HOME"))
            m_PreviousHome = home;
        // Has to come before Open(): the default options take their folder from HOME, so a store
        // opened earlier would use the real user's settings file.
        setenv("HOME", Home().getFullPathName().toRawUTF8(), 1);
        Open();
    }

    ~TarvikSettingsTest() override
    {
        // The store is closed while HOME still names the temporary home, and before m_Folder is
        // destroyed.
        m_Store.reset();
        setenv("HOME", m_PreviousHome.toRawUTF8(), 1);
    }

    juce::File Home() const { return juce::File(m_Folder.Path().string()).getChildFile("home"); }
    juce::File SettingsFile() const { return Home().getChildFile(".config/Korvane/Tarvik.settings"); }

    /** Closes the store (as the application does at its end) and opens a new one on the same file. */
    void Open()
    {
        // Closing first matters: make_unique would otherwise build the new store while the old one
        // is alive, and both share the static m_pInstance, which is null again once a store is
        // gone.
        m_Store.reset();
        m_Store = std::make_unique<TarvikSettings>();
        // The framework needs the storage parameters before getUserSettings() can open a file, and
        // ReadRecentFiles() in turn reads from those user settings.
        m_Store->setStorageParameters(TarvikSettings::GetDefaultOptions());
        m_Store->ReadRecentFiles();
    }

    // The reference belongs to the current store, so call this again after Open() instead of
    // keeping the result.
    juce::PropertiesFile& User() { return *m_Store->getUserSettings(); }

    testsupport::TempFolder m_Folder { "settings" };
    juce::String m_PreviousHome;
    std::unique_ptr<TarvikSettings> m_Store;
};

TEST_F(TarvikSettingsTest, TheFileLivesInTheMakersFolderOfTheConfigurationFolder)
{
    EXPECT_EQ(TarvikSettings::GetDefaultOptions().getDefaultFile(), SettingsFile());
    // One setter call is enough to create the file; nothing is closed or saved explicitly here.
    TarvikSettings::SetAdvancedMode(true);
    EXPECT_TRUE(SettingsFile().existsAsFile());
}

TEST_F(TarvikSettingsTest, EveryKeyReadsItsDefaultWhenMissing)
{
    for (const char* key : { "lastfile", "recentfiles", "helpdatafile", "networkinterfaces", "mainwinpos", "diagwinpos",
                             "diaggridsettings", "diaghiddenmessages", "diaghiddendevices", "prevAppVersion",
                             "supportfile", "customfirmwarefile" })
        EXPECT_EQ(User().getValue(key), juce::String()) << key;
    for (const char* key : { "advancedmode", "autoload", "showhelpoverlayatstartup" })
        EXPECT_FALSE(User().getBoolValue(key)) << key;
    EXPECT_EQ(User().getValue("nwgroup").getLargeIntValue(), 0);
    // One key for each mode, from "newshashcode0" to "newshashcode4".
    for (int mode = 0; mode <= 4; ++mode)
        EXPECT_EQ(User().getIntValue("newshashcode" + juce::String(mode)), 0);

    // Both start values differ from the expected defaults (0 and true), so the checks pass only if
    // the call writes both arguments.
    int column = -5;
    bool descending = false;
    TarvikSettings::GetFileDialogSortOrder(column, descending);
    EXPECT_EQ(column, 0);
    EXPECT_TRUE(descending);
    EXPECT_TRUE(TarvikSettings::GetNetworkInterfaces().isEmpty());
    EXPECT_TRUE(m_Store->GetRecentFiles().isEmpty());

    // The library folder's default is stored at the first read, and not created.
    const auto library = Home().getChildFile("Documents/Tarvik");
    EXPECT_EQ(TarvikSettings::GetLibraryDirectory(), library.getFullPathName());
    // Must follow the read above, since that read is what puts the default into the store.
    EXPECT_EQ(User().getValue("libdir"), library.getFullPathName());
    EXPECT_FALSE(library.exists());
    EXPECT_EQ(TarvikSettings::GetRemoteConfigurationCacheDirectory(), library.getChildFile("RemoteConfigCache"));
}

TEST_F(TarvikSettingsTest, ValuesSurviveAReopenAndAreOnDiskWhenTheSetterReturns)
{
    TarvikSettings::SetHelpDataFile("/help/Help.dat");
    TarvikSettings::SetFileDialogSortOrder(2, false);
    TarvikSettings::SetNetworkInterfaces({ "eth0 [DHCP, 10.0.0.2]", "eth1 [Fixed IP, 192.168.1.5]" });
    TarvikSettings::SetAdvancedMode(true);
    TarvikSettings::SetLibraryDirectory("/data/library");
    TarvikSettings::SetLastFile("/data/library/Show.rlns");

    // Every setter saved at once: the file already holds the values.
    auto xml = juce::parseXML(SettingsFile());
    ASSERT_NE(xml, nullptr);
    // Looked up before Open(), because closing the store could itself write the file and hide a
    // setter that had not saved.
    EXPECT_NE(xml->toString().indexOf("/data/library/Show.rlns"), -1);

    Open();
    EXPECT_EQ(User().getValue("helpdatafile"), "/help/Help.dat");
    // The column, a bar, then 1 for descending or 0 for ascending: column 2 with false becomes
    // "2|0".
    EXPECT_EQ(User().getValue("filedialogsort"), "2|0");
    // The names hold commas, spaces and brackets, so they come back whole only because the bar
    // separates them.
    EXPECT_EQ(TarvikSettings::GetNetworkInterfaces(),
              juce::StringArray({ "eth0 [DHCP, 10.0.0.2]", "eth1 [Fixed IP, 192.168.1.5]" }));
    EXPECT_EQ(User().getValue("networkinterfaces"), "eth0 [DHCP, 10.0.0.2]|eth1 [Fixed IP, 192.168.1.5]");
    EXPECT_TRUE(User().getBoolValue("advancedmode"));
    EXPECT_EQ(TarvikSettings::GetLibraryDirectory(), "/data/library");
    EXPECT_EQ(User().getValue("lastfile"), "/data/library/Show.rlns");
    // SetLastFile() also enters the path in the recent list, which Open() has just read back from
    // the file.
    EXPECT_EQ(m_Store->GetRecentFiles(), juce::StringArray("/data/library/Show.rlns"));
}

TEST_F(TarvikSettingsTest, HeldSavesReachTheDiskOnceTheHoldEnds)
{
    m_Store->HoldSaves();
    TarvikSettings::SetAdvancedMode(true);
    User().setValue(TarvikSettings::Keys::PreviousAppVersion, "1.2.3");
    // During a hold even an explicit Save() leaves the disk alone, while the values can already be
    // read from memory.
    m_Store->Save();
    EXPECT_FALSE(SettingsFile().existsAsFile());
    EXPECT_TRUE(User().getBoolValue(TarvikSettings::Keys::AdvancedMode));

    m_Store->ReleaseSaves();
    // Checked before Open(), so it is ReleaseSaves() that must have written the file and not the
    // closing of the store.
    ASSERT_TRUE(SettingsFile().existsAsFile());
    Open();
    EXPECT_TRUE(User().getBoolValue(TarvikSettings::Keys::AdvancedMode));
    EXPECT_EQ(User().getValue(TarvikSettings::Keys::PreviousAppVersion), "1.2.3");

    // Released, every setter saves at once again.
    TarvikSettings::SetAdvancedMode(false);
    Open();
    EXPECT_FALSE(User().getBoolValue(TarvikSettings::Keys::AdvancedMode));
}

TEST_F(TarvikSettingsTest, RecentFilesAreUniqueNewestFirstAndAtMostTen)
{
    // Paths 0 to 10 are eleven, one more than the list holds.
    for (int i = 0; i < 11; ++i)
        TarvikSettings::SetLastFile("/lib/" + juce::String(i) + ".rlns");
    auto recent = m_Store->GetRecentFiles();
    ASSERT_EQ(recent.size(), 10);
    EXPECT_EQ(recent[0], "/lib/10.rlns");
    EXPECT_EQ(recent[9], "/lib/1.rlns"); // the oldest, "/lib/0.rlns", went

    // A path already listed moves to the front instead of appearing twice; the comparison is exact.
    TarvikSettings::SetLastFile("/lib/5.rlns");
    // The first call moves 5.rlns to the front, leaving 5, 10, 9, 8, 7, 6, 4, 3, 2, 1. This one
    // differs in case, so it counts as a new path and pushes 1.rlns off the end.
    TarvikSettings::SetLastFile("/lib/5.RLNS");
    recent = m_Store->GetRecentFiles();
    EXPECT_EQ(recent.size(), 10);
    EXPECT_EQ(recent[0], "/lib/5.RLNS");
    EXPECT_EQ(recent[1], "/lib/5.rlns");
    // Searches from index 2 with case respected, so a second copy behind the entry at index 1
    // would be found.
    EXPECT_EQ(recent.indexOf("/lib/5.rlns", false, 2), -1);

    // The stored list is the same, one path a line; a longer list in the file is cut at ten on reading.
    Open();
    EXPECT_EQ(m_Store->GetRecentFiles(), recent);
    juce::StringArray twelve;
    for (int i = 0; i < 12; ++i)
        twelve.add("/x/" + juce::String(i) + ".rlns");
    User().setValue("recentfiles", twelve.joinIntoString("\n"));
    // Setting the key changes just the stored text; the list the store keeps in memory follows
    // when it is read again. Of /x/0 to /x/11 the last two are dropped, as the first line is the
    // newest.
    m_Store->ReadRecentFiles();
    EXPECT_EQ(m_Store->GetRecentFiles().size(), 10);
    EXPECT_EQ(m_Store->GetRecentFiles()[0], "/x/0.rlns");
}

TEST_F(TarvikSettingsTest, StoredTextsAreReadByTheirRules)
{
    struct SortCase
    {
        const char* stored;
        int column;
        bool descending;
    };
    // A direction of 0 gives ascending; a missing direction ("1") or one that is no number ("2|x")
    // gives descending. A negative column is passed through unchanged.
    const SortCase sorts[] = {
        { "1|0", 1, false }, { "1|1", 1, true }, { "1", 1, true }, { "-1|0", -1, false }, { "2|x", 2, true }
    };
    for (auto& c : sorts)
    {
        User().setValue("filedialogsort", c.stored);
        int column = 99;
        // Starts as the opposite of the expected value, and the column as 99, which no case uses,
        // so an argument left unwritten fails the check.
        bool descending = ! c.descending;
        TarvikSettings::GetFileDialogSortOrder(column, descending);
        EXPECT_EQ(column, c.column) << c.stored;
        EXPECT_EQ(descending, c.descending) << c.stored;
    }

    struct ListCase
    {
        const char* stored;
        juce::StringArray names;
    };
    // An empty text must give an empty list, not a list with one empty name.
    const ListCase lists[] = { { "", {} }, { "a [DHCP, 1.2.3.4]", { "a [DHCP, 1.2.3.4]" } }, { "a|b", { "a", "b" } } };
    for (auto& c : lists)
    {
        User().setValue("networkinterfaces", c.stored);
        EXPECT_EQ(TarvikSettings::GetNetworkInterfaces(), c.names) << c.stored;
    }
}

TEST_F(TarvikSettingsTest, TheLibraryFolderOfOlderVersionsGivesWayToTheNewOne)
{
    // Stores the old folder as if an earlier version had chosen it; the next read answers with the
    // new default instead.
    TarvikSettings::SetLibraryDirectory(TarvikSettings::GetLegacyLibraryDirectory().getFullPathName());
    EXPECT_EQ(TarvikSettings::GetLibraryDirectory(), Home().getChildFile("Documents/Tarvik").getFullPathName());
    Open();
    // Read directly from the reopened file, which shows that the replacement was stored and not
    // just returned.
    EXPECT_EQ(User().getValue("libdir"), Home().getChildFile("Documents/Tarvik").getFullPathName());

    // A relative path is no library folder the documents or the cache may use.
    TarvikSettings::SetLibraryDirectory("relative/library");
    // The setter accepts the relative text; it is GetLibraryFolder() that answers with an empty
    // File, and the cache folder, which lies below it, is then empty too.
    EXPECT_EQ(TarvikSettings::GetLibraryFolder(), juce::File());
    EXPECT_EQ(TarvikSettings::GetRemoteConfigurationCacheDirectory(), juce::File());
}

TEST_F(TarvikSettingsTest, ADamagedFileReadsAsDefaults)
{
    // Closed first, so that no store with older values is open when the first damaged text is
    // written.
    m_Store.reset();
    SettingsFile().getParentDirectory().createDirectory();
    for (const char* damaged :
         { "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"lastfile\" val=", "\x01\x02garbage", "" })
    {
        SettingsFile().replaceWithText(damaged);
        Open();
        EXPECT_EQ(User().getValue("lastfile"), juce::String()) << damaged;
        EXPECT_TRUE(m_Store->GetRecentFiles().isEmpty());
        EXPECT_FALSE(User().getBoolValue("advancedmode"));
    }
    // The next change writes a sound file again.
    TarvikSettings::SetAdvancedMode(true);
    Open();
    EXPECT_TRUE(User().getBoolValue("advancedmode"));
}

TEST_F(TarvikSettingsTest, DeveloperValuesStartFreshEveryRunAndStaticsAreSafeWithoutAStore)
{
    TarvikSettings::m_FileTransferChunkDelayMs = 15;
    TarvikSettings::m_HeapStatCollectionCycleTimeSec = 5;
    // Opening a store puts these static values back to 0 and 30, so a value set in one run does
    // not reach the next.
    Open();
    EXPECT_EQ(TarvikSettings::m_FileTransferChunkDelayMs, 0);
    EXPECT_EQ(TarvikSettings::m_HeapStatCollectionCycleTimeSec, 30);

    m_Store.reset();
    EXPECT_EQ(TarvikSettings::m_pInstance, nullptr);
    // Without a store the setters return without effect and the getters answer with empty values,
    // so callers need no check of their own.
    TarvikSettings::SetLastFile("/lib/a.rlns");
    TarvikSettings::SetAdvancedMode(true);
    EXPECT_TRUE(TarvikSettings::GetNetworkInterfaces().isEmpty());
    EXPECT_EQ(TarvikSettings::GetLibraryDirectory(), juce::String());
    EXPECT_EQ(TarvikSettings::GetLibraryFolder(), juce::File());
}
} // namespace

namespace
{
TEST_F(TarvikSettingsTest, HostileFilesReadAsDefaultsWithoutCrashingAndAreKeptAside)
{
    // Files no version of the tool writes: nested far deeper than the recursive reader survives, or larger
    // than any settings file. Each is moved aside and the store starts from defaults.
    const juce::String head = "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"lastfile\" val=\"/kept.rlns\"/>";
    juce::String deep = head;
    {
        // The stream collects 100000 short pieces cheaply. They come to 50000 * 3 + 50000 * 4 =
        // 350000 bytes, far below the 5 MiB of the next case, so here the depth alone must cause
        // the refusal.
        juce::MemoryOutputStream nested;
        for (int i = 0; i < 50000; ++i)
            nested << "<a>";
        for (int i = 0; i < 50000; ++i)
            nested << "</a>";
        deep << nested.toString() << "</PROPERTIES>";
    }
    // Flat but long, the reverse of the case above: here the size alone must cause the refusal.
    juce::String huge = head;
    huge << "<VALUE name=\"supportfile\" val=\"" << juce::String::repeatedString("x", 5 * 1024 * 1024)
         << "\"/></PROPERTIES>";
    // Quoted '>' and comments do not count as nesting: a sound file with them is read.
    const juce::String sound = "<?xml version=\"1.0\"?><!-- <a><a><a> --><PROPERTIES><VALUE name=\"lastfile\" "
                               "val=\"a&gt;b\" note='<<<<'/></PROPERTIES>";

    struct Case
    {
        const char* what;
        juce::String text;
        // Whether the store is expected to take the file; if not, the file must turn up under the
        // aside name.
        bool read;
    };
    const Case cases[] = { { "50000 nested elements", deep, false },
                           { "5 MiB", huge, false },
                           { "quotes and comments", sound, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Store.reset();
        SettingsFile().getParentDirectory().createDirectory();
        SettingsFile().replaceWithText(c.text);
        const auto aside = SettingsFile().withFileExtension(".settings.damaged");
        // Removes what an earlier case left, so that the check below sees this case's file.
        aside.deleteFile();
        Open();
        // All three texts carry a lastfile value, so an empty one means that the file was not
        // read.
        EXPECT_EQ(User().getValue("lastfile").isNotEmpty(), c.read);
        EXPECT_EQ(aside.existsAsFile(), ! c.read);
        if (! c.read)
        {
            // Equal size shows that the file was moved whole. The text has no line breaks that
            // replaceWithText() could convert, so the byte counts can be compared.
            EXPECT_EQ(aside.getSize(), (juce::int64) c.text.getNumBytesAsUTF8());
        }
    }
}

TEST_F(TarvikSettingsTest, WhatIsNoSettingsFileIsSetAsideWithoutBlockingOrReadingForEver)
{
    // A pipe would block the framework's open, a link to a device would be read for ever, and a value holding
    // deep markup as escaped text would overflow the stack at the next save, which reads every value as markup.
    juce::String deepValue = "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"mainwinpos\" val=\"";
    // The file itself is only two elements deep and about 900000 bytes long (100000 * 9), so
    // neither its own nesting nor its size gives it away; the nesting appears once the value is
    // unescaped.
    deepValue << juce::String::repeatedString("&lt;a&gt;", 100000) << "\"/></PROPERTIES>";
    struct Case
    {
        const char* what;
        // Puts the object at the given path. It returns void because the ASSERT macros need that;
        // a failed one leaves just the lambda.
        std::function<void(const juce::File&)> make;
    };
    const Case cases[] = {
        { "a pipe", [](const juce::File& f) { ASSERT_EQ(::mkfifo(f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "a link to /dev/zero",
          [](const juce::File& f) { ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(f, true)); } },
        { "a folder", [](const juce::File& f) { ASSERT_TRUE(f.createDirectory()); } },
        { "deep markup in a value", [&](const juce::File& f) { ASSERT_TRUE(f.replaceWithText(deepValue)); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Store.reset();
        const auto aside = SettingsFile().getSiblingFile("Tarvik.settings.damaged");
        // Recursive because the folder case leaves a directory here; links are removed without
        // being followed.
        aside.deleteRecursively();
        SettingsFile().deleteRecursively();
        SettingsFile().getParentDirectory().createDirectory();
        c.make(SettingsFile());

        Open();
        EXPECT_EQ(User().getValue("mainwinpos"), juce::String());
        // exists() looks through a link to its target, so the link itself is asked about as well.
        EXPECT_TRUE(aside.exists() || aside.isSymbolicLink());
        EXPECT_FALSE(SettingsFile().exists());
        // The next change writes a sound file in its place.
        TarvikSettings::SetAdvancedMode(true);
        EXPECT_TRUE(SettingsFile().existsAsFile());
        Open();
        EXPECT_TRUE(User().getBoolValue("advancedmode"));
    }
    // The device the link named is left alone: only the link went aside.
    EXPECT_TRUE(juce::File("/dev/zero").exists());
}

TEST_F(TarvikSettingsTest, ASettingsFileThatIsALinkIsSavedThroughTheLink)
{
    m_Store.reset();
    // Two levels up from .config/Korvane is the home folder, so the relative link below resolves
    // to this file.
    const auto target = Home().getChildFile("dotfiles/tarvik.xml");
    target.getParentDirectory().createDirectory();
    target.replaceWithText(
        "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"lastfile\" val=\"/a.rlns\"/></PROPERTIES>");
    SettingsFile().getParentDirectory().createDirectory();
    // Relative, as links in a home folder usually are.
    ASSERT_EQ(::symlink("../../dotfiles/tarvik.xml", SettingsFile().getFullPathName().toRawUTF8()), 0);

    Open();
    EXPECT_EQ(User().getValue("lastfile"), "/a.rlns");
    TarvikSettings::SetAdvancedMode(true);

    // A save that replaced the path itself would leave a plain file here and the target out of
    // date.
    EXPECT_TRUE(SettingsFile().isSymbolicLink());
    EXPECT_EQ(SettingsFile().getLinkedTarget(), target);
    const auto xml = juce::parseXML(target);
    ASSERT_NE(xml, nullptr);
    EXPECT_NE(xml->getChildByAttribute("name", "advancedmode"), nullptr);
    // The older value must still be there beside the new one, as the save writes the whole set.
    EXPECT_NE(xml->getChildByAttribute("name", "lastfile"), nullptr);
    EXPECT_FALSE(SettingsFile().getSiblingFile("Tarvik.settings.damaged").exists());
}

TEST_F(TarvikSettingsTest, FortyThousandRecentFilesAreCutToTheNewestTen)
{
    juce::StringArray paths;
    for (int i = 0; i < 40000; ++i)
        paths.add("/library/system " + juce::String(i) + ".rlns");
    paths.insert(3, ""); // an empty line does not take a place
    // A little over 1 MB of text, well under the size another test shows being refused, so the
    // file is read and the list is cut instead.
    User().setValue("recentfiles", paths.joinIntoString("\n"));
    m_Store->Save();
    Open();
    const auto& recent = m_Store->GetRecentFiles();
    ASSERT_EQ(recent.size(), TarvikSettings::MaxRecentFiles);
    EXPECT_EQ(recent[0], "/library/system 0.rlns");
    // The empty line stood at index 3; skipping it brings path 3 back to that place.
    EXPECT_EQ(recent[3], "/library/system 3.rlns");
    EXPECT_EQ(recent[9], "/library/system 9.rlns");
}
} // namespace
