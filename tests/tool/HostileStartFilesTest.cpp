// The real programs started with start-up files a user never writes: settings nested far deeper than the XML
// reader survives, a link to an endless device, pipes that block a plain open, and for the tool a pipe as the
// last document. Each program starts, shows its window, logs what it set aside or passed over, and ends when
// asked to.
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Program
{
    const char* path;
    const char* name;        // its folder below the maker's folder, and its settings file's name
    const char* windowTitle; // the start of the main window's title
};
const Program kTool { TARVIK_PROGRAM, "Tarvik", "New System" };
const Program kHub { DOVREL_PROGRAM, "Dovrel", "Dovrel" };

/** The maker's folder of a home of the test's own, where both programs keep their settings. */
fs::path MakerFolder(const fs::path& home)
{
    return home / ".config/Korvane";
}

void WriteDeepSettings(const fs::path& file)
{
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>";
    for (int i = 0; i < 200000; ++i)
        out << "<a>";
    for (int i = 0; i < 200000; ++i)
        out << "</a>";
    out << "</PROPERTIES>\n";
}

struct StartCase
{
    const char* what;
    const Program* program;
    // Puts the hostile file in place in the home folder.
    std::function<void(const fs::path& home)> prepare;
    // Logged by the program about what it set aside or passed over.
    const char* logged;
    // Whether the settings file itself is the hostile file, which goes aside.
    bool setsSettingsAside;
};

fs::path SettingsFile(const fs::path& home, const Program& program)
{
    return MakerFolder(home) / (std::string(program.name) + ".settings");
}

std::vector<StartCase> Cases()
{
    std::vector<StartCase> cases;
    for (const Program* program : { &kTool, &kHub })
    {
        cases.push_back({ "settings nested 200000 deep", program,
                          [program](const fs::path& home) { WriteDeepSettings(SettingsFile(home, *program)); },
                          ";Settings file not read;nested too deep, moved to ", true });
        cases.push_back(
            { "settings linked to /dev/zero", program,
              [program](const fs::path& home) { fs::create_symlink("/dev/zero", SettingsFile(home, *program)); },
              ";Settings file not read;not a regular file, moved to ", true });
        cases.push_back(
            { "settings that are a pipe", program,
              [program](const fs::path& home) { ASSERT_EQ(::mkfifo(SettingsFile(home, *program).c_str(), 0600), 0); },
              ";Settings file not read;not a regular file, moved to ", true });
        cases.push_back({ "a working-mode marker that is a pipe", program,
                          [](const fs::path& home) {
                              const auto marker = MakerFolder(home) / "Dovrel/_m_.m";
                              fs::remove(marker);
                              ASSERT_EQ(::mkfifo(marker.c_str(), 0600), 0);
                          },
                          ";Working mode file not read;", false });
    }
    cases.push_back(
        { "a last document that is a pipe", &kTool,
          [](const fs::path& home) {
              const auto document = home / "Show.rlns";
              ASSERT_EQ(::mkfifo(document.c_str(), 0600), 0);
              std::ofstream(SettingsFile(home, kTool))
                  << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"lastfile\" val=\""
                  << document.string() << "\"/></PROPERTIES>\n";
          },
          ";Start-up file not opened;", false });
    return cases;
}

std::string ReadLog(const fs::path& home, const Program& program)
{
    std::string all;
    const auto folder = MakerFolder(home) / program.name / "Log";
    std::error_code error;
    if (fs::is_directory(folder, error))
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.path().extension() != ".devlog")
            {
                std::ifstream in(entry.path());
                all += std::string(std::istreambuf_iterator<char>(in), {});
            }
    return all;
}

class HostileStartFiles : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(HostileStartFiles, TheProgramStartsShowsItsWindowAndLogsWhatItSetAside)
{
    const auto& c = GetParam();
    const Program& program = *c.program;
    testsupport::TempFolder temp { "start-files" };
    const auto home = temp.Path() / "home";
    const auto runtime = temp.Path() / "run";
    fs::create_directories(MakerFolder(home) / "Dovrel");
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    // Production, as a user runs them; the marker case puts its pipe in place of this.
    std::ofstream(MakerFolder(home) / "Dovrel/_m_.m") << "070";
    c.prepare(home);
    ASSERT_FALSE(HasFatalFailure());

    testsupport::XvfbSession display;
    ASSERT_TRUE(display.IsRunning());
    ASSERT_TRUE(display.Launch(program.path, {},
                               { "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                 "XDG_RUNTIME_DIR=" + runtime.string() }));

    // The bounds only tell a start that never ends from a slow one.
    const auto window = display.WaitForWindow(program.windowTitle, 90s);
    ASSERT_FALSE(window.empty()) << "no window titled \"" << program.windowTitle << "\"\n" << ReadLog(home, program);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (ReadLog(home, program).find(c.logged) == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(200ms);
    EXPECT_NE(ReadLog(home, program).find(c.logged), std::string::npos) << ReadLog(home, program);

    if (c.setsSettingsAside)
    {
        std::error_code error;
        const auto aside = SettingsFile(home, program).string() + ".damaged";
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside, error))) << aside;
        // Whatever was there went aside whole; the device a link named is left alone.
        EXPECT_TRUE(fs::exists("/dev/zero"));
    }
    if (program.path == kTool.path && std::string(c.what) == "settings nested 200000 deep")
    {
        // Past the start-up overlay: the tool as the user finds it.
        const auto up = std::chrono::steady_clock::now() + 60s;
        while (ReadLog(home, program).find(";Up and running") == std::string::npos
               && std::chrono::steady_clock::now() < up)
            std::this_thread::sleep_for(200ms);
        std::this_thread::sleep_for(2s);
        EXPECT_TRUE(display.Screenshot(window, fs::path(SCREENSHOT_DIR) / "tool" / "start-hostile-settings.png"));
    }

    EXPECT_EQ(display.StopProgram(30s), 0) << "the termination request did not end it";
}

std::string CaseName(const ::testing::TestParamInfo<StartCase>& info)
{
    std::string name = std::string(info.param.program->name) + "_";
    for (const char* c = info.param.what; *c != 0; ++c)
        name += std::isalnum((unsigned char) *c) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileStartFiles, ::testing::ValuesIn(Cases()), CaseName);
} // namespace
