// The working-mode marker when something other than a file is in its place: the check runs on the message thread
// of every program, at start and every 2 seconds, so nothing at that path may hold it.
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

#include "foundation/WorkingModeMonitor.h"
#include "tests/foundation/FoundationFixture.h"

namespace
{
class WorkingModeMonitorTest : public foundationtest::FoundationTest
{
protected:
    juce::File MarkerFolder() const { return DataFolder().getChildFile("Korvane").getChildFile("Dovrel"); }
    juce::File Marker() const { return MarkerFolder().getChildFile("_m_.m"); }
};
} // namespace

TEST_F(WorkingModeMonitorTest, AMarkerThatIsNoRegularFileReadsAsEmptyTextWithoutBlocking)
{
    // A pipe would block the message thread in its open, a device would be read for ever; both count as a file
    // that cannot be read, as does one too long to be a marker. A folder counts as no marker at all.
    struct Case
    {
        const char* what;
        std::function<void(const juce::File&)> make;
        WorkingMode mode;
        int mask;
        const char* logged; // the reason logged once, or nullptr
    };
    const Case cases[] = {
        { "a pipe", [](const juce::File& f) { ASSERT_EQ(::mkfifo(f.getFullPathName().toRawUTF8(), 0600), 0); },
          WM_Production, 3, "not a regular file" },
        { "a link to /dev/zero",
          [](const juce::File& f) { ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(f, true)); }, WM_Production,
          3, "not a regular file" },
        { "a long file",
          [](const juce::File& f) {
              ASSERT_TRUE(f.replaceWithText("072" + juce::String::repeatedString(" ", 100000)));
          },
          WM_Production, 3, "too large" },
        { "a folder", [](const juce::File& f) { ASSERT_TRUE(f.createDirectory()); }, WM_HardProduction, 0, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Marker().deleteRecursively();
        MarkerFolder().createDirectory();
        c.make(Marker());
        const int before = LogLines("Working mode file not read").size();

        WorkingModeMonitor monitor(MarkerFolder());
        monitor.timerCallback();
        monitor.timerCallback();
        EXPECT_EQ(monitor.GetWorkingMode(), c.mode);
        EXPECT_EQ(monitor.GetPermittedMask(), c.mask);
        const auto lines = LogLines("Working mode file not read");
        ASSERT_EQ(lines.size(), before + (c.logged != nullptr ? 1 : 0)); // once, not at every check
        if (c.logged != nullptr)
            EXPECT_TRUE(lines[lines.size() - 1].endsWith(juce::String(": ") + c.logged));
    }
}
