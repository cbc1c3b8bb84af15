#include "tests/network/OnlineDeviceFixture.h"
#include "foundation/KFileNames.h"
#include "tests/support/HostileNames.h"
#include "tool/support/SupportInfoBuilder.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <sched.h>
#include <string>
#include <unistd.h>

namespace
{
/** Runs a command and gives its exit status and output. */
int RunCommand(const juce::String& command, juce::String& output)
{
    output.clear();
    FILE* pipe = ::popen(command.toRawUTF8(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output += juce::String::fromUTF8(buffer, (int) n);
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/** The tool's side of a support request: an open document "Show", the log as the current logger and a
    builder whose finished bundles are noted instead of shown. */
class SupportInfoBuilderTest : public networktest::OnlineDeviceTest
{
protected:
    int HostCount() const override { return 3; }

    void SetUp() override
    {
        OnlineDeviceTest::SetUp();
        // A temporary folder of this test's own: the shards of this program run side by side, and each counts
        // the collection folders its bundles leave there.
        if (const char* tmp = std::getenv("TMPDIR"))
            m_PreviousTmp = tmp;
        const auto tmp = Folder().getChildFile("tmp");
        tmp.createDirectory();
        ::setenv("TMPDIR", tmp.getFullPathName().toRawUTF8(), 1);
        juce::Logger::setCurrentLogger(m_Logger.get());
        m_Document = new SystemFile();
        m_Document->m_SystemName = "Show";
        m_Builder = std::make_unique<SupportInfoBuilder>([this] { return m_Document; });
        m_Builder->m_OnBundleWritten = [this](const juce::File& file) { m_Written.add(file); };
        // The device jobs' pauses only let a real device log for a while; the simulator's log is there at once.
        m_Builder->m_DevicePauses = { 300, 1000 };
        m_FoldersBefore = SupportFolders();
    }

    void TearDown() override
    {
        m_Builder.reset();
        juce::Logger::setCurrentLogger(nullptr);
        if (m_PreviousTmp.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", m_PreviousTmp.c_str(), 1);
        OnlineDeviceTest::TearDown();
    }

    juce::File Target() const { return Folder().getChildFile("bundle.zip"); }

    static juce::Array<juce::File> SupportFolders()
    {
        return juce::File::getSpecialLocation(juce::File::tempDirectory)
            .findChildFiles(juce::File::findDirectories, false, "_TarvikSupport-*");
    }

    /** The support folders this test's bundles left in the temporary folder (others may lie there from before). */
    int CollectionFolders() const
    {
        int count = 0;
        for (auto& folder : SupportFolders())
            count += m_FoldersBefore.contains(folder) ? 0 : 1;
        return count;
    }

    juce::String ReadEntry(const juce::String& name)
    {
        juce::ZipFile zip(Target());
        auto* entry = zip.getEntry(name);
        if (entry == nullptr)
            return {};
        std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(*entry));
        return in != nullptr ? in->readEntireStreamAsString() : juce::String();
    }

    SystemFile::Ptr m_Document;
    std::unique_ptr<SupportInfoBuilder> m_Builder;
    juce::Array<juce::File> m_Written;
    juce::Array<juce::File> m_FoldersBefore;
    std::string m_PreviousTmp;
};

TEST_F(SupportInfoBuilderTest, ProposedNameIsTheSystemTheTimeAndZip)
{
    const juce::Time when(2026, 2, 5, 7, 8, 9, 0, true);
    struct Case
    {
        const char* system;
        const char* expected;
    };
    const Case cases[] = {
        { "Show", "Show_20260305070809.zip" },
        { "../up/and away", "__up_and away_20260305070809.zip" },
    };
    for (auto& c : cases)
        EXPECT_EQ(SupportInfoBuilder::GetProposedFileName(c.system, when), c.expected);
}

// Devices choose their system and instance names: every name the bundle makes of them is a file of its folder.
TEST(SupportInfoBuilderNamesTest, HostileDeviceAndSystemNamesStayInsideTheBundle)
{
    const juce::File folder("/tmp/bundle");
    const juce::Time when(2026, 2, 5, 7, 8, 9, 0, true);
    juce::StringArray used;
    for (const auto& name : testsupport::HostileNames())
    {
        for (const auto& entry : { SupportInfoBuilder::MakeEntryName(name, {}, used),
                                   SupportInfoBuilder::MakeEntryName(name + " [Active]", {}, used),
                                   SupportInfoBuilder::MakeEntryName("device_" + name, ".txt", used),
                                   SupportInfoBuilder::GetProposedFileName(name, when) })
        {
            const auto file = folder.getChildFile(entry);
            EXPECT_EQ(file.getParentDirectory(), folder) << entry;
            EXPECT_NE(KFileNames::ChildOf(folder, entry), juce::File()) << entry;
        }
    }
}

TEST_F(SupportInfoBuilderTest, BundleHoldsEverythingAndEveryDeviceFileReplacingTheTarget)
{
    const std::vector<std::string> master { "--ptp-master", "1",
                                            "--gps",        "0x8000104=SUPPORT-TEXT",
                                            "--gps",        "0x8000002=1,10.77.1.2,255.255.255.0,0.0.0.0" };
    StartDevice(1, "Beltpack 1", master, "Show");
    // The other device is no PTP master: its job goes on to the reset and a second look at PTP.
    StartDevice(2, "Station/2", { "--gps", "0x8000104=OTHER" }, "Other");
    Connect();
    NetworkModelDevice::Ptr beltpack;
    for (auto* name : { "Beltpack 1", "Station/2" })
    {
        auto device = MeetReady(name);
        ASSERT_NE(device, nullptr) << name;
        m_Model->GetDevices().AddDevice(device);
        if (beltpack == nullptr)
            beltpack = device;
    }
    // The bundle shows the network settings the model has polled so far: on a loaded machine the first poll
    // may not have come back yet.
    auto& status = beltpack->m_CurrentStatus;
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            const juce::ScopedLock sl(status.m_Lock);
            return status.m_NetworkSettings.m_Valid;
        },
        120000));

    // An older file at the chosen place is replaced, not appended to.
    ASSERT_TRUE(Target().replaceWithText("an older file"));
    m_Builder->onOpenFileDialogBoxAction(Target());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! m_Written.isEmpty(); }, 400000));
    EXPECT_EQ(m_Written[0], Target());
    EXPECT_FALSE(m_Builder->IsBusy());

    juce::String output;
    EXPECT_EQ(RunCommand("unzip -t '" + Target().getFullPathName() + "'", output), 0) << output;
    EXPECT_EQ(RunCommand("unzip -Z1 '" + Target().getFullPathName() + "'", output), 0);
    auto entries = juce::StringArray::fromLines(output.trim());
    entries.sort(false);
    juce::StringArray expected { "Other/device_Station_2.txt", "Show [Active]/device_Beltpack 1.txt", "Show.rlns",
                                 "computer.txt", m_Logger->getLogFile().getFileName() };
    expected.sort(false);
    EXPECT_EQ(entries, expected);

    const auto computer = ReadEntry("computer.txt");
    EXPECT_TRUE(computer.startsWith("## System description\r\nOperating system: ")) << computer;
    EXPECT_TRUE(
        computer.contains("\r\n## Installed network interfaces\r\nveth0 Ethernet: DHCP OFF, IP: 10.77.1.1, NetMsk: "
                          "255.255.255.0\r\n"))
        << computer;
    // The devices were heard through the one adapter: it founds network #1, whose signature the adapter shows.
    EXPECT_TRUE(computer.contains("#1: veth0 Ethernet [Fixed IP, 10.77.1.1]\r\n")) << computer;
    EXPECT_TRUE(computer.contains("\r\n## Currently used interfaces\r\nveth0 Ethernet [Fixed IP, 10.77.1.1]: "
                                  "Physical network sig "))
        << computer;
    EXPECT_FALSE(computer.contains("sig ffffffffffffffff")) << computer;

    const auto text = ReadEntry("Show [Active]/device_Beltpack 1.txt");
    EXPECT_TRUE(text.startsWith("InstanceName: Beltpack 1\r\nModel: 0x4e (DevSim)\r\nManufacturer: 0x2(Korvane)\r\n"
                                "Versions: HW 0.00.0000 SW 0.00.0000\r\nDHCP: "))
        << text;
    EXPECT_TRUE(
        text.contains("\r\nDHCP: Y\r\nActualIP: 10.77.1.2\r\nPhysical Network: #1\r\nSupportData: SUPPORT-TEXT\r\n"
                      "Initial Shell output ="))
        << "the device's polled network settings and support data:\n"
        << text.substring(0, 400);
    // The captures in the order of the commands; a PTP master ends after the sync log.
    int at = 0;
    for (auto* header :
         { "Initial Shell output ============================", "ps ==============================================",
           "sys time ========================================", "sys net =========================================",
           "ptpt ============================================", "ptpt hist =======================================",
           "ptpt log ========================================", "sync log ========================================" })
    {
        const int found = text.indexOf(at, juce::String(header) + "\r\n");
        ASSERT_GE(found, at) << header << "\n" << text;
        at = found;
    }
    EXPECT_TRUE(text.endsWith("DONE"));
    EXPECT_FALSE(text.contains("ptpt reset"));
    EXPECT_TRUE(text.contains("ps ==============================================\r\n    | ps\r\n    | PID NAME\r\n"
                              "    | 1 init\r\n    | 2 audio\r\nsys time"))
        << "the prompt is left out of a blocking capture";
    const auto sysTime =
        text.fromFirstOccurrenceOf("sys time =", false, false).upToFirstOccurrenceOf("sys net", false, false);
    EXPECT_TRUE(sysTime.contains("    | uptime 12:34:56\r\n    | dev://shell/>\r\n")) << sysTime;
    EXPECT_TRUE(text.contains("ptpt ============================================\r\n    | ptpt\r\n"
                              "    | PTP State: PTP2_STATE_MASTER\r\n"));

    const auto other = ReadEntry("Other/device_Station_2.txt");
    EXPECT_TRUE(other.startsWith("InstanceName: Station/2\r\n")) << other;
    at = other.indexOf("sync log =");
    ASSERT_GE(at, 0) << other;
    for (auto* header :
         { "ptpt reset ======================================", "ptpt ============================================",
           "ptpt hist =======================================" })
    {
        const int found = other.indexOf(at, juce::String(header) + "\r\n");
        ASSERT_GT(found, at) << header << "\n" << other;
        at = found;
    }
    EXPECT_TRUE(other.contains("    | PTP State: PTP2_STATE_SLAVE\r\n"));
    EXPECT_TRUE(other.endsWith("DONE"));
    EXPECT_EQ(CollectionFolders(), 0) << "the collected files are removed once zipped";
}

