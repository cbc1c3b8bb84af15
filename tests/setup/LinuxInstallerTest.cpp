// The Linux installer on a home folder of the test's own: what lands where, the running programs it stops, and
// the failures it reports.
#include "setup/installer/LinuxInstaller.h"

#include "content/KC_InstalledTool.h"
#include "content/KorvaneCacheItems.h"
#include "foundation/NSLogger.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <mutex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Before main, while the process has a single thread: a mount namespace of its own, so that the small disk a
// test mounts is seen by this process alone and goes away with it.
const bool s_PrivateMounts = [] {
    // The steps run in order and stop at the first that fails. Marking the whole tree private
    // matters as much as the new namespace: with shared mounts, a later mount would spread back to
    // the namespace this one was copied from. Without root the value is false and the test that
    // needs a disk skips itself.
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
           && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

// Written to the payload's version file by the fixture and expected back from the installer and
// from the record.
const char* const kVersion = "2.05.0030";

/** Waits for a condition; the bound only catches a hang. */
template <typename Predicate>
bool WaitFor(Predicate predicate, int seconds = 30)
{
    // The steady clock is not moved by changes to the system time, which could otherwise cut the
    // wait short or stretch it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the time, so one that already holds returns at once, and the
    // last test comes after the last sleep.
    while (! predicate())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Collects what the installer reports while the test's thread polls for the end. The vector is
// guarded by the mutex; the two numbers are atomic so that they can be polled without it.
struct RecordingListener : BaseInstaller::Listener
{
    void OnInstallerProgress(double progress) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        progresses.push_back(progress);
    }
    void OnInstallerDone(bool success) override
    {
        // The result is stored before the count is raised. A waiter that sees the count above zero
        // therefore reads the final result and not the initial -1.
        result = success ? 1 : 0;
        ++doneCount;
    }
    std::mutex mutex;
    std::vector<double> progresses;
    std::atomic<int> result { -1 };
    std::atomic<int> doneCount { 0 };
};

/** An environment variable set for the test, restored afterwards. */
class ScopedVariable
{
public:
    // The name is kept as a pointer, so it has to outlive this object; the callers pass string
    // literals. The old value is copied before setenv, which may invalidate what getenv returned.
    ScopedVariable(const char* name, const std::string& value) : m_Name(name)
    {
        if (const char* old = std::getenv(name))
            m_Old = old, m_HadOld = true;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that did not exist is removed again instead of being set to an empty text, as
    // programs can tell the two apart.
    ~ScopedVariable()
    {
        if (m_HadOld)
            ::setenv(m_Name, m_Old.c_str(), 1);
        else
            ::unsetenv(m_Name);
    }

private:
    const char* m_Name;
    std::string m_Old;
    bool m_HadOld = false;
};

// Gives the permission bits without the file type, or -1 if the path cannot be read, which equals
// no real mode. Links are followed.
int ModeOf(const fs::path& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Starts the fake program as a child of the test, so the test has to reap it with waitpid. Returns
// -1 if the fork fails, so callers check for a positive number before they send signals: kill with
// -1 addresses every process it may reach.
pid_t StartHolding(const fs::path& program, const char* how = "--hold")
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        execl(program.c_str(), program.c_str(), how, static_cast<char*>(nullptr));
        // Reached when the program could not be started. _exit leaves without running the exit
        // handlers and buffer flushes copied from the test process.
        _exit(127);
    }
    return pid;
}

// Counts the blocks open to ordinary users, in units of the fragment size. Returns 0 if the folder
// cannot be queried, which the caller's lower bound then catches.
std::uint64_t FreeBytes(const fs::path& folder)
{
    struct statvfs info
    {
    };
    return ::statvfs(folder.c_str(), &info) == 0 ? std::uint64_t(info.f_bavail) * info.f_frsize : 0;
}

/** The hidden files below a folder: what an installation may leave behind. */
std::vector<fs::path> HiddenFiles(const fs::path& folder)
{
    std::vector<fs::path> hidden;
    // With an error code, a folder that does not exist gives an empty list instead of an
    // exception. An error during the walk ends it with what was found up to then.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); ! ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (! it->is_directory() && it->path().filename().string()[0] == '.')
            hidden.push_back(it->path());
    return hidden;
}

// Gives each test a home folder of its own, with the environment pointing there and a complete
// payload beside it. A test changes the payload or the home, runs Install and looks at the files
// and at the listener.
class LinuxInstallerTest : public ::testing::Test
{
protected:
    LinuxInstallerTest()
        : m_Home("linux-install"), m_HomeVar("HOME", m_Home.Path().string()),
          m_ConfigVar("XDG_CONFIG_HOME", (m_Home.Path() / ".config").string()),
          m_DataVar("XDG_DATA_HOME", (m_Home.Path() / ".local/share").string())
    {
        fs::create_directories(Payload());
        // Real copies and not links: the fake program names its notes after the file it runs from,
        // and a link would resolve to the common source. The copy keeps the execute permission.
        fs::copy_file(FAKE_PROGRAM_PATH, Payload() / "Tarvik");
        fs::copy_file(FAKE_PROGRAM_PATH, Payload() / "Dovrel");
        // The line end is part of the file but not of the version, so the installer has to drop it
        // for the version to compare equal.
        m_Home.WriteFile("payload/Tarvik.version", std::string(kVersion) + "\n");
        m_Home.WriteFile("payload/KorvaneKL4_2.05.0001.bcd", "image KL4\n");
        m_Home.WriteFile("payload/KorvaneKT6_2.05.0002.bcd", "image KT6\n");
    }

    fs::path Payload() const { return m_Home / "payload"; }
    fs::path ProgramFolder() const { return m_Home / ".local/share/Korvane"; }
    fs::path MakerFolder() const { return m_Home / ".config/Korvane"; }
    juce::File JuceFile(const fs::path& path) const { return juce::File(path.string()); }

    /** Prepares and runs an installation to its end. */
    void Install(LinuxInstaller& installer)
    {
        // A failed assertion leaves this helper and not the test that called it, so callers still
        // check the listener's result. It also means that a test expecting a failed installation
        // needs both checks to pass first: the failure has to come from the run itself.
        ASSERT_TRUE(installer.CheckResources());
        ASSERT_TRUE(installer.Prepare());
        installer.startThread();
        ASSERT_TRUE(WaitFor([&] { return m_Listener.doneCount > 0; }, 60));
        // The done report can arrive while the thread is still on its way out, and the installer
        // must not be destroyed before the thread has ended. -1 waits without a limit.
        installer.waitForThreadToExit(-1);
    }

    // Stays ahead of the three variables: members are initialised in the order of their
    // declaration, and the variables' values are built from this folder's path.
    testsupport::TempFolder m_Home;
    ScopedVariable m_HomeVar;
    ScopedVariable m_ConfigVar;
    ScopedVariable m_DataVar;
    RecordingListener m_Listener;
};
} // namespace

