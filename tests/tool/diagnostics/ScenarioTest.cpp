// The scenario log: a row at each start, task run and end of a scenario run by a runner with scripted tasks;
// an end without a start, a progress report without a task, the time format, and the cap of 1000 rows.
#include "network/NetworkModelMessageTypes.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "scenarios/NetworkModelScenarioMessages.h"
#include "tests/scenarios/FakeDeviceAccess.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/diagnostics/Diag_Scenario.h"

#include <atomic>

namespace
{
/** A task that waits while the test holds it. */
class HeldTask : public NMDST_BaseTask
{
public:
    HeldTask(int id, NetworkModelDeviceScenarios* scenarios, const bool& hold)
        : NMDST_BaseTask(id, scenarios), m_Hold(hold)
    {
    }
    int Run(bool) override { return m_Hold ? RC_Retry5000ms : RC_Done; }
    juce::String GetName() override { return "Held" + juce::String(m_Id); }
    juce::String GetStatusDescription() override { return m_Hold ? "holding" : ""; }

private:
    const bool& m_Hold;
};

class HeldRunner : public NetworkModelDeviceScenarios
{
public:
    explicit HeldRunner(const bool& hold)
        : NetworkModelDeviceScenarios(std::make_unique<scenariostest::FakeDeviceAccess>())
    {
        for (int id = NMDSTTID_SendConfigFileV2; id <= NMDSTTID_ShowOnlineSystems; ++id)
            AddTask(new HeldTask(id, this, hold));
    }
};

/** Counts the messages the panel handled, so that the test waits for them. */
struct CountingScenario : Diag_Scenario
{
    void OnMessage(MessageBaseClass* message) override
    {
        Diag_Scenario::OnMessage(message);
        ++handled;
    }
    int handled = 0;
};

class ScenarioTest : public shelltest::ShellTest
{
protected:
    void Post(MessageBaseClass* message)
    {
        const int before = m_Panel.handled;
        MessageQueue::QueueMessage(message);
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Panel.handled > before; }));
    }

    juce::String Row(int row)
    {
        return m_Panel.GetCellText(row, Diag_Scenario::CID_Name) + "|"
               + m_Panel.GetCellText(row, Diag_Scenario::CID_Status) + "|"
               + juce::String::toHexString(m_Panel.GetRows()[row].type);
    }

    CountingScenario m_Panel;
};

TEST_F(ScenarioTest, StartProgressAndEndOfARunningScenario)
{
    bool hold = true;
    HeldRunner runner(hold);
    m_Panel.setSize(600, 300);
    m_Panel.StartMonitoring();

    runner.StartScenario(NetworkModelDeviceScenarios::NMDSTSID_Reset);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Panel.getNumRows() >= 2; }));
    EXPECT_EQ(Row(0), "NMDSTSID_Reset|Scenario start|400e");
    EXPECT_TRUE(Row(1).endsWith("|holding|4010")) << Row(1);
    EXPECT_TRUE(Row(1).startsWith("Held")) << Row(1);
    EXPECT_EQ(m_Panel.GetTable().getSelectedRow(), 1) << "the table follows the newest row";

    hold = false;
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            return ! runner.IsBusy() && m_Panel.getNumRows() > 0
                   && m_Panel.GetRows().getLast().type == NetworkModelMessageTypes::OnScenarioEnd;
        },
        20000));
    EXPECT_EQ(Row(m_Panel.getNumRows() - 1), "NMDSTSID_Reset|Scenario end|400f");

    // No task runs now: a progress report adds nothing.
    const int rows = m_Panel.getNumRows();
    Post(new NetworkModelMessages_OnScenarioProgress("NMDSTSID_Reset"));
    EXPECT_EQ(m_Panel.getNumRows(), rows);
}

TEST_F(ScenarioTest, RowsWithoutARunner)
{
    // Nothing while the window is closed.
    Post(new NetworkModelMessages_OnScenarioStart("lost"));
    EXPECT_EQ(m_Panel.getNumRows(), 0);

    m_Panel.StartMonitoring();
    Post(new NetworkModelMessages_OnScenarioEnd("ignored", true));
    EXPECT_EQ(Row(0), "|Scenario end|400f") << "an end without a start has no name";
    Post(new NetworkModelMessages_OnScenarioProgress("no runner"));
    EXPECT_EQ(m_Panel.getNumRows(), 1);

    const auto time = juce::Time(2026, 2, 1, 12, 3, 4, 7, true).toMilliseconds();
    EXPECT_EQ(Diag_Scenario::FormatTime(time), "12:03:04:7");
    EXPECT_EQ(Diag_Scenario::FormatTime(time + 120), "12:03:04:127");
}

TEST_F(ScenarioTest, TheLogKeepsTheNewestThousandRowsAndAnOlderSelectionStays)
{
    m_Panel.setSize(600, 300);
    m_Panel.StartMonitoring();
    for (int i = 0; i < 1001; ++i)
    {
        NetworkModelMessages_OnScenarioStart start("s" + juce::String(i));
        m_Panel.OnMessage(&start);
    }
    ASSERT_EQ(m_Panel.getNumRows(), 1000);
    EXPECT_EQ(m_Panel.GetRows().getFirst().name, "s1");
    EXPECT_EQ(m_Panel.GetRows().getLast().name, "s1000");
    EXPECT_EQ(m_Panel.GetTable().getSelectedRow(), 999);

    // An older row stays selected on its item while new rows push the oldest out.
    m_Panel.GetTable().selectRow(500);
    NetworkModelMessages_OnScenarioStart more("s1001");
    m_Panel.OnMessage(&more);
    EXPECT_EQ(m_Panel.GetTable().getSelectedRow(), 499);
    EXPECT_EQ(m_Panel.GetRows()[499].name, "s501");

    // Selecting the last row follows again.
    m_Panel.GetTable().selectRow(999);
    NetworkModelMessages_OnScenarioEnd end("s1001", false);
    m_Panel.OnMessage(&end);
    EXPECT_EQ(m_Panel.GetTable().getSelectedRow(), 999);
    EXPECT_EQ(m_Panel.GetRows().getLast().name, "s1001");
}
} // namespace
