#include <gtest/gtest.h>

#include <cstdlib>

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
        m_Settings.SetStorageOptions(DovrelSettings::GetDefaultOptions());
    }

    juce::File File() const { return juce::File((m_Home.Path() / ".config/Korvane/Dovrel.settings").string()); }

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
    m_Settings.SaveIfNeeded();
    EXPECT_FALSE(File().exists());
}

TEST_F(DovrelSettingsTest, ASetterWritesTheFileAtOnce)
{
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
    m_Settings.GetUserSettings()->setValue(DovrelSettings::Keys::SupportCity, "Oslo");
    // A timer never fires early: well before the delay nothing is written.
    m_Loop.RunFor(DovrelSettings::SaveDelayMs / 2);
    EXPECT_FALSE(File().exists());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return File().existsAsFile(); }, 20000));
    EXPECT_TRUE(File().loadFileAsString().contains("Oslo"));
}

TEST_F(DovrelSettingsTest, TheDownloadServerIsTheDefaultUnlessTheFileNamesOne)
{
    EXPECT_EQ(m_Settings.GetDownloadServer(), "https://download.korvane.example");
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