TEST_F(LinuxInstallerTest, InstallsIntoTheUsersFoldersAndStartsBothPrograms)
{
    // The expected folders all lie in the test's home, so these comparisons also confirm that the
    // variables set by the fixture take effect before anything is written.
    const auto places = LinuxInstaller::Places::ForCurrentUser(0);
    EXPECT_EQ(places.programFolder, JuceFile(ProgramFolder()));
    EXPECT_EQ(places.makerFolder, JuceFile(MakerFolder()));
    EXPECT_EQ(places.firmwareFolder, JuceFile(MakerFolder() / "FirmwareCache"));
    EXPECT_EQ(places.autostartFolder, JuceFile(m_Home / ".config/autostart"));

    LinuxInstaller installer(&m_Listener, JuceFile(Payload()), places);
    EXPECT_EQ(installer.GetProductName(), "Tarvik");
    EXPECT_EQ(installer.GetProductVersion(), kVersion);
    Install(installer);
    ASSERT_EQ(m_Listener.result, 1);
    EXPECT_EQ(m_Listener.doneCount, 1);
    {
        const std::lock_guard<std::mutex> lock(m_Listener.mutex);
        ASSERT_FALSE(m_Listener.progresses.empty());
        // Equal neighbours are allowed, so progress may repeat a value but not fall back.
        EXPECT_TRUE(std::is_sorted(m_Listener.progresses.begin(), m_Listener.progresses.end()));
        EXPECT_EQ(m_Listener.progresses.back(), 1.0);
    }

    // The programs side by side, runnable by all, written by the user alone; nothing left of the copies.
    for (const char* name : { "Tarvik", "Dovrel" })
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(testsupport::TempFolder::ReadFile(ProgramFolder() / name),
                  testsupport::TempFolder::ReadFile(Payload() / name));
        EXPECT_EQ(ModeOf(ProgramFolder() / name), 0755);
    }
    // A leading dot marks a copy that was not yet renamed or removed; here the folder itself is
    // looked at, not its subfolders.
    for (const auto& entry : fs::directory_iterator(ProgramFolder()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();

    const auto firmware = MakerFolder() / "FirmwareCache";
    EXPECT_EQ(testsupport::TempFolder::ReadFile(firmware / "KorvaneKL4_2.05.0001.bcd"), "image KL4\n");
    EXPECT_EQ(testsupport::TempFolder::ReadFile(firmware / "KorvaneKT6_2.05.0002.bcd"), "image KT6\n");
    EXPECT_EQ(ModeOf(firmware / "KorvaneKL4_2.05.0001.bcd"), 0644);

    const auto entry = m_Home / ".config/autostart/com.korvane.dovrel.desktop";
    const auto text = testsupport::TempFolder::ReadFile(entry);
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    // The line ends on both sides are part of the search, so the key has to start a line and
    // nothing may follow the quoted path.
    EXPECT_NE(text.find("\nExec=\"" + (ProgramFolder() / "Dovrel").string() + "\"\n"), std::string::npos);
    EXPECT_EQ(ModeOf(entry), 0644);

    // The record, as the hub and the content cache read it.
    const auto record = KC_InstalledTool::Read(JuceFile(MakerFolder()));
    EXPECT_EQ(record.application, JuceFile(ProgramFolder() / "Tarvik"));
    EXPECT_EQ(record.version, kVersion);
    // Reads the record a second time through the cache item, so the installer, KC_InstalledTool
    // and the item have to agree on its place and form.
    KC_SoftwareItem tool(KC_SoftwareItem::ToolItemID, "TarvikSetup_*", "SoftwareUpdateCache", "Tarvik", "", 3);
    tool.ClearContent(JuceFile(MakerFolder()), {});
    EXPECT_EQ(tool.GetInstalledApplication(), JuceFile(ProgramFolder() / "Tarvik"));
    EXPECT_TRUE(tool.GetInstalledVersion() == KVersion(kVersion));

    // Both started, each from its installed file.
    EXPECT_TRUE(WaitFor([&] {
        return fs::exists(ProgramFolder() / "Tarvik.started") && fs::exists(ProgramFolder() / "Dovrel.started");
    }));
}

TEST_F(LinuxInstallerTest, StopsOnlyTheInstalledToolKillingItWhenItIgnoresTheRequest)
{
    // An earlier installation runs; so does another program that only shares its name.
    fs::create_directories(ProgramFolder());
    fs::create_directories(m_Home / "elsewhere");
    const auto installed = ProgramFolder() / "Tarvik";
    const auto decoy = m_Home / "elsewhere" / "Tarvik";
    fs::copy_file(FAKE_PROGRAM_PATH, installed);
    fs::copy_file(FAKE_PROGRAM_PATH, decoy);
    // Started with "--hold", both programs note the request to end and carry on, so that the
    // forced kill is needed and a wrongly sent request leaves a trace.
    const pid_t running = StartHolding(installed);
    const pid_t other = StartHolding(decoy);
    ASSERT_GT(running, 0);
    ASSERT_GT(other, 0);
    // The fake program sets up its signal handler before it notes ".ready". Without this wait the
    // request could arrive first and end it by default, and the test would see SIGTERM instead of
    // SIGKILL.
    ASSERT_TRUE(
        WaitFor([&] { return fs::exists(installed.string() + ".ready") && fs::exists(decoy.string() + ".ready"); }));

    LinuxInstaller installer(&m_Listener, JuceFile(Payload()), LinuxInstaller::Places::ForCurrentUser(0));
    Install(installer);
    EXPECT_EQ(m_Listener.result, 1);

    int status = 0;
    // Reaps the child and gets how it ended. The name of its ".term" note was fixed when it
    // started, so replacing the program file meanwhile does not move the note.
    ASSERT_EQ(waitpid(running, &status, 0), running);
    EXPECT_TRUE(fs::exists(installed.string() + ".term")) << "asked first";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // With WNOHANG, 0 means that the child exists and has not ended; its process number would be
    // returned if it had.
    EXPECT_EQ(waitpid(other, &status, WNOHANG), 0) << "the decoy runs on";
    EXPECT_FALSE(fs::exists(decoy.string() + ".term"));
    // The decoy ignores a polite request, so it is killed and then reaped.
    kill(other, SIGKILL);
    waitpid(other, &status, 0);
}

TEST_F(LinuxInstallerTest, AFileWhereTheProgramFolderGoesFailsTheInstallation)
{
    // The parent has to exist so that the file can take the very name of the program folder.
    fs::create_directories(ProgramFolder().parent_path());
    m_Home.WriteFile(".local/share/Korvane", "not a folder\n");

    LinuxInstaller installer(&m_Listener, JuceFile(Payload()), LinuxInstaller::Places::ForCurrentUser(0));
    // CheckResources and Prepare must still succeed here, so the blocked folder shows up as a
    // failed run and not as a refusal to start.
    Install(installer);
    EXPECT_EQ(m_Listener.result, 0);
    EXPECT_EQ(m_Listener.doneCount, 1);
    // Neither a record nor an autostart entry may point to programs that were not installed, and
    // the file in the way is left with its contents.
    EXPECT_TRUE(KC_InstalledTool::Read(JuceFile(MakerFolder())).IsEmpty());
    EXPECT_FALSE(fs::exists(m_Home / ".config/autostart/com.korvane.dovrel.desktop"));
    EXPECT_EQ(testsupport::TempFolder::ReadFile(ProgramFolder()), "not a folder\n");
}

TEST_F(LinuxInstallerTest, AnIncompletePayloadIsMissingResources)
{
    struct Case
    {
        const char* name;
        std::function<void()> spoil;
    };
    // Each case spoils one thing, so a refusal can be put down to it. The functions capture the
    // fixture by reference and run later, in the loop.
    const Case cases[] = {
        { "no tool", [&] { fs::remove(Payload() / "Tarvik"); } },
        { "no hub", [&] { fs::remove(Payload() / "Dovrel"); } },
        { "no version", [&] { fs::remove(Payload() / "Tarvik.version"); } },
        { "not a version", [&] { m_Home.WriteFile("payload/Tarvik.version", "2.05; rm -rf /\n"); } },
        // Links are not taken from the payload, whatever they point to.
        { "the tool a link",
          [&] {
              fs::remove(Payload() / "Tarvik");
              // The link leads to a program that works, so being a link is the sole reason left to
              // refuse it.
              fs::create_symlink(FAKE_PROGRAM_PATH, Payload() / "Tarvik");
          } },
        { "the version a link",
          [&] {
              // The file behind the link holds a valid version, for the same reason.
              m_Home.WriteFile("elsewhere/version", std::string(kVersion) + "\n");
              fs::remove(Payload() / "Tarvik.version");
              fs::create_symlink(m_Home / "elsewhere/version", Payload() / "Tarvik.version");
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        testsupport::TempFolder backup("linux-install-payload");
        // Kept outside the test's home, so that the payload can be put back after each case and
        // the cases do not add up.
        fs::copy(Payload(), backup.Path() / "payload", fs::copy_options::recursive);
        c.spoil();
        LinuxInstaller installer(&m_Listener, JuceFile(Payload()), LinuxInstaller::Places::ForCurrentUser(0));
        EXPECT_FALSE(installer.CheckResources());
        // Emptied before the copy: without an overwrite option, fs::copy fails on files that are
        // still there, and a link left in place would stay a link.
        fs::remove_all(Payload());
        fs::copy(backup.Path() / "payload", Payload(), fs::copy_options::recursive);
    }
    // Without a usable home there is nowhere to install to.
    ScopedVariable relative("HOME", "relative/home");
    LinuxInstaller installer(&m_Listener, JuceFile(Payload()), LinuxInstaller::Places::ForCurrentUser(0));
    // The payload is whole again, so the resources pass and the relative home alone makes Prepare
    // fail. The XDG variables still hold full paths and do not make up for it.
    EXPECT_TRUE(installer.CheckResources());
    EXPECT_FALSE(installer.Prepare());
}

TEST(LinuxInstallerAutostartTest, TheExecLineGivesBackThePathWhateverItHolds)
{
    // The launcher's reading of an Exec line: string escapes first, then one double-quoted argument.
    auto readExec = [](const juce::String& entry) {
        // The value ends at the first line end, so a raw line break in the path would cut it short
        // and show up as a missing closing quote.
        const auto line =
            entry.fromFirstOccurrenceOf("\nExec=", false, false).upToFirstOccurrenceOf("\n", false, false);
        juce::String unescaped;
        // Two layers are undone one after the other. A backslash in the path takes four in the
        // entry: this loop turns them into two, and the next loop turns those into one. A quote
        // written as two backslashes and a quote becomes a backslash and a quote here, then a
        // plain quote.
        for (int i = 0; i < line.length(); ++i)
        {
            // A backslash at the very end has no partner and is taken as it stands.
            if (line[i] == '\\' && i + 1 < line.length())
            {
                const auto next = line[++i];
                unescaped << (next == 'n'   ? juce::String("\n")
                              : next == 't' ? juce::String("\t")
                                            : juce::String::charToString(next));
            }
            else
                unescaped << juce::String::charToString(line[i]);
        }
        EXPECT_TRUE(unescaped.startsWithChar('"') && unescaped.endsWithChar('"')) << unescaped;
        juce::String argument;
        // Runs between the outer quotes, which were checked just above. Quotes, backticks and
        // dollar signs have a meaning inside a quoted argument, so they must come with a
        // backslash.
        for (int i = 1; i < unescaped.length() - 1; ++i)
        {
            const auto c = unescaped[i];
            if (c == '\\')
                argument << juce::String::charToString(unescaped[++i]);
            else if (c == '"' || c == '`' || c == '$')
                ADD_FAILURE() << "unescaped " << juce::String::charToString(c);
            else if (c == '%')
            {
                // A percent sign starts a field code that a launcher replaces, so a literal one is
                // doubled: "100%%u" reads back as "100%u".
                EXPECT_EQ(unescaped[++i], '%') << "a field code";
                argument << "%";
            }
            else
                argument << juce::String::charToString(c);
        }
        return argument;
    };
    // From plain to hostile: a space, which needs the quotes, then the characters with a meaning
    // in either layer, then a line break, which must be written as an escape to stay on the line.
    const juce::String paths[] = { "/home/me/.local/share/Korvane/Dovrel", "/home/Jo Smith/Korvane/Dovrel",
                                   "/home/it's \"me\"/$(id)/`id`/a\\b/100%u/Dovrel", "/home/line\nbreak/Dovrel" };
    for (const auto& path : paths)
    {
        SCOPED_TRACE(path);
        const auto entry = LinuxInstaller::BuildAutostartEntry(juce::File(path));
        // The entry must open with the group header, and no path may push anything above it.
        EXPECT_EQ(entry.upToFirstOccurrenceOf("\n", false, false), "[Desktop Entry]");
        EXPECT_EQ(readExec(entry), path);
        // One value per line: nothing in the path starts a key of its own.
        EXPECT_EQ(juce::StringArray::fromLines(entry.trimEnd()).size(), 6);
    }
}

TEST_F(LinuxInstallerTest, OnlyPlainFilesOfThePayloadReachTheFirmwareCache)
{
    const auto secret = m_Home.WriteFile("secret", "only for root\n");
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    // Both names look like firmware images, so the name alone cannot decide what is copied.
    // Copying through the link would put the contents of a file meant for its owner into the
    // cache.
    fs::create_symlink(secret, Payload() / "KorvaneSecret.bcd");
    fs::create_directory(Payload() / "KorvaneFolder.bcd");

    LinuxInstaller installer(&m_Listener, JuceFile(Payload()), LinuxInstaller::Places::ForCurrentUser(0));
    Install(installer);
    // Entries that are not plain files are passed over; they do not fail the installation.
    EXPECT_EQ(m_Listener.result, 1);
    std::vector<std::string> images;
    for (const auto& entry : fs::directory_iterator(MakerFolder() / "FirmwareCache"))
        images.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, (std::vector<std::string> { "KorvaneKL4_2.05.0001.bcd", "KorvaneKT6_2.05.0002.bcd" }));
}

/** An earlier installation that runs while a new one fails. */
class LinuxInstallerFailureTest : public LinuxInstallerTest
{
protected:
    // Differs from kVersion, so the record shows whether it still belongs to the old installation.
    static constexpr const char* kOldVersion = "2.04.0001";

    LinuxInstallerFailureTest() : m_Logger(juce::File((m_Home / "log").string()), "Calvet", "1.00.0015")
    {
        const auto program = testsupport::TempFolder::ReadFile(FAKE_PROGRAM_PATH);
        // The new programs differ from the old ones (and still run: the bytes after the program are ignored).
        for (const char* name : { "Tarvik", "Dovrel" })
            m_Home.WriteFile(std::string("payload/") + name, program + "new\n");
    }

    ~LinuxInstallerFailureTest() override
    {
        // Ends the programs a test has left running and reaps them. Numbers already reaped have to
        // be taken out of m_Running beforehand, since the system may have given them to other
        // processes.
        for (const pid_t pid : m_Running)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    /** The old programs in place, running, with their record, autostart entry and a firmware folder. */
    void InstallOld(const LinuxInstaller::Places& places)
    {
        const fs::path programs = places.programFolder.getFullPathName().toStdString();
        fs::create_directories(programs);
        fs::create_directories(places.firmwareFolder.getFullPathName().toStdString());
        fs::create_directories(places.autostartFolder.getFullPathName().toStdString());
        for (const char* name : { "Tarvik", "Dovrel" })
        {
            fs::copy_file(FAKE_PROGRAM_PATH, programs / name);
            // With "--serve" the program keeps the default handling of a request to end, so asking
            // is enough to stop it.
            m_Running.push_back(StartHolding(programs / name, "--serve"));
        }
        // As in Install, a failed assertion leaves just this helper; the tests look at
        // HasFatalFailure before they go on.
        ASSERT_TRUE(
            WaitFor([&] { return fs::exists(programs / "Tarvik.ready") && fs::exists(programs / "Dovrel.ready"); }));
        ASSERT_TRUE(
            KC_InstalledTool::Write(places.makerFolder, places.programFolder.getChildFile("Tarvik"), kOldVersion));
    }

    /** The old installation as it was: its files, its record, no new file and nothing hidden left. */
    void ExpectOldInstallation(const LinuxInstaller::Places& places, bool withRecord = true)
    {
        const fs::path programs = places.programFolder.getFullPathName().toStdString();
        const auto old = testsupport::TempFolder::ReadFile(FAKE_PROGRAM_PATH);
        for (const char* name : { "Tarvik", "Dovrel" })
        {
            SCOPED_TRACE(name);
            // Compared inside EXPECT_TRUE, so a mismatch does not print whole programs. The new
            // programs carry extra bytes at their end, so a replaced file cannot pass as the old
            // one.
            EXPECT_TRUE(testsupport::TempFolder::ReadFile(programs / name) == old);
            EXPECT_EQ(ModeOf(programs / name), 0755);
        }
        if (withRecord)
            EXPECT_EQ(KC_InstalledTool::Read(places.makerFolder).version, kOldVersion);
        // The old installation had an empty firmware folder and no autostart entry, so either file
        // could come from the failed installation alone.
        EXPECT_FALSE(places.firmwareFolder.getChildFile("KorvaneKL4_2.05.0001.bcd").exists());
        EXPECT_FALSE(places.autostartFolder.getChildFile(LinuxInstaller::AutostartFileName).exists());
        for (const auto& folder : { places.programFolder, places.makerFolder, places.autostartFolder })
            EXPECT_EQ(HiddenFiles(folder.getFullPathName().toStdString()), std::vector<fs::path> {});
    }

    NSLogger m_Logger;
    std::vector<pid_t> m_Running;
};

TEST_F(LinuxInstallerFailureTest, AFullDiskKeepsTheOldProgramsRunningAndLeavesNothingBehind)
{
    if (! s_PrivateMounts)
        GTEST_SKIP() << "a disk of its own needs root and a mount namespace";
    const auto disk = m_Home / "disk";
    fs::create_directories(disk);
    // Room for the two old programs (much larger in an instrumented build) and then for one new one, each a copy
    // of the program with 3/5 of the room left after it: the free room is three programs and a megabyte.
    const auto size = 5 * fs::file_size(FAKE_PROGRAM_PATH) + 1024 * 1024;
    // The limit makes the file system itself run out of room, so the real error of a write is met
    // and not a simulated one.
    const auto options = "size=" + std::to_string(size) + ",mode=0755";
    ASSERT_EQ(::mount("tmpfs", disk.c_str(), "tmpfs", 0, options.c_str()), 0) << std::strerror(errno);
    // Unmounts on every way out of the test, failed assertions included. MNT_DETACH is needed
    // because the old programs still run from the disk at that point: the fixture ends them later.
    struct Unmount
    {
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
        fs::path path;
    } unmount { disk };
    const auto places = LinuxInstaller::Places::ForHome(juce::File(disk.string()), 0);
    InstallOld(places);
    if (HasFatalFailure())
        return;

    // Room for the new tool, not for the hub as well.
    const auto free = FreeBytes(disk);
    // A guard for the sizes worked out next: with hardly any room the first copy would already
    // fail, and the test would no longer reach the second one.
    ASSERT_GT(free, 64u * 1024);
    const auto program = testsupport::TempFolder::ReadFile(FAKE_PROGRAM_PATH);
    // With a program of 1 MB about 4 MB are free, and each new program takes 1 + 2.4 = 3.4 MB. The
    // first fits and leaves about 0.6 MB, so the second runs out of room partway.
    for (const char* name : { "Tarvik", "Dovrel" })
        m_Home.WriteFile(std::string("payload/") + name, program + std::string(free * 3 / 5, 'x'));

    LinuxInstaller installer(&m_Listener, JuceFile(Payload()), places);
    Install(installer);
    EXPECT_EQ(m_Listener.result, 0);
    EXPECT_EQ(m_Listener.doneCount, 1);

    ExpectOldInstallation(places);
    EXPECT_EQ(HiddenFiles(disk), std::vector<fs::path> {});
    // Exactly the room from before, so the partial copies are gone under whatever name they had.
    EXPECT_EQ(FreeBytes(disk), free);
    // Never stopped: the old programs run on.
    for (const pid_t pid : m_Running)
        EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);

    // The log is read from its file, so it has to be written out first.
    ASSERT_TRUE(m_Logger.Flush(10000));
    const auto log = m_Logger.getLogFile().loadFileAsString();
    // The report has to name the second program and give the cause as a full disk, not as a
    // general read or write error.
    EXPECT_TRUE(log.contains("Cannot copy Dovrel;The disk is full (")) << log;
    EXPECT_FALSE(log.contains("Input/output error")) << log;
}

TEST_F(LinuxInstallerFailureTest, AFailureAfterTheStopPutsTheOldProgramsBackAndStartsThemAgain)
{
    struct Case
    {
        const char* name;
        std::function<void(const LinuxInstaller::Places&)> block;
    };
    auto folderAt = [](const juce::File& file) { fs::create_directories(file.getFullPathName().toStdString()); };
    // Both obstacles stand where a file is to be written late in the installation, after the old
    // programs were stopped, so the installer has to undo its work and not merely give up.
    const Case cases[] = {
        { "a folder where a firmware image goes",
          [&](const LinuxInstaller::Places& places) {
              folderAt(places.firmwareFolder.getChildFile("KorvaneKT6_2.05.0002.bcd"));
          } },
        { "a folder where the record goes",
          [&](const LinuxInstaller::Places& places) {
              fs::remove(KC_InstalledTool::GetFile(places.makerFolder).getFullPathName().toStdString());
              // The child keeps the folder from being empty, so it cannot be cleared away by a
              // plain removal to make room for the record.
              folderAt(KC_InstalledTool::GetFile(places.makerFolder).getChildFile("kept"));
          } },
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own home, "home0" and "home1", so that notes and files of the first
        // cannot satisfy the checks of the second.
        const auto home = juce::File((m_Home / ("home" + std::to_string(index++))).string());
        const auto places = LinuxInstaller::Places::ForHome(home, 0);
        InstallOld(places);
        if (HasFatalFailure())
            return;
        // Comes after InstallOld, which needs the record's place free to write the old record.
        c.block(places);

        // Install waits for a count above zero; with the count of the previous case it would stop
        // waiting before this run has reported.
        m_Listener.doneCount = 0;
        LinuxInstaller installer(&m_Listener, JuceFile(Payload()), places);
        Install(installer);
        EXPECT_EQ(m_Listener.result, 0);

        // Stopped, then started again from the old files.
        for (const pid_t pid : m_Running)
        {
            int status = 0;
            // Blocks until the process has ended. These programs run until they are signalled, so
            // a return shows that they were stopped.
            EXPECT_EQ(waitpid(pid, &status, 0), pid);
        }
        // The processes are reaped, so the destructor must not send signals to their numbers. The
        // restarted programs end by themselves and are not children to be tracked here.
        m_Running.clear();
        const fs::path programs = places.programFolder.getFullPathName().toStdString();
        // The first start used "--serve", which notes ".ready" alone, so a ".started" note must
        // come from a later start without arguments. The file comparison that follows shows that
        // the old programs are in place.
        EXPECT_TRUE(WaitFor(
            [&] { return fs::exists(programs / "Tarvik.started") && fs::exists(programs / "Dovrel.started"); }));
        // In the second case the record was replaced by a folder before the installation, so there
        // is no old version to read back and that check is left out.
        ExpectOldInstallation(places, ! KC_InstalledTool::GetFile(places.makerFolder).isDirectory());
    }
}
