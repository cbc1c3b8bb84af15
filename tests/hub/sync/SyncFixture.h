#pragma once

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "foundation/KCommon.h"
#include "foundation/MessageHandler.h"
#include "foundation/NSLogger.h"
#include "hub/messages/AppMessageIDs.h"
#include "hub/settings/DovrelSettings.h"
#include "hub/settings/HubFolders.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestHttpServer.h"

#include <juce_cryptography/juce_cryptography.h>

namespace synctest
{
/** The synchronisation's bus messages as they reach the message thread. */
struct SyncMessages : MessageHandler
{
    SyncMessages()
        : MessageHandler({ AMID_ServerSync_CriticalError, AMID_ServerSync_DownloadFailed,
                           AMID_ServerSync_NewStuffDownloaded, AMID_ServerSync_Progress })
    {
    }

    void OnMessage(MessageBaseClass* message) override
    {
        if (auto* stuff = dynamic_cast<Msg_ServerSync_NewStuffDownloaded*>(message))
            masks.push_back(stuff->m_Mask);
        else if (auto* progress = dynamic_cast<Msg_ServerSync_Progress*>(message))
            percents.push_back(progress->m_Percent);
        else if (message->GetTypeId() == AMID_ServerSync_DownloadFailed)
            ++failures;
        else if (message->GetTypeId() == AMID_ServerSync_CriticalError)
            ++critical;
    }

    std::vector<int> masks, percents;
    int failures = 0, critical = 0;
};

/** A home folder of the test's own with the hub's common services in a working mode, the settings pointing
    the download service at a loopback server, and helpers for the log and the cache folders. With a disk size the
    home folder is a tmpfs of that size (root only), mounted before the services start. */
class SyncTest : public testsupport::MessageLoopTest
{
public:
    explicit SyncTest(int mode = 1, juce::int64 diskBytes = 0)
    {
        static const char* const markers[] = { nullptr, "070", "071", "072", "074" };
        if (diskBytes > 0)
            _MountSmallDisk(diskBytes);
        ::setenv("HOME", m_Home.Path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_Home.Path() / ".config").c_str(), 1);
        m_Folders = HubFolders::FromApplicationData();
        const auto marker = m_Folders.GetHubDataFolder().getChildFile("_m_.m");
        marker.getParentDirectory().createDirectory();
        if (markers[mode] != nullptr)
            marker.replaceWithText(markers[mode]);
        m_Common = std::make_unique<KCommon>(m_Folders.GetHubDataFolder(), "Dovrel", "2.03.0004");
        m_pMessages = std::make_unique<SyncMessages>(); // registers with the bus, which exists only now
        m_Settings.SetStorageOptions(DovrelSettings::GetDefaultOptions());
        SetServer(m_Server.Url());
    }

    ~SyncTest() override
    {
        m_pMessages.reset();
        m_Common.reset();
        if (m_SmallDisk)
            ::umount2(m_Home.Path().c_str(), MNT_DETACH);
    }

    /** Whether the home folder is the small disk; false (and the test should skip) when not run as root. */
    bool HasSmallDisk() const { return m_SmallDisk; }
    static bool CanMount() { return ::geteuid() == 0; }

    void SetServer(const juce::String& address)
    {
        m_Settings.GetUserSettings()->setValue(DovrelSettings::Keys::DownloadServer, address);
    }

    juce::File Maker() const { return m_Folders.GetMakerFolder(); }
    juce::File Cache(const juce::String& name) const { return Maker().getChildFile(name); }

    /** Every log line so far whose event is the given one. */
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

    static std::string Md5(const std::string& bytes)
    {
        return juce::MD5(bytes.data(), bytes.size()).toHexString().toStdString();
    }

    /** Every file below the maker's cache folders with its bytes (Temp and the hub's own folder left out). */
    std::map<std::string, std::string> Snapshot()
    {
        std::map<std::string, std::string> files;
        for (const auto& file : Maker().findChildFiles(juce::File::findFiles, true, "*"))
        {
            const auto relative = file.getRelativePathFrom(Maker());
            if (relative.startsWith("Temp") || relative.startsWith("Dovrel") || ! file.existsAsFile())
                continue;
            juce::MemoryBlock bytes;
            file.loadFileAsData(bytes);
            files[relative.toStdString()] = std::string((const char*) bytes.getData(), bytes.getSize());
        }
        return files;
    }

    testsupport::TempFolder m_Home { "hub-sync" };
    bool m_SmallDisk = false;
    testsupport::TestHttpServer m_Server;
    HubFolders m_Folders;
    std::unique_ptr<KCommon> m_Common;
    DovrelSettings m_Settings;
    std::unique_ptr<SyncMessages> m_pMessages;

private:
    /** A mount namespace of this thread's own, so that nothing outside the test sees the disk; the threads this
        thread starts from now on (the services', the pass's, the downloaders') share it. */
    void _MountSmallDisk(juce::int64 bytes)
    {
        if (! CanMount())
            return;
        const auto options = "size=" + std::to_string(bytes);
        m_SmallDisk = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                      && ::mount("tmpfs", m_Home.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
        EXPECT_TRUE(m_SmallDisk) << "a tmpfs for the home folder";
    }
};
} // namespace synctest