TEST_F(SupportInfoBuilderTest, CancelMidwayLeavesNoFile)
{
    StartDevice(1, "Beltpack 1", {}, "Show");
    Connect();
    auto device = MeetReady("Beltpack 1");
    ASSERT_NE(device, nullptr);
    m_Model->GetDevices().AddDevice(device);

    m_Builder->onOpenFileDialogBoxAction(Target());
    m_Loop.RunFor(3000);
    ASSERT_TRUE(m_Builder->IsBusy());
    EXPECT_EQ(CollectionFolders(), 1);
    const auto before = juce::Time::getMillisecondCounter();
    EXPECT_EQ(m_Builder->GetProgressPage().OnFooterButton(0), 0);
    EXPECT_LT(juce::Time::getMillisecondCounter() - before, (juce::uint32) SupportInfoBuilder::Task::StopWaitMs);
    EXPECT_FALSE(m_Builder->IsBusy());
    m_Loop.RunFor(1500);
    EXPECT_FALSE(Target().exists());
    EXPECT_TRUE(m_Written.isEmpty());
    EXPECT_EQ(CollectionFolders(), 0);
    EXPECT_EQ(device->GetShellOutput().GetNumListeners(), 0) << "the job let go of the device";
}

TEST_F(SupportInfoBuilderTest, WithoutDevicesTheBundleIsWrittenAndACompletionAfterCancelDoesNothing)
{
    Connect();
    m_Builder->onOpenFileDialogBoxAction(Target());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! m_Written.isEmpty(); }, 20000));
    juce::String output;
    EXPECT_EQ(RunCommand("unzip -Z1 '" + Target().getFullPathName() + "'", output), 0);
    EXPECT_EQ(juce::StringArray::fromLines(output.trim()).size(), 3) << output;
    ASSERT_TRUE(Target().deleteFile());

    // The collection ends while nobody runs the message loop; its completion is pending when Cancel comes.
    m_Written.clear();
    m_Builder->onOpenFileDialogBoxAction(Target());
    m_Loop.RunUntil([&] { return CollectionFolders() == 1; }, 5000);
    juce::Thread::sleep(1000);
    m_Builder->Cancel();
    m_Loop.RunFor(1000);
    EXPECT_FALSE(Target().exists());
    EXPECT_TRUE(m_Written.isEmpty());
    EXPECT_FALSE(m_Builder->IsBusy());
}

