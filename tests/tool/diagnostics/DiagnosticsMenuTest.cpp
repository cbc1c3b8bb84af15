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

/** A menu owner without a document: enough for the menu's entries. */
struct MenuOwner : MainMenu::Owner
{
    MultiTarvikManager* GetMultiTarvikManager() override { return nullptr; }
};

bool Offers(MainMenu& menu)
{
    for (const auto& e : menu.BuildEntries())
        if (e.id == MainMenu::ID_ShowDiagnostics)
            return true;
    return false;
}

TEST_F(DiagnosticsMenuTest, TheMenusCommandShowsTheWindowBuiltHidden)
{
    // Short, so that the start-up timer never connects the engine to the host's network.
    auto main = std::make_unique<MainComponent>();
    auto* window = main->GetDiagnosticWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible()) << "built hidden";

    MainMenuMessage_ShowDiagnostics show;
    main->OnMessage(&show);
    EXPECT_TRUE(window->isVisible());
    auto& tabs = window->GetComponent();
    EXPECT_EQ(tabs.getCurrentTabIndex(), 0);
    EXPECT_EQ(tabs.getTabNames().joinIntoString(","),
              "Devices,Network,Netw Events,Dev diags,Shared Timer,RLN,Threads,Scenario,MsgQueue,RemDevMsgQueue,"
              "Device Actions,Device Shell,File Transfer");
    window->closeButtonPressed();
    main.reset();
}

TEST_F(DiagnosticsMenuTest, TheEntryIsOfferedInModeThreeNotInModeOne)
{
    MenuOwner owner;
    MainMenu menu(&owner, "2.05.0030");
    EXPECT_TRUE(Offers(menu));
    SetWorkingMode(WM_Production);
    EXPECT_FALSE(Offers(menu));

    // Chosen, the entry posts the command.
    SetWorkingMode(WM_Development);
    shelltest::Recorder recorder({ MainMenuMessage_ShowDiagnostics::TypeId });
    menu.OnItemChosen(MainMenu::ID_ShowDiagnostics);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return recorder.seen.size() == 1; }));
}
} // namespace
