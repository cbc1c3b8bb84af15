// The whole tool in a test host joined to two segments, with simulated devices on each: the online-systems page
// shows one section per network, the open system's network first with the open system's card first, and the
// other systems' cards. The screenshot lands in screenshots/tool/online-systems.png.
#include "tests/protocol/DevSimProcess.h"
#include "tests/tool/RealToolFixture.h"

namespace
{
namespace fs = std::filesystem;

class OnlineSystemsNamespaceTest : public tooltest::RealToolTest
{
protected:
    void SetUp() override
    {
        // Host 0 (the tool) is on both segments; hosts 1 and 2 only on the first, hosts 3 and 4 only on the second.
        StartNetwork(5, { "veth0", "veth1" });
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_Net->SetLinkUp(1, 1, false));
        ASSERT_TRUE(m_Net->SetLinkUp(2, 1, false));
        ASSERT_TRUE(m_Net->SetLinkUp(3, 0, false));
        ASSERT_TRUE(m_Net->SetLinkUp(4, 0, false));
    }
};
} // namespace

TEST_F(OnlineSystemsNamespaceTest, TwoNetworksThreeSystemsTheOpenOneFirst)
{
    // The open system "Show" on the first segment; two other systems on the second.
    nettest::DevSimProcess show1(*m_Net, 1, { "--name", "Beltpack 1", "--model", "78", "--system", "Show" });
    nettest::DevSimProcess show2(
        *m_Net, 2, { "--name", "Speaker 2", "--model", "77", "--system", "Show", "--config-hash", "4660" });
    nettest::DevSimProcess tour(*m_Net, 3, { "--name", "Desk 3", "--model", "80", "--system", "Tour" });
    nettest::DevSimProcess rehearsal(*m_Net, 4, { "--name", "Beltpack 4", "--model", "78", "--system", "Rehearsal" });
    for (auto* sim : { &show1, &show2, &tour, &rehearsal })
        ASSERT_TRUE(sim->WaitForLine("READY"));

    std::string window;
    LaunchTool(TARVIK_PROGRAM, SHOW_DOCUMENT, window);
    if (HasFatalFailure())
        return;
    ShowOnlinePage(window);
    if (HasFatalFailure())
        return;

    // The page rebuilds 100 ms after it is shown and after every topology change: wait for both networks.
    std::this_thread::sleep_for(std::chrono::seconds(12));
    m_Display.Screenshot(window, fs::path(SCREENSHOT_DIR) / "tool" / "online-systems.png");
    EXPECT_TRUE(m_Display.ProgramIsRunning());
    EXPECT_EQ(m_Display.StopProgram(std::chrono::seconds(20)), 0);
}
