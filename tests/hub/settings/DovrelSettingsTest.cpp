/*
 * Checks that the hub's settings are read, saved and recovered correctly, and that its folders are
 * derived only from an absolute base path. The fixture points the environment at a temporary home
 * before it sets the storage options, so the user's own settings stay untouched. Most tests change
 * a value through one settings object and then look at the file itself or read it with a second
 * object, because the first would answer from memory. Saving has two paths: a setter writes at
 * once, while a plain setValue waits for a timer and needs the message loop to run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>

#include "hub/settings/DovrelSettings.h"
#include "hub/settings/HubFolders.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"

namespace
{
/** The settings on a home folder of the test's own, on a message loop (the delayed save is a timer). */
class DovrelSettingsTest : public testsupport::MessageLoopTest
{
protected:
    DovrelSettingsTest()
    {
        ::setenv("HOME", m_Home.Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_Home.Path() / ".config").c_str(), 1);
        // Must follow the two setenv calls, since the default options take their folder from the
        // environment.
        m_Settings.SetStorageOptions(DovrelSettings::GetDefaultOptions());
    }

    // Built from the temporary home and not asked of the settings, so it checks their choice of
    // path independently.
    juce::File File() const { return juce::File((m_Home.Path() / ".config/Korvane/Dovrel.settings").string()); }

    // Declared before the settings and so destroyed after them: the folder still exists while they
    // are torn down.
    testsupport::TempFolder m_Home { "hub-settings" };
    DovrelSettings m_Settings;
};
} // namespace

TEST_F(DovrelSettingsTest, AMissingFileReadsEmptyAndIsNotWritten)
{
    EXPECT_EQ(m_Settings.GetUserSettings()->getFile(), File());
    EXPECT_EQ(m_Settings.GetSupportName(), "");
    EXPECT_EQ(m_Settings.GetSupportEmail(), "");
    EXPECT_FALSE(m_Settings.GetSupportInfoSaved());
    EXPECT_FALSE(m_Settings.m_bHideSupportTab);
    // Reading missing values must not count as a change, so this save has nothing to write and
    // creates no file.
    m_Settings.SaveIfNeeded();
    EXPECT_FALSE(File().exists());
}

TEST_F(DovrelSettingsTest, ASetterWritesTheFileAtOnce)
{
    // The angle brackets have to be escaped in the XML, so the name also tests the round trip.
    m_Settings.SetSupportName("Ann <Lee>");
    ASSERT_TRUE(File().existsAsFile());
    m_Settings.SetSupportInfoSaved(true);

    // Read back by a second reader of the same file.
    DovrelSettings other;
    other.SetStorageOptions(DovrelSettings::GetDefaultOptions());
    EXPECT_EQ(other.GetSupportName(), "Ann <Lee>");
    EXPECT_TRUE(other.GetSupportInfoSaved());
    EXPECT_EQ(other.GetSupportCity(), "");
    const auto xml = juce::parseXML(File());
    ASSERT_NE(xml, nullptr);
    EXPECT_NE(xml->getChildByAttribute("name", "supportname"), nullptr);
    EXPECT_NE(xml->getChildByAttribute("name", "supportinfosaved"), nullptr);
}

TEST_F(DovrelSettingsTest, AChangeIsWrittenAfterTheSaveDelay)
{
    // Goes past the setters, which save at once, so that only the timer can write the file.
    m_Settings.GetUserSettings()->setValue(DovrelSettings::Keys::SupportCity, "Oslo");
    // A timer never fires early: well before the delay nothing is written.
    m_Loop.RunFor(DovrelSettings::SaveDelayMs / 2);
    EXPECT_FALSE(File().exists());
    // The 20 seconds are an upper limit; the wait ends as soon as the file appears.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return File().existsAsFile(); }, 20000));
    EXPECT_TRUE(File().loadFileAsString().contains("Oslo"));
}

TEST_F(DovrelSettingsTest, TheDownloadServerIsTheDefaultUnlessTheFileNamesOne)
{
    EXPECT_EQ(m_Settings.GetDownloadServer(), "https://download.korvane.example");
    // The spaces around the address must be trimmed. An empty value, set further down, counts as
    // none and gives the default again.
    m_Settings.GetUserSettings()->setValue(DovrelSettings::Keys::DownloadServer, " http://127.0.0.1:8080 ");
    EXPECT_EQ(m_Settings.GetDownloadServer(), "http://127.0.0.1:8080");
    m_Settings.GetUserSettings()->setValue(DovrelSettings::Keys::DownloadServer, "");
    EXPECT_EQ(m_Settings.GetDownloadServer(), DovrelSettings::DefaultDownloadServer);
}

