/*
 * Checks the firmware cache on real image files in a temporary folder: which files it accepts, how
 * it orders them, which folder it uses and how it follows changes. The fixture counts the cache's
 * change announcements, and WaitForScans runs the message loop until enough have come and no scan
 * is running. WriteImage makes the files, with version and device type in the header and zeros
 * elsewhere. Watches are counted both by the cache and by the system, so that one left behind is
 * noticed.
 */
#include <atomic>
#include <thread>

#include "scenarios/FirmwareCache.h"
#include "tests/scenarios/ScenariosFixture.h"
#include "tests/support/WorkingModeMarker.h"

namespace
{
using namespace scenariostest;

/** Writes an image file: `size` bytes with the version and device type in the header. */
void WriteImage(const juce::File& file, size_t size, juce::uint32 version, juce::uint32 deviceType,
                juce::int64 modifiedMs = 0)
{
    juce::MemoryBlock bytes(size, true);
    // Writes the value with its lowest byte first, so 0x0205000C becomes 0C 00 05 02. The bound on
    // the size lets a test ask for a file too short to hold the field.
    auto put = [&](size_t offset, juce::uint32 value) {
        for (size_t i = 0; i < 4 && offset + i < size; ++i)
            bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
    };
    put(28, version);
    put(32, deviceType);
    file.getParentDirectory().createDirectory();
    // A failed assertion leaves just this function and not the calling test, which goes on with
    // the failure recorded. Such an assertion also requires the function to return void.
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
    if (modifiedMs != 0)
        file.setLastModificationTime(juce::Time(modifiedMs));
}

/** The number of inotify watches this process holds, as the system counts them. */
int SystemWatchCount()
{
    int count = 0;
    for (const auto& entry : juce::File("/proc/self/fdinfo").findChildFiles(juce::File::findFiles, false))
        for (const auto& line : juce::StringArray::fromLines(entry.loadFileAsString()))
            if (line.startsWith("inotify wd:"))
                ++count;
    return count;
}

juce::StringArray Names(const FirmwareCache::ImageList& images)
{
    juce::StringArray names;
    for (const auto* image : images)
        names.add(image->file.getFileName());
    return names;
}

class FirmwareCacheTest : public ScenariosTest, public juce::ChangeListener
{
protected:
    // Removes the listener while both sides still exist, since the cache is a member and is
    // destroyed after this. The pointer is null when a test made no cache or has already destroyed
    // it.
    void TearDown() override
    {
        if (m_pCache != nullptr)
            m_pCache->removeChangeListener(this);
    }

    // The monitor exists before the cache and, being declared first, outlives it. The cache isn't
    // handed the monitor, so a test can change the mode by replacing m_Monitor and calling
    // Rebuild.
    FirmwareCache& MakeCache(WorkingMode mode)
    {
        m_Monitor = MakeWorkingModeMonitor(Folder().getChildFile("Korvane").getChildFile("Dovrel"), mode);
        m_pCache = std::make_unique<FirmwareCache>(Folder().getChildFile("Korvane"));
        m_pCache->addChangeListener(this);
        return *m_pCache;
    }

    /** Runs the loop until `n` more scans have ended and been announced. */
    bool WaitForScans(int n = 1)
    {
        // The target counts from the announcements seen so far. Call this after starting a scan
        // but before running the loop, or its announcement is already counted and the wait lasts
        // until the 20-second limit and returns false.
        const int target = m_Changes + n;
        return m_Loop.RunUntil([&] { return m_Changes >= target && ! m_pCache->IsRescanRunning(); }, 20000);
    }

    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++m_Changes; }

    std::unique_ptr<WorkingModeMonitor> m_Monitor;
    std::unique_ptr<FirmwareCache> m_pCache;
    int m_Changes = 0;
};

