// Quit from the hub's menu ends the message loop while a pass is running, and the tray then goes at once.
// Its own program: after the loop has stopped, no other test could run one.
#include "tests/hub/tray/HubTrayFixture.h"

#include "tests/support/X11TestDisplay.h"

const auto* const s_Display = testsupport::X11TestDisplay();

using hubtest::HubTrayTest;

TEST_F(HubTrayTest, QuitFromTheMenuEndsTheLoopWithAPassRunning)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    auto& sync = m_Tray->GetServerSync();
    // The window's construction started a pass (the working mode applied starts it again); the silent server
    // keeps it waiting.
    EXPECT_GE(sync.GetPassCount(), 1);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return sync.m_iStage.load() != 0; }));

    auto& main = m_Tray->GetHubWindow().GetMainComponent();
    int closed = 0;
    main.m_OnMenuClosed = [&] { ++closed; };
    juce::MessageManager::callAsync([&] { main.OnMenuResult(MainMenu::ID_Quit); });
    // Returns only once the menu's Quit has stopped the loop (the test's time limit catches a hub that won't).
    juce::MessageManager::getInstance()->runDispatchLoop();
    EXPECT_TRUE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(LogLines("Quit").size(), 1);

    m_Tray->GetCache().removeChangeListener(&m_Scans);
    m_Tray.reset(); // stops the running pass
}
