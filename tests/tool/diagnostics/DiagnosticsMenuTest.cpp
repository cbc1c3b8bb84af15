// The diagnostics window through the main component: built hidden, shown by the menu's command in working
// mode 3, on its first tab; the menu of working mode 1 has no entry for it.
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/main/MainComponent.h"
#include "tool/shell/MainMenuMessage_ShowDiagnostics.h"

namespace
{
// Before main, so the first window finds the window-manager atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();

class DiagnosticsMenuTest : public shelltest::ShellTest
{
protected:
    DiagnosticsMenuTest() : ShellTest(WM_Development) {}
};

bool Offers(MainMenu& menu)
{
    for (const auto& e : menu.BuildEntries())
        if (e.id == MainMenu::ID_ShowDiagnostics)
            return true;
    return false;
}

TEST_F(DiagnosticsMenuTest, TheMenuShowsTheWindowInModeThreeOnly)
{
    auto main = std::make_unique<MainComponent>();
    auto* window = main->GetDiagnosticWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible()) << "built hidden";
    EXPECT_TRUE(Offers(*main->GetMainMenu()));

    main->GetMainMenu()->OnItemChosen(MainMenu::ID_ShowDiagnostics);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return window->isVisible(); }));
    auto& tabs = window->GetComponent();
    EXPECT_EQ(tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ(tabs.getTabNames().joinIntoString(","),
              "Devices,Network,Netw Events,Dev diags,Shared Timer,RLN,Threads,Scenario,MsgQueue,RemDevMsgQueue,"
              "Device Actions,Device Shell,File Transfer");

    window->closeButtonPressed();
    main.reset();

    SetWorkingMode(WM_Production);
    auto production = std::make_unique<MainComponent>();
    EXPECT_FALSE(Offers(*production->GetMainMenu()));
}
} // namespace