// Puts accepted, damaged, foreign and misplaced files side by side. The list is ordered by device
// type, then by version with the highest first, then by modification time with the latest first.
TEST_F(FirmwareCacheTest, FixtureFolderGivesSortedAndNewestLists)
{
    const auto folder = Folder().getChildFile("Korvane").getChildFile("FirmwareCache");
    const juce::int64 t0 = 1700000000000;
    WriteImage(folder.getChildFile("kl4-old.bcd"), 4000, 0x02050006, 78);
    WriteImage(folder.getChildFile("kl4-new.bcd"), 4000, 0x0205000C, 78);
    WriteImage(folder.getChildFile("kn5pw.bcd"), 500, 0x02050006, 79);
    WriteImage(folder.getChildFile("sub").getChildFile("kn5pw84.bcd"), 500, 0x0205000C, 84);
    // This file and the next agree in type and version, so only the time set here decides that
    // kn5-later.bcd comes first. With 112 bytes it is also the shortest file that is accepted;
    // cut.bcd below is one byte shorter and is left out.
    WriteImage(folder.getChildFile("kn5-exact.bcd"), 112, 0x01000001, 77, t0);
    WriteImage(folder.getChildFile("kn5-later.bcd"), 300, 0x01000001, 77, t0 + 60000);
    WriteImage(folder.getChildFile("cut.bcd"), 111, 0x0205000C, 77);
    // Twenty lines of 13 bytes make 260, so this file is long enough and must be turned away for
    // its contents.
    folder.getChildFile("foreign.bcd").replaceWithText(juce::String::repeatedString("not an image\n", 20));
    // This one has a valid header but another extension, and dev.bcd belongs to another mode's
    // folder. Neither appears in the list, and neither gets a log line.
    WriteImage(folder.getChildFile("kt6.txt"), 500, 0x02050006, 80);
    WriteImage(Folder().getChildFile("Korvane").getChildFile("FirmwareCache_Dev").getChildFile("dev.bcd"), 500,
               0x02050006, 80);

    auto& cache = MakeCache(WM_HardProduction);
    cache.Rebuild();
    ASSERT_TRUE(WaitForScans());

    EXPECT_EQ(cache.GetFolder(), folder);
    const auto images = cache.GetImages();
    EXPECT_EQ(Names(images).joinIntoString(","),
              "kn5-later.bcd,kn5-exact.bcd,kl4-new.bcd,kl4-old.bcd,kn5pw.bcd,kn5pw84.bcd");
    for (const auto* image : images)
    {
        EXPECT_EQ(image->check, 0xFFFFFFFFu);
        EXPECT_EQ(juce::int64(image->data.getSize()), image->file.getSize());
    }
    // The low half of 0x0205000C is printed in decimal with four digits, so 0x000C becomes 0012.
    EXPECT_EQ(images[2]->version.text, "2.05.0012");

    // One entry per model key; 79 and 84 share "KN5PW", the newer image holds it.
    juce::StringArray newest;
    for (const auto* image : cache.GetNewestPerModel())
        newest.add(FirmwareCache::GetModelKey(image->deviceType) + "=" + image->file.getFileName());
    // Sorted by key so that the checks don't depend on the order in which the cache returns the
    // models.
    newest.sort(false);
    ASSERT_EQ(newest.size(), 3);
    EXPECT_TRUE(newest[0] == "KL4=kl4-new.bcd");
    EXPECT_TRUE(newest[1] == "KN5=kn5-exact.bcd" || newest[1] == "KN5=kn5-later.bcd"); // first scanned wins a tie
    EXPECT_EQ(newest[2], "KN5PW=kn5pw84.bcd");

    // The damaged and the foreign file are left out with one line each.
    const auto skipped = LogLines("Image left out");
    EXPECT_EQ(skipped.size(), 2) << skipped.joinIntoString("\n");
    EXPECT_TRUE(skipped.joinIntoString("\n").contains("cut.bcd"));
    EXPECT_TRUE(skipped.joinIntoString("\n").contains("foreign.bcd"));
}

