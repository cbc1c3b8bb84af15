#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

#include "foundation/KCommon.h"
#include "foundation/NSLogger.h"
#include "hub/settings/DovrelSettings.h"
#include "hub/settings/HubFolders.h"
#include "hub/sync/ServerSync.h"
#include "hub/tray/SysTray.h"
#include "hub/window/HubWindow.h"
#include "hub/window/MyLayoutManager.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"
#include "widgets/look/KLookAndFeel.h"

#include <juce_cryptography/juce_cryptography.h>

namespace hubtest
{
/** The framework treats X errors as a program's own (reported, not fatal) only in a program with an application
    object; the tray's window on an X server without a window manager raises some. Set before any X use. */
inline juce::JUCEApplicationBase* CreateNoApplication()
{
    return nullptr;
}
inline const bool kAsAProgram = (juce::JUCEApplicationBase::createInstance = &CreateNoApplication, true);

/** Records what the tray opens, and answers its checks as the test sets them. */
struct RecordingDesktop : SysTray::Desktop
{
    bool OpenDocument(const juce::File& file) override
    {
        opened.add(file);
        return true;
    }
    bool RunsAsAdministrator() override { return administrator; }
    bool CarriesMakerSignature(const juce::File&) override { return signed_; }

    juce::Array<juce::File> opened;
    bool administrator = false;
    bool signed_ = true;
};

/** Counts the content cache's change messages (the end of each scan). */
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** The hub as its application builds it, on a home folder of the test's own: the look-and-feel and layout, the
    common services with the working-mode marker written first, the settings and the tray with a recording
    desktop. Start() builds the tray, so a test can fill the folders before. */
class HubTrayTest : public testsupport::MessageLoopTest
{
public:
    // Public: the tests' tables of cases reach the fixture through lambdas.
    using testsupport::MessageLoopTest::m_Loop;

    /** Markers of the modes 0 to 4 (none for mode 0), all modes permitted. */
    static const char* Marker(int mode)
    {
        static const char* const markers[] = { nullptr, "070", "071", "072", "074" };
        return markers[mode];
    }

    explicit HubTrayTest(int mode = 1)
    {
        ::setenv("HOME", m_Home.Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_Home.Path() / ".config").c_str(), 1);
        m_Folders = HubFolders::FromApplicationData();
        WriteMarker(mode);
        m_Common = std::make_unique<KCommon>(m_Folders.GetHubDataFolder(), "Dovrel", "2.03.0004");
        // The passes the tray starts ask a loopback server that never answers: they report nothing.
        testsupport::TestHttpServer::Answer silent;
        silent.stallBeforeHeaders = true;
        m_Server.ServeOthers(silent);
        m_Settings.SetStorageOptions(DovrelSettings::GetDefaultOptions());
        m_Settings.GetUserSettings()->setValue(DovrelSettings::Keys::DownloadServer, m_Server.Url());
    }

    ~HubTrayTest() override
    {
        if (m_Tray != nullptr)
            m_Tray->GetCache().removeChangeListener(&m_Scans);
        m_Tray.reset();
        m_Common.reset();
    }

    void WriteMarker(int mode)
    {
        const auto marker = m_Folders.GetHubDataFolder().getChildFile("_m_.m");
        marker.getParentDirectory().createDirectory();
        marker.deleteFile();
        if (Marker(mode) != nullptr)
            marker.replaceWithText(Marker(mode));
    }

    /** Builds the tray and waits for the end of its first scan. */
    void Start()
    {
        m_Tray = std::make_unique<SysTray>(m_Settings, m_Folders, &m_Desktop);
        m_Tray->GetCache().addChangeListener(&m_Scans);
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Scans.count == 1; }));
    }

    /** Rescans the cache and waits for the scan's end. */
    void Rescan()
    {
        const int before = m_Scans.count;
        m_Tray->GetCache().Reset();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Scans.count > before; }));
    }

    juce::File SoftwareCache(const juce::String& suffix = {}) const
    {
        return m_Folders.GetMakerFolder().getChildFile("SoftwareUpdateCache" + suffix);
    }

    /** An installer in the software cache with its check value; listed in the release list unless told. */
    juce::File WriteInstaller(const juce::String& name, bool listed = true, const juce::String& suffix = {})
    {
        const auto folder = SoftwareCache(suffix);
        folder.createDirectory();
        const auto file = folder.getChildFile(name);
        file.replaceWithText("installer " + name);
        file.getSiblingFile(name + ".crc").replaceWithText(juce::MD5(file).toHexString());
        folder.getChildFile(KC_SoftwareItem::GetListFileName())
            .replaceWithText(listed ? name : juce::String("Other.dmg"));
        return file;
    }

    /** Every log line written so far whose event is the given one. */
    juce::StringArray LogLines(const juce::String& event)
    {
        juce::StringArray found;
        if (NSLogger::m_pThis == nullptr)
            return found;
        NSLogger::m_pThis->Flush(5000);
        for (const auto& line : juce::StringArray::fromLines(NSLogger::m_pThis->getLogFile().loadFileAsString()))
            if (line.contains(";" + event + ";") || line.endsWith(";" + event))
                found.add(line);
        return found;
    }

    testsupport::TempFolder m_Home { "hub-tray" };
    testsupport::TestHttpServer m_Server;
    HubFolders m_Folders;
    KLookAndFeel m_LookAndFeel { &m_Layout };
    MyLayoutManager m_Layout;
    std::unique_ptr<KCommon> m_Common;
    DovrelSettings m_Settings;
    RecordingDesktop m_Desktop;
    ChangeCounter m_Scans;
    std::unique_ptr<SysTray> m_Tray;
};
} // namespace hubtest
