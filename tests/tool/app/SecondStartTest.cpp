// A second start of the tool on the same display and user: in working mode 1 it hands its document over to
// the running instance and ends; in working mode 3 it runs as an instance of its own. (The question a hand-over
// asks about unsaved work: QuitTest.cpp.)
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace
{
namespace fs = std::filesystem;

struct ModeCase
{
    const char* name;
    const char* marker; // the hub's marker file, as its mode menu writes it
    bool handsOver;
};

const ModeCase kModes[] = {
    { "production", "070", true },
    { "development", "072", false },
};

class SecondStart : public ::testing::TestWithParam<ModeCase>
{
protected:
    SecondStart()
    {
        m_Home = m_Temp / "home";
        m_Runtime = m_Temp / "run";
        m_Documents = m_Temp / "docs";
        fs::create_directories(m_Home / ".config/Korvane/Dovrel");
        fs::create_directories(m_Runtime);
        chmod(m_Runtime.c_str(), 0700);
        fs::create_directories(m_Documents);
        std::ofstream(m_Home / ".config/Korvane/Dovrel/_m_.m") << GetParam().marker;
        fs::copy_file(SHOW_DOCUMENT, m_Documents / "Show.rlns");
        fs::copy_file(SHOW_DOCUMENT, m_Documents / "Stage.rlns");
    }

    std::vector<std::string> Environment() const
    {
        return { "HOME=" + m_Home.string(), "XDG_CONFIG_HOME=" + (m_Home / ".config").string(),
                 "XDG_RUNTIME_DIR=" + m_Runtime.string() };
    }

    std::string EnvironmentText() const
    {
        std::string text;
        for (const auto& e : Environment())
            text += " '" + e + "'";
        return text;
    }

    testsupport::TempFolder m_Temp { "second-start" };
    fs::path m_Home, m_Runtime, m_Documents;
};

TEST_P(SecondStart, HandsItsDocumentToTheRunningInstanceOrRunsOnItsOwn)
{
    const auto& c = GetParam();
    testsupport::XvfbSession display;
    ASSERT_TRUE(display.IsRunning());
    // The running instance works on a saved document: a second start would otherwise ask first whether the
    // unsaved one may go (a new document counts as changed).
    ASSERT_TRUE(display.Launch(TARVIK_PROGRAM, { (m_Documents / "Stage.rlns").string() }, Environment()));

    // The running instance listens once its window is up.
    const auto socket = m_Runtime / "tarvik-second-start.socket";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (! fs::exists(socket) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(socket));

    // A device log the running instance writes: a second start must leave it alone.
    const auto deviceLog = m_Home / ".config/Korvane/Tarvik/Log/Beltpack 1.devlog";
    fs::create_directories(deviceLog.parent_path());
    std::ofstream(deviceLog) << "running";
    ASSERT_TRUE(fs::exists(deviceLog));

    // A relative name: the running instance must read it in the second start's folder, not in its own.
    const std::string second = "env -C '" + m_Documents.string() + "'" + EnvironmentText() + " timeout 10 "
                               + TARVIK_PROGRAM + " Show.rlns; echo rc=$?";
    const auto started = std::chrono::steady_clock::now();
    const std::string output = display.RunWithDisplay(second);
    const auto took = std::chrono::steady_clock::now() - started;

    if (c.handsOver)
    {
        EXPECT_NE(output.find("rc=0"), std::string::npos) << output;
        EXPECT_LT(took, std::chrono::seconds(9)) << "the second start must end by itself";
        EXPECT_TRUE(fs::exists(deviceLog)) << "the handing-over start deleted the running instance's device log";
        const auto window = display.WaitForWindow("Show - TARVIK", std::chrono::seconds(30));
        EXPECT_FALSE(window.empty()) << "the running instance did not open the handed-over document";
        display.Screenshot(window, fs::path(SCREENSHOT_DIR) / "tool" / "second-start.png");
    }
    else
        EXPECT_NE(output.find("rc=124"), std::string::npos)
            << "the second start should have run on its own: " << output;

    EXPECT_EQ(display.StopProgram(std::chrono::seconds(20)), 0);
    EXPECT_FALSE(fs::exists(socket)) << "the socket goes with the instance";
}

INSTANTIATE_TEST_SUITE_P(WorkingModes, SecondStart, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