// The first part checks the mapping from mode to folder name, where modes 0 and 1 share a folder
// and values outside 0 to 4 give an empty name. The second part checks that the cache reads just
// the folder of the current mode and moves to another when the mode changes.
TEST_F(FirmwareCacheTest, FolderFollowsTheWorkingMode)
{
    const char* expected[] = {
        "FirmwareCache", "FirmwareCache", "FirmwareCache_Test", "FirmwareCache_Dev", "FirmwareCache_Cod", "", ""
    };
    const int modes[] = { 0, 1, 2, 3, 4, 5, -1 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(FirmwareCache::GetFolderName(modes[i]), expected[i]) << modes[i];

    const auto maker = Folder().getChildFile("Korvane");
    WriteImage(maker.getChildFile("FirmwareCache_Dev").getChildFile("dev.bcd"), 500, 0x02050006, 80);
    WriteImage(maker.getChildFile("FirmwareCache").getChildFile("prod.bcd"), 500, 0x02050006, 78);
    // Creates the folder together with a file inside. It is gone after the scan, so the cache
    // removes it even when it isn't empty.
    maker.getChildFile("FirmwareCache_Pre").getChildFile("old.bcd").create();

    auto& cache = MakeCache(WM_Development);
    cache.Rebuild();
    ASSERT_TRUE(WaitForScans());
    EXPECT_EQ(cache.GetFolder(), maker.getChildFile("FirmwareCache_Dev"));
    EXPECT_EQ(Names(cache.GetImages()).joinIntoString(","), "dev.bcd");
    EXPECT_FALSE(maker.getChildFile("FirmwareCache_Pre").exists());

    // A change of mode empties the lists at once and scans the other folder shortly after.
    m_Monitor = MakeWorkingModeMonitor(maker.getChildFile("Dovrel"), WM_HardProduction);
    cache.Rebuild();
    // Checked before the loop runs again, so these two lines see the state Rebuild leaves behind:
    // the old images are gone and the new scan is still waiting.
    EXPECT_EQ(cache.GetImages().size(), 0);
    EXPECT_TRUE(cache.IsRescanPending());
    ASSERT_TRUE(WaitForScans());
    EXPECT_EQ(Names(cache.GetImages()).joinIntoString(","), "prod.bcd");
}

// Shows that a new file is picked up without a call to Rebuild, and that repeated changes and
// rebuilds don't pile up watches on the folder.
TEST_F(FirmwareCacheTest, ChangeInFolderRescansWithOneWatchPerFolder)
{
    auto& cache = MakeCache(WM_HardProduction);
    cache.Rebuild();
    ASSERT_TRUE(WaitForScans());
    EXPECT_EQ(cache.GetImages().size(), 0);

    const auto folder = cache.GetFolder();
    const auto before = juce::Time::getMillisecondCounter();
    WriteImage(folder.getChildFile("a.bcd"), 500, 0x0205000C, 78);
    // Waits for the image and not for a number of scans, because one write can cause more than one
    // change notice. The start time was taken before the write, so the measured span covers the
    // whole delay.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return cache.GetImages().size() == 1; }, 20000));
    // The rescan waits about 200 ms after the change; only a hang is an error here.
    EXPECT_GE(juce::Time::getMillisecondCounter() - before, 200u);

    // Many changes and resets later, the folder is still watched once, by the cache and by the system.
    for (int i = 0; i < 30; ++i)
    {
        // The files come a few milliseconds apart, well within the delay of the rescan, with calls
        // to Rebuild at 0, 10 and 20 in between. Together with a.bcd they make the 31 images
        // awaited below.
        WriteImage(folder.getChildFile("b" + juce::String(i) + ".bcd"), 200, 0x02050000 + juce::uint32(i), 77);
        if (i % 10 == 0)
            cache.Rebuild();
        m_Loop.RunFor(5);
    }
    // The right number of images isn't enough, as another scan may still be waiting or running;
    // the watches are counted once all is quiet.
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] { return cache.GetImages().size() == 31 && ! cache.IsRescanPending() && ! cache.IsRescanRunning(); },
        30000));
    EXPECT_EQ(cache.GetWatcher().GetNumWatches(), 1);
    EXPECT_EQ(SystemWatchCount(), 1);

    // A second working-mode folder adds one watch; the end releases all.
    m_Monitor = MakeWorkingModeMonitor(Folder().getChildFile("Korvane").getChildFile("Dovrel"), WM_Test);
    // The folder of the earlier mode stays watched, so the count goes from one to two and isn't
    // merely moved.
    cache.Rebuild();
    EXPECT_EQ(cache.GetWatcher().GetNumWatches(), 2);
    EXPECT_EQ(SystemWatchCount(), 2);
    // The listener is removed by hand because TearDown finds a null pointer after the reset and
    // skips it.
    m_pCache->removeChangeListener(this);
    m_pCache.reset();
    EXPECT_EQ(SystemWatchCount(), 0);
}