// A disk that fills up while the bundle is made: the request fails and says so, instead of reporting a bundle
// that is cut short or lacks its files.
TEST_F(SupportInfoBuilderTest, AFullDiskFailsTheRequestInsteadOfWritingAShortBundle)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a file system needs root";
    // Small file systems in a mount namespace of this thread's own (the collecting thread starts from it).
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount namespace: " << std::strerror(errno);
    Connect();
    const auto full = Folder().getChildFile("full");
    const auto collection = juce::File::getSpecialLocation(juce::File::tempDirectory);
    for (const auto& [what, folder] :
         { std::pair { "the bundle's folder", full }, std::pair { "the collection's", collection } })
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_EQ(::mount("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=16k"), 0)
            << std::strerror(errno);
        // Filled to the last page.
        juce::MemoryBlock filler(16384, true);
        folder.getChildFile("filler").replaceWithData(filler.getData(), filler.getSize());
        const auto target = full.getChildFile("bundle.zip");
        const int failuresBefore = LogLines("Support request failed").size();

        m_Builder->onOpenFileDialogBoxAction(target);
        EXPECT_TRUE(
            m_Loop.RunUntil([&] { return LogLines("Support request failed").size() == failuresBefore + 1; }, 30000));
        EXPECT_TRUE(m_Written.isEmpty());
        EXPECT_FALSE(target.exists());
        m_Builder->Cancel();
        ::umount2(folder.getFullPathName().toRawUTF8(), MNT_DETACH);
    }
}
} // namespace
