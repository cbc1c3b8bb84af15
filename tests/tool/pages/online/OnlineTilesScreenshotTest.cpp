// The whole tool in a test host with simulated devices of every kind on one bridge, in the development working
// mode with the advanced mode on: three beltpacks chained by their MAC addresses (each reports the next one's
// interface address as its downstream neighbour), a speaker station in call, a wireless station in alarm with its
// members, and a beltpack busy flashing firmware. The call and the alarm start once the tiles show. Screenshots
// land in screenshots/tool/online-tiles-*.png, taken a quarter second apart so that both blink phases are among
// them.
#include "tests/protocol/DevSimProcess.h"
#include "tests/tool/RealToolFixture.h"

#include <cstdio>

namespace
{
namespace fs = std::filesystem;

class OnlineTilesScreenshotTest : public tooltest::RealToolTest
{
protected:
    void SetUp() override
    {
        StartNetwork(7);
        if (IsSkipped() || HasFatalFailure())
            return;
        // Development mode, with the advanced mode that shows the developer block.
        std::ofstream(m_Home / ".config/Korvane/Dovrel/_m_.m") << "072";
        std::ofstream(m_Home / ".config/Korvane/Tarvik.settings")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
               "  <VALUE name=\"advancedmode\" val=\"1\"/>\n</PROPERTIES>\n";
    }

    /** The MAC address of a host's interface, upper case. */
    std::string MACAddress(int host) const
    {
        std::string command;
        for (const auto& word : m_Net->ExecPrefix(host))
            command += word + " ";
        command += "cat /sys/class/net/" + m_Net->GetInterfaceName(0) + "/address";
        std::string text;
        if (FILE* pipe = ::popen(command.c_str(), "r"))
        {
            char buffer[64] = {};
            if (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
                text = buffer;
            ::pclose(pipe);
        }
        while (! text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        for (auto& c : text)
            c = (char) std::toupper((unsigned char) c);
        return text;
    }
};
} // namespace

TEST_F(OnlineTilesScreenshotTest, TilesOfEveryKindInCallAlarmAndChain)
{
    const std::string dhcp = "0x8000002=1,0.0.0.0,0.0.0.0,0.0.0.0";
    const std::string hash = "108657250"; // the document's: only the busy beltpack differs
    auto chain = [&](int host) {
        const std::string next = host < 3 ? MACAddress(host + 1) : std::string();
        return "0x8000105={\"DownStreamMACAddr\":\"" + next + "\"}";
    };
    nettest::DevSimProcess bp1(*m_Net, 1,
                               { "--name", "BP-A", "--config-hash", hash, "--model", "78", "--system", "Show", "--gps",
                                 dhcp, "--gps", chain(1) });
    nettest::DevSimProcess bp2(*m_Net, 2,
                               { "--name", "BP-B", "--config-hash", hash, "--model", "78", "--system", "Show", "--gps",
                                 dhcp, "--gps", chain(2) });
    nettest::DevSimProcess bp3(*m_Net, 3,
                               { "--name", "BP-C", "--config-hash", hash, "--model", "78", "--system", "Show", "--gps",
                                 dhcp, "--gps", chain(3) });
    nettest::DevSimProcess speaker(*m_Net, 4,
                                   { "--name", "Speaker", "--config-hash", hash, "--model", "77", "--system", "Show",
                                     "--gps", dhcp, "--commands", "1" });
    nettest::DevSimProcess wireless(*m_Net, 5,
                                    { "--name", "Wireless", "--config-hash", hash, "--model", "79", "--system", "Show",
                                      "--gps", dhcp, "--commands", "1" });
    nettest::DevSimProcess busy(
        *m_Net, 6,
        { "--name", "Busy", "--model", "78", "--system", "Show", "--gps", dhcp, "--status-word", "0x01038000" });
    for (auto* sim : { &bp1, &bp2, &bp3, &speaker, &wireless, &busy })
        ASSERT_TRUE(sim->WaitForLine("READY"));

    std::string window;
    LaunchTool(TARVIK_PROGRAM, SHOW_DOCUMENT, window);
    if (HasFatalFailure())
        return;
    ShowOnlinePage(window);
    if (HasFatalFailure())
        return;

    // The page rebuilds after every topology and presence change; the chain shows once the MAC addresses are
    // known and the next rebuild sorts the beltpacks.
    std::this_thread::sleep_for(std::chrono::seconds(15));
    ASSERT_TRUE(speaker.Send("call 1"));
    ASSERT_TRUE(speaker.WaitForLine("OK call 1"));
    ASSERT_TRUE(wireless.Send("alarm 1"));
    ASSERT_TRUE(wireless.WaitForLine("OK alarm 1"));
    // The flags travel with the devices' next status reports.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (int shot = 0; shot < 4; ++shot)
    {
        m_Display.Screenshot(window,
                             fs::path(SCREENSHOT_DIR) / "tool" / ("online-tiles-" + std::to_string(shot) + ".png"));
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(m_Display.ProgramIsRunning());
    EXPECT_EQ(m_Display.StopProgram(std::chrono::seconds(20)), 0);
}
