// The folder watcher's contract, the same cases against each system's half (inotify here, change notifications
// on Windows): what a caller of platform/FolderWatcher.h may rely on.
#include "platform/FolderWatcher.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using testsupport::TempFolder;

// Bounds that only tell "never" from "late"; no case depends on how fast a change is seen.
constexpr auto kForever = std::chrono::seconds(20);
// How long a case waits for a report that must not come: a slow machine can only make such a case pass wrongly.
constexpr auto kQuiet = std::chrono::milliseconds(600);

/** Collects the watcher's reports, as they come on its thread. */
class Reports
{
public:
    platform::FolderWatcher::Callback Callback()
    {
        return [this](const std::vector<std::string>& folders) {
            const std::lock_guard<std::mutex> lock(m_Mutex);
            EXPECT_FALSE(m_Closed) << "a report after the watcher was destroyed";
            for (const auto& folder : folders)
                m_Folders.push_back(folder);
            ++m_Batches;
            m_Changed.notify_all();
        };
    }

    /** Waits for a report naming folder; how many reports named it by then. */
    int WaitFor(const std::string& folder, std::chrono::milliseconds within = kForever)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait_for(lock, within, [&] { return _Count(folder) > 0; });
        return _Count(folder);
    }

    int Count(const std::string& folder)
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        return _Count(folder);
    }

    void Close()
    {
        const std::lock_guard<std::mutex> lock(m_Mutex);
        m_Closed = true;
    }

private:
    int _Count(const std::string& folder) const { return int(std::count(m_Folders.begin(), m_Folders.end(), folder)); }

    std::mutex m_Mutex; // guards the rest
    std::condition_variable m_Changed;
    std::vector<std::string> m_Folders;
    int m_Batches = 0;
    bool m_Closed = false;
};

void WriteFile(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string Text(const fs::path& path)
{
    return path.string();
}

struct Case
{
    const char* name;
    void (*prepare)(const fs::path& folder); // before the watch starts
    void (*change)(const fs::path& folder);  // while watched
    int reports;                             // of the watched folder
};

const Case kCases[] = {
    { "one file written", [](const fs::path&) {}, [](const fs::path& f) { WriteFile(f / "image.bin", "12345"); }, 1 },
    { "a burst: create, write, grow, rename, remove", [](const fs::path&) {},
      [](const fs::path& f) {
          for (int i = 0; i < 5; ++i)
              WriteFile(f / ("part" + std::to_string(i)), std::string(4096, 'x'));
          std::ofstream(f / "part0", std::ios::app) << "more";
          fs::rename(f / "part1", f / "image.bin");
          fs::remove(f / "part2");
      },
      1 },
    { "a file changed inside a subfolder",
      [](const fs::path& f) {
          fs::create_directory(f / "sub");
          WriteFile(f / "sub" / "inner.bin", "old");
      },
      [](const fs::path& f) { WriteFile(f / "sub" / "inner.bin", "new content"); }, 0 },
    { "a subfolder made", [](const fs::path&) {}, [](const fs::path& f) { fs::create_directory(f / "new"); }, 1 },
};
} // namespace

TEST(FolderWatcherContract, EachChangeOfTheFolderIsReportedOnceAndNothingElse)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        TempFolder folder("tarvik-watch");
        const fs::path watched = folder / "firmware";
        fs::create_directory(watched);
        c.prepare(watched);

        Reports reports;
        platform::FolderWatcher watcher(reports.Callback());
        ASSERT_TRUE(watcher.Watch(Text(watched)));
        EXPECT_EQ(watcher.GetNumWatches(), 1u);

        c.change(watched);
        if (c.reports > 0)
        {
            EXPECT_EQ(reports.WaitFor(Text(watched)), 1);
        }
        // Whatever came, came together: nothing more arrives once the folder is calm.
        std::this_thread::sleep_for(kQuiet);
        EXPECT_EQ(reports.Count(Text(watched)), c.reports);
        reports.Close();
    }
}

TEST(FolderWatcherContract, OneWatchPerFolderAndEachFolderReportedByItsOwnName)
{
    TempFolder folder("tarvik-watch");
    const fs::path first = folder / "first";
    const fs::path second = folder / "second";
    fs::create_directory(first);
    fs::create_directory(second);

    Reports reports;
    platform::FolderWatcher watcher(reports.Callback());
    ASSERT_TRUE(watcher.Watch(Text(first)));
    ASSERT_TRUE(watcher.Watch(Text(first)));
    ASSERT_TRUE(watcher.Watch(Text(second)));
    EXPECT_EQ(watcher.GetNumWatches(), 2u);

    WriteFile(second / "a.bin", "a");
    EXPECT_EQ(reports.WaitFor(Text(second)), 1);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(reports.Count(Text(first)), 0);
    reports.Close();
}

TEST(FolderWatcherContract, AMissingFolderIsRefusedAndTheWatcherStillEndsAtOnce)
{
    TempFolder folder("tarvik-watch");
    Reports reports;
    auto watcher = std::make_unique<platform::FolderWatcher>(reports.Callback());
    EXPECT_FALSE(watcher->Watch(Text(folder / "missing")));
    EXPECT_FALSE(watcher->Watch(""));
    EXPECT_EQ(watcher->GetNumWatches(), 0u);

    // Nothing waits on a refused folder: the destructor returns, and no report ever comes.
    const auto start = std::chrono::steady_clock::now();
    watcher.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kForever);
    fs::create_directory(folder / "missing");
    WriteFile(folder / "missing" / "late.bin", "x");
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(reports.Count(Text(folder / "missing")), 0);
}

TEST(FolderWatcherContract, DestroyingWithAChangePendingReportsNothingAfterwards)
{
    TempFolder folder("tarvik-watch");
    const fs::path watched = folder / "firmware";
    fs::create_directory(watched);
    Reports reports;
    {
        platform::FolderWatcher watcher(reports.Callback());
        ASSERT_TRUE(watcher.Watch(Text(watched)));
        WriteFile(watched / "image.bin", std::string(100000, 'x'));
    }
    // A report that started before the destructor finished is allowed; none may come after it.
    reports.Close();
    WriteFile(watched / "later.bin", "x");
    std::this_thread::sleep_for(kQuiet);
}

TEST(FolderWatcherContract, AFolderWithAPathOfThreeHundredCharactersIsWatchedItself)
{
    TempFolder folder("tarvik-watch");
    // Nested so that no single name passes the usual limit of 255; the whole path passes 300.
    fs::path deep = folder.Path();
    while (deep.string().size() < 300)
        deep /= std::string(60, 'd');
    ASSERT_GT(deep.string().size(), 300u);
    std::error_code error;
    fs::create_directories(deep, error);
    ASSERT_FALSE(error) << error.message();
    // The folder that a cut path would name instead, watched by nobody.
    const fs::path cut = fs::path(deep.string().substr(0, 259)).parent_path();

    Reports reports;
    platform::FolderWatcher watcher(reports.Callback());
    ASSERT_TRUE(watcher.Watch(Text(deep)));
    WriteFile(deep / "image.bin", "x");
    EXPECT_EQ(reports.WaitFor(Text(deep)), 1);
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(reports.Count(Text(cut)), 0);
    reports.Close();

    // Deep folders are removed from the inside out, which the long form allows everywhere.
    fs::remove_all(deep, error);
}