// A second thread reads the list without pause while 300 images are scanned. It may see none or
// all 300; any count between would mean that the list is filled in place and not exchanged as a
// whole.
TEST_F(FirmwareCacheTest, ReadersNeverSeeAHalfBuiltList)
{
    const auto folder = Folder().getChildFile("Korvane").getChildFile("FirmwareCache");
    constexpr int kImages = 300;
    for (int i = 0; i < kImages; ++i)
        WriteImage(folder.getChildFile("i" + juce::String(i) + ".bcd"), 2000, 0x02050000 + juce::uint32(i), 78);

    auto& cache = MakeCache(WM_HardProduction);
    std::atomic<bool> done { false };
    std::atomic<int> partial { 0 }, full { 0 };
    std::thread reader([&] {
        // One more read after the scan has finished, however little the reader got to run meanwhile.
        for (bool last = false; ! last;)
        {
            // The flag is read before the list, so the last read surely begins after the scan has
            // ended. Read the other way round, the loop could end without having seen the full
            // list.
            last = done;
            const int n = cache.GetImages().size();
            if (n != 0 && n != kImages)
                ++partial;
            if (n == kImages)
                ++full;
        }
    });
    cache.Rebuild();
    // The result is kept and asserted only after the join. An assertion that failed here would
    // leave the test with the thread still running, and destroying a joinable std::thread ends the
    // program.
    const bool scanned = WaitForScans();
    done = true;
    reader.join();
    ASSERT_TRUE(scanned);
    EXPECT_EQ(partial.load(), 0);
    EXPECT_GT(full.load(), 0);
}

// Calls the comparator directly, without a scan. Type 77 comes before 255, and within a type the
// higher version comes first; read as signed, 0xF0000000 would be negative and would wrongly come
// after 0x01000000.
TEST_F(FirmwareCacheTest, ComparatorOrder)
{
    const auto folder = Folder().getChildFile("cmp");
    WriteImage(folder.getChildFile("a.bcd"), 200, 0x02050006, 255);
    WriteImage(folder.getChildFile("b.bcd"), 200, 0xF0000000, 77); // a large version: compared unsigned
    WriteImage(folder.getChildFile("c.bcd"), 200, 0x01000000, 77);
    FirmwareCacheFile a(folder.getChildFile("a.bcd")), b(folder.getChildFile("b.bcd")), c(folder.getChildFile("c.bcd"));
    EXPECT_TRUE(FirmwareCache::FirmwareCacheItemComparator(b, a));
    EXPECT_TRUE(FirmwareCache::FirmwareCacheItemComparator(b, c));
    EXPECT_FALSE(FirmwareCache::FirmwareCacheItemComparator(c, b));
    // An item must not come before itself, as std::sort requires of its comparison.
    EXPECT_FALSE(FirmwareCache::FirmwareCacheItemComparator(b, b));

    // A file that can't be read still gives a usable object, marked invalid and with zero or empty
    // values, so callers check `valid` and need no exception handling.
    FirmwareCacheFile missing(folder.getChildFile("missing.bcd"));
    EXPECT_FALSE(missing.valid);
    EXPECT_EQ(missing.version.value, 0u);
    EXPECT_EQ(missing.deviceType, 0u);
    EXPECT_EQ(missing.data.getSize(), 0u);
}
} // namespace
