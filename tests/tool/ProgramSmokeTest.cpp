// Each program starts on a display of its own, shows its window, and ends cleanly when asked to.
#include "tests/support/XvfbSession.h"

#include <gtest/gtest.h>

namespace
{
struct ProgramCase
{
    const char* program;
    const char* windowTitle;
    const char* screenshot;
};

const ProgramCase kPrograms[] = {
    // The tool's title names its document first: a first start opens a new one.
    { TARVIK_PROGRAM, "New System", "tarvik-start.png" },
    { DOVREL_PROGRAM, "Dovrel", "dovrel-start.png" },
    // The setup program names itself "Ludrin" in both of its builds.
    { SETUP_PROGRAM, "Ludrin", "setup-start.png" },
};

class ProgramSmoke : public ::testing::TestWithParam<ProgramCase>
{
};

TEST_P(ProgramSmoke, StartsShowsItsWindowAndEndsWhenAsked)
{
    const auto& c = GetParam();
    testsupport::XvfbSession display;
    ASSERT_TRUE(display.IsRunning()) << "Xvfb did not start";

    const std::string home = ::testing::TempDir() + "smoke-home-" + c.screenshot;
    ASSERT_TRUE(display.Launch(c.program, {}, { "HOME=" + home }));

    // A window the toolkit replaces right after showing it (to set it on top, say) is looked up again.
    bool shot = false;
    for (int attempt = 0; attempt < 3 && ! shot; ++attempt)
    {
        const auto window = display.WaitForWindow(c.windowTitle, std::chrono::seconds(60));
        ASSERT_FALSE(window.empty()) << "no window titled \"" << c.windowTitle << "\"";
        shot = display.Screenshot(window, std::string(SCREENSHOT_DIR) + "/" + c.screenshot);
    }
    EXPECT_TRUE(shot);

    EXPECT_EQ(display.StopProgram(std::chrono::seconds(20)), 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramSmoke, ::testing::ValuesIn(kPrograms));

TEST(ProgramSmokeTarvik, DiagnosticWindowStaysOffTheScreenUntilAskedFor)
{
    testsupport::XvfbSession display;
    ASSERT_TRUE(display.IsRunning()) << "Xvfb did not start";
    const std::string home = ::testing::TempDir() + "smoke-home-diagnostics";
    ASSERT_TRUE(display.Launch(TARVIK_PROGRAM, {}, { "HOME=" + home }));

    // The hidden diagnostic window is made before the main window shows: by then it would be mapped too.
    ASSERT_FALSE(display.WaitForWindow("New System", std::chrono::seconds(60)).empty());
    EXPECT_TRUE(display.WaitForWindow("TARVIK DIAGNOSTIC", std::chrono::milliseconds(300)).empty());

    EXPECT_EQ(display.StopProgram(std::chrono::seconds(20)), 0);
}
} // namespace
