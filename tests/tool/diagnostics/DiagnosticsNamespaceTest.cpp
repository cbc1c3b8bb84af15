// The diagnostics window over a network model in a test host, with simulated devices in two others: network
// events as devices appear and vanish, and a screenshot of every tab to look at.
#include "network/CNMWrapperMessages.h"
#include "protocol/CNMWorkingThread.h"
#include "scenarios/NetworkModelScenarioMessages.h"
#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tool/diagnostics/Diag_EventLog.h"
#include "tool/diagnostics/Diag_NetworkSpy_InterfaceList.h"
#include "tool/diagnostics/Diag_NetworkSpy_MsgLog.h"
#include "tool/diagnostics/DiagnosticWindow.h"
#include "tool/pages/look/MyLookAndFeel.h"

namespace
{
// Before main, so the first window finds the window-manager atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();

using testsupport::TestNetwork;

class DiagnosticsNamespaceTest : public networktest::NetworkModelTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        SetWorkingMode(WM_Development);
        juce::LookAndFeel::setDefaultLookAndFeel(&m_LookAndFeel);
        // The connection to the X server is made here, outside the test host, whose network it could not reach.
        juce::Desktop::getInstance().getDisplays();
        m_Net = std::make_unique<TestNetwork>(3);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        m_Enter = std::make_unique<TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());
    }

    void TearDown() override
    {
        m_Window.reset();
        m_Model.reset();
        m_Enter.reset();
        m_Net.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    Diag_EventLog& Events()
    {
        auto* tab = dynamic_cast<DiagnosticComponent::Tab3*>(m_Window->GetComponent().GetPanel(2));
        return tab->GetEventLog();
    }

    /** The type and name of the top row, as "NewRemoteApp Beltpack 1". */
    juce::String Top()
    {
        const auto event = m_Model->GetEventLog().Get(0);
        return NetworkModelEventLog::GetTypeText(event.m_Type) + " " + event.m_Source;
    }

    MyLookAndFeel m_LookAndFeel;
    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
    std::unique_ptr<DiagnosticWindow> m_Window;
};

TEST_F(DiagnosticsNamespaceTest, EventsOfDevicesThatComeAndGoAndEveryTabPhotographed)
{
    auto first = std::make_unique<nettest::DevSimProcess>(
        *m_Net, 1, std::vector<std::string> { "--name", "Beltpack 1", "--model", "78", "--system", "Show" });
    ASSERT_TRUE(first->WaitForLine("READY"));

    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    m_Window = std::make_unique<DiagnosticWindow>();
    m_Window->Show(0);
    EXPECT_EQ(Events().getNumRows(), 0) << "a quiet network shows an empty table";

    m_Model->_Connect(false);
    ASSERT_TRUE(m_Model->GetEngine().IsConnected());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Events().getNumRows() > 0; }, 20000));
    EXPECT_EQ(Top(), "NewRemoteApp Beltpack 1");

    nettest::DevSimProcess second(*m_Net, 2, { "--name", "Station 2", "--model", "79", "--system", "Show" });
    ASSERT_TRUE(second.WaitForLine("READY"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Top() == "NewRemoteApp Station 2"; }, 20000));

    // The first device falls silent: its presence changes reach the top.
    first.reset();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Top().startsWith("RemoteAppPresenceStatusChange Beltpack 1"); }, 20000))
        << Top();

    // Something for the partyline and scenario tabs to show (the devices send no partyline state here).
    MessageQueue::QueueMessage(new CNMRLNCallStatusChange(0x5));
    MessageQueue::QueueMessage(new CNMRLNUsedPartylineChange(2, 3));
    MessageQueue::QueueMessage(new NetworkModelMessages_OnScenarioStart("NMDSTSID_SyncConfigFiles"));
    m_Loop.RunFor(300);
    MessageQueue::QueueMessage(new NetworkModelMessages_OnScenarioEnd("NMDSTSID_SyncConfigFiles", false));
    m_Loop.RunFor(300);

    // The "Network" tab shows live traffic: the engine's port with its figures and the model's queries.
    auto* network = dynamic_cast<DiagnosticComponent::Tab2*>(m_Window->GetComponent().GetPanel(1));
    ASSERT_NE(network, nullptr);
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            const auto& rows = network->GetInterfaceList().GetRows();
            return network->GetMessageLog().getNumRows() > 20 && ! rows.isEmpty() && rows[0]->m_IncomingPerSecond > 0;
        },
        20000));

    auto& tabs = m_Window->GetComponent();
    const auto folder = testsupport::ScreenshotFolder("tool/diagnostics");
    for (int i = 0; i < tabs.getNumTabs(); ++i)
    {
        tabs.setCurrentTabIndex(i);
        m_Loop.RunFor(300);
        const auto image = tabs.createComponentSnapshot(tabs.getLocalBounds());
        const auto file =
            folder.getChildFile(juce::String(i).paddedLeft('0', 2) + "-"
                                + tabs.getTabNames()[i].toLowerCase().replaceCharacter(' ', '-') + ".png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out)) << file.getFullPathName();
    }

    // Closed, the next network event empties the log; shown again, the table starts empty.
    m_Window->closeButtonPressed();
    const int news = m_Recorder->Count(0x3001);
    nettest::DevSimProcess third(*m_Net, 1, { "--name", "Beltpack 3", "--model", "78", "--system", "Show" });
    ASSERT_TRUE(third.WaitForLine("READY"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Recorder->Count(0x3001) > news; }, 20000));
    EXPECT_EQ(m_Model->GetEventLog().GetNumEvents(), 0);
    m_Window->Show(0);
    EXPECT_EQ(Events().getNumRows(), 0);

    m_Model->_Disconnect(false);
}
} // namespace