TEST(HubFolders, AnEmptyOrRelativeBaseGivesNoFolders)
{
    struct Case
    {
        const char* base;
        const char* maker; // nullptr: unusable
    };
    // The tilde is not expanded, so "~/.config" is refused like other relative paths. Only the
    // absolute base gives folders, with the hub's inside the maker's.
    const Case cases[] = {
        { "", nullptr },
        { "relative/config", nullptr },
        { "~/.config", nullptr },
        { "/home/ann/.config", "/home/ann/.config/Korvane" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.base);
        const auto folders = HubFolders::FromBasePath(c.base);
        EXPECT_EQ(folders.IsUsable(), c.maker != nullptr);
        if (c.maker != nullptr)
        {
            EXPECT_EQ(folders.GetMakerFolder().getFullPathName(), c.maker);
            EXPECT_EQ(folders.GetHubDataFolder().getFullPathName(), juce::String(c.maker) + "/Dovrel");
        }
        else
        {
            EXPECT_EQ(folders.GetMakerFolder(), juce::File());
            EXPECT_EQ(folders.GetHubDataFolder(), juce::File());
        }
    }
}

TEST_F(DovrelSettingsTest, WhatIsNoSettingsFileIsSetAsideAndTheHubStartsFromDefaults)
{
    // The recursive XML reader overflows the stack on deep nesting; a pipe blocks the open; a device never ends.
    struct Case
    {
        const char* what;
        std::function<void(const juce::File&)> make;
    };
    const Case cases[] = {
        { "200000 nested elements",
          [](const juce::File& f) {
              // The valid name "Ann" stands before the unclosed elements, so the empty name
              // expected below shows that nothing was taken from the damaged file.
              juce::MemoryOutputStream text;
              text << "<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"supportname\" val=\"Ann\"/>";
              for (int i = 0; i < 200000; ++i)
                  text << "<a>";
              text << "</PROPERTIES>";
              ASSERT_TRUE(f.replaceWithText(text.toString()));
          } },
        { "a pipe", [](const juce::File& f) { ASSERT_EQ(::mkfifo(f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "a link to /dev/zero",
          [](const juce::File& f) { ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(f, true)); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto aside = File().getSiblingFile("Dovrel.settings.damaged");
        // Clears what the previous case left. An old set-aside file would satisfy the check below
        // by itself, and mkfifo fails where the settings file saved by that case still exists.
        aside.deleteFile();
        File().deleteFile();
        File().getParentDirectory().createDirectory();
        c.make(File());

        DovrelSettings settings;
        settings.SetStorageOptions(DovrelSettings::GetDefaultOptions());
        EXPECT_EQ(settings.GetSupportName(), "");
        // What was set aside may be a file, a pipe or a link; the second test recognises a link by
        // itself, whatever its target.
        EXPECT_TRUE(aside.exists() || aside.isSymbolicLink());
        settings.SetSupportName("Bo");
        EXPECT_TRUE(File().existsAsFile());
        // The new file must replace the link. Saved through it, the name would go to the device
        // and be lost.
        EXPECT_FALSE(File().isSymbolicLink());
    }
}

TEST_F(DovrelSettingsTest, ASettingsFileThatIsALinkIsSavedThroughTheLink)
{
    // The target itself is not created, so the link points at nothing at first and the save has to
    // create the file behind it.
    const auto target = juce::File(m_Home.Path().string()).getChildFile("dotfiles/hub.settings");
    target.getParentDirectory().createDirectory();
    File().getParentDirectory().createDirectory();
    ASSERT_TRUE(target.createSymbolicLink(File(), true));

    DovrelSettings settings;
    settings.SetStorageOptions(DovrelSettings::GetDefaultOptions());
    settings.SetSupportCity("Oslo");

    EXPECT_TRUE(File().isSymbolicLink());
    EXPECT_EQ(File().getLinkedTarget(), target);
    DovrelSettings reader;
    reader.SetStorageOptions(DovrelSettings::GetDefaultOptions());
    EXPECT_EQ(reader.GetSupportCity(), "Oslo");
    // Parses the target by its own path, which proves that the values landed there and not in a
    // file that replaced the link.
    const auto xml = juce::parseXML(target);
    ASSERT_NE(xml, nullptr);
    EXPECT_NE(xml->getChildByAttribute("name", "supportcity"), nullptr);
}
