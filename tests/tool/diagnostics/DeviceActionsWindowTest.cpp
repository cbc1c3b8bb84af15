// "Device Actions", "Device Shell" and "File Transfer" in the diagnostics window over a network model in a test
// host with simulated devices: requests that change a device are confirmed first (and cancelled ones never
// sent), the shell log with its prompt, and a firmware image pulled chunk by chunk; screenshots to look at.
#include "network/FirmwareCacheFile.h"
#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tool/diagnostics/Diag_DeviceAction.h"
#include "tool/diagnostics/Diag_DeviceShell.h"
#include "tool/diagnostics/Diag_FileTransfer.h"
#include "tool/diagnostics/DiagnosticWindow.h"
#include "tool/pages/look/MyLookAndFeel.h"

namespace
{
// Before main, so the first window finds the window-manager atoms it needs.
const auto* const s_Display = testsupport::X11TestDisplay();

using testsupport::TestNetwork;

// Positions in the window's tab component, used both to switch tabs and to fetch the panels. Each
// must name the tab that holds the panel type asked for in PanelAt, so a reordering of the tabs
// has to be followed here.
constexpr int kActionsTab = 10, kShellTab = 11, kTransferTab = 12;

// Gives each host a fixed id of 16 consecutive bytes, so a test can address a device without
// asking the model: host 3 gets 0xD0 to 0xDF. The first bytes lie 0x10 apart, so the ids of
// different hosts share no byte.
CNM::InstanceID IdOf(int host)
{
    CNM::InstanceID id;
    for (int i = 0; i < 16; ++i)
        id.m_Bytes[i] = static_cast<uint8_t>(0xA0 + 0x10 * host + i);
    return id;
}

int CountLines(nettest::DevSimProcess& sim, const std::string& prefix, const std::string& suffix = {})
{
    int n = 0;
    // The size check keeps prefix and suffix from overlapping in a short line, and keeps the
    // subtraction below it from wrapping around. An empty suffix matches every line that has the
    // prefix.
    for (const auto& line : sim.Lines())
        n += line.rfind(prefix, 0) == 0 && line.size() >= prefix.size() + suffix.size()
                     && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0
                 ? 1
                 : 0;
    return n;
}

int ChooserIdOf(juce::ComboBox& box, const juce::String& text)
{
    // The first entry with this text wins. The 0 returned for a missing text is the combo box's
    // own value for "nothing selected", so passing it on clears the choice.
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText(i) == text)
            return box.getItemId(i);
    return 0;
}

class DeviceActionsWindowTest : public networktest::NetworkModelTest
{
protected:
    void SetUp() override
    {
        // A skip or a failed assertion leaves SetUp at once and the test body does not run, but
        // TearDown still does, so it has to cope with members that are still null.
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        SetWorkingMode(WM_Development);
        juce::LookAndFeel::setDefaultLookAndFeel(&m_LookAndFeel);
        juce::Desktop::getInstance().getDisplays();
        m_Net = std::make_unique<TestNetwork>(4);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        // From here on this thread works in host 0, so the model made in Open gets its sockets
        // there; the simulated devices take hosts 1 to 3 of the four.
        m_Enter = std::make_unique<TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());
    }

    void TearDown() override
    {
        // The window goes before the model its panels show, and the loop then runs so that
        // messages already posted are handled while the network still exists. The host is left
        // before the network is destroyed.
        m_Window.reset();
        m_Model.reset();
        m_Loop.RunFor(300);
        m_Sims.clear();
        m_Enter.reset();
        m_Net.reset();
        // The default is a plain pointer to the fixture's member, which dies with the fixture, so
        // it must be taken back here.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    nettest::DevSimProcess& Start(int host, const std::string& name, const std::string& model)
    {
        // The instance id is set from outside so that IdOf(host) later reaches this very device
        // with a firmware request.
        m_Sims.push_back(std::make_unique<nettest::DevSimProcess>(
            *m_Net, host,
            std::vector<std::string> { "--name", name, "--model", model, "--system", "Show", "--log-messages", "1",
                                       "--instance-id", IdOf(host).ToString().std() }));
        // ASSERT_TRUE needs a void function, so a device that does not start is recorded as a
        // failure and the test carries on.
        EXPECT_TRUE(m_Sims.back()->WaitForLine("READY"));
        return *m_Sims.back();
    }

    void Open(const juce::StringArray& names)
    {
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
        m_Window = std::make_unique<DiagnosticWindow>();
        m_Model->_Connect(false);
        ASSERT_TRUE(m_Model->GetEngine().IsConnected());
        // The count must equal the number of names, so the names have to be unique on the network:
        // two ready devices with one name would push it past the target and the wait would run
        // out.
        ASSERT_TRUE(m_Loop.RunUntil(
            [&] {
                int ready = 0;
                for (auto* d : NetworkModel::GetAllDevices())
                    ready += names.contains(d->GetInstanceName()) && d->IsReadyToCommunicate() ? 1 : 0;
                return ready == names.size();
            },
            30000));
        m_Window->Show(0);
    }

    template <class Panel>
    Panel& PanelAt(int tab)
    {
        return *dynamic_cast<Panel*>(m_Window->GetComponent().GetPanel(tab));
    }

    void Screenshot(juce::Component& target, const juce::String& name)
    {
        m_Loop.RunFor(300);
        const auto image = target.createComponentSnapshot(target.getLocalBounds());
        const auto file = testsupport::ScreenshotFolder("tool/diagnostics").getChildFile(name + ".png");
        // A FileOutputStream appends to an existing file, so a picture from an earlier run has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out)) << file.getFullPathName();
    }

    void ShowTab(int tab)
    {
        m_Window->GetComponent().setCurrentTabIndex(tab);
        m_Loop.RunFor(200);
    }

    /** The confirmation box on screen, or null. */
    juce::AlertWindow* Box() { return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent()); }

    // Writes a zero-filled image with two little-endian 32-bit values: 0x02050030 at byte 28 (30
    // 00 05 02) and the type at byte 32 (77 gives 4D 00 00 00). The size must therefore be at
    // least 36.
    FirmwareCacheFile::Ptr Image(const char* name, juce::uint32 type, size_t size) const
    {
        juce::MemoryBlock bytes(size, true);
        auto* data = static_cast<juce::uint8*>(bytes.getData());
        for (int i = 0; i < 4; ++i)
        {
            data[28 + i] = static_cast<juce::uint8>(0x02050030u >> (8 * i));
            data[32 + i] = static_cast<juce::uint8>(type >> (8 * i));
        }
        const auto file = Folder().getChildFile(name);
        file.replaceWithData(bytes.getData(), bytes.getSize());
        return FirmwareCacheFile::Ptr(new FirmwareCacheFile(file));
    }

    // Declared before the window so that it is destroyed after it.
    MyLookAndFeel m_LookAndFeel;
    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
    std::vector<std::unique_ptr<nettest::DevSimProcess>> m_Sims;
    std::unique_ptr<DiagnosticWindow> m_Window;
};

TEST_F(DeviceActionsWindowTest, ConfirmationsShellLogAndAFirmwarePull)
{
    auto& bp = Start(1, "BP", "78");
    auto& station = Start(2, "Station", "79");
    auto& shelly = Start(3, "Shelly", "77");
    Open({ "BP", "Station", "Shelly" });

    // Device Actions: each request that changes a device asks first, naming it; Cancel sends nothing.
    auto& actions = PanelAt<Diag_DeviceAction>(kActionsTab);
    ShowTab(kActionsTab);
    struct Case
    {
        const char* device;
        nettest::DevSimProcess* sim;
        int command, stringId;
        const char* payload;
        std::string line, lineEnd;
        const char* shot;
    };
    // An indexed query first: the requests below restart the devices.
    actions.GetDeviceChooser().setSelectedId(ChooserIdOf(actions.GetDeviceChooser(), "Station"),
                                             juce::sendNotificationSync);
    // The synchronous notification lets the panel react to the command before an id is chosen from
    // that command's list.
    actions.GetCommandChooser().setSelectedId(Diag_DeviceAction::Cmd_QueryIndexedGPS, juce::sendNotificationSync);
    actions.GetIndexedQueryIdList().setSelectedId(0x8000106, juce::sendNotificationSync);
    actions.buttonClicked(&actions.GetSendButton());
    // The log may also show the device's presence changing meanwhile, and answers to the tool's own queries of
    // the same device (its members' settings): the answer to this query (or its time-out) is awaited.
    juce::String answer;
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            for (const auto& line : actions.GetReplyLog().GetLines())
                if (line.contains("Indexed GPS reply: [GPSID_RLN_CurrentUser(4)]") || line.contains("TIMEOUT"))
                    answer = line;
            return answer.isNotEmpty();
        },
        10000))
        << actions.GetReplyLog().GetLines().joinIntoString(" | ");
    // No member was chosen, so the query goes out for the preselected one, index 4. A time-out
    // also ends the wait above and fails here with its own text.
    EXPECT_TRUE(answer.endsWith("(4)] = User-4")) << answer;
    Screenshot(actions, "actions-indexed-query");

    // The line end tells requests of one kind apart: the string id, followed by the member index
    // for an indexed one. Reset has no id, so its start alone must match. An empty shot means no
    // screenshot.
    const Case cases[] = {
        { "BP", &bp, Diag_DeviceAction::Cmd_SendGPS, 0x8000002, "1,10.0.0.5,255.255.255.0,10.0.0.1", "RECV 24 ",
          " 0x8000002", "actions-confirm-network" },
        { "BP", &bp, Diag_DeviceAction::Cmd_SendGPS, 0x8000107, "", "RECV 24 ", " 0x8000107", "" },
        { "Station", &station, Diag_DeviceAction::Cmd_SendIndexedGPS, 0x800010a, "", "RECV 27 ", " 0x800010A 4",
          "actions-confirm-disconnect" },
        { "BP", &bp, Diag_DeviceAction::Cmd_Reset, 0, "", "RECV 19 ", "", "actions-confirm-reset" },
        { "Station", &station, Diag_DeviceAction::Cmd_SendGPS, 0x8000101, "", "RECV 24 ", " 0x8000101", "" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.device) + " " + c.lineEnd);
        actions.GetDeviceChooser().setSelectedId(ChooserIdOf(actions.GetDeviceChooser(), c.device),
                                                 juce::sendNotificationSync);
        actions.GetCommandChooser().setSelectedId(c.command, juce::sendNotificationSync);
        // Of the commands with a string id in this table only two kinds occur, so whatever is not
        // Cmd_SendGPS uses the indexed list.
        if (c.stringId != 0)
            (c.command == Diag_DeviceAction::Cmd_SendGPS ? actions.GetSendIdList() : actions.GetIndexedSendIdList())
                .setSelectedId(c.stringId, juce::sendNotificationSync);
        actions.GetPayloadEditor().setText(c.payload);
        // The answer is the box's modal result: 0 cancels, 1 confirms. Cancel comes first, while
        // the device has not yet been changed by the same request.
        for (const int answer : { 0, 1 })
        {
            // Taken anew for each answer, so that only a line that arrives after this click
            // counts.
            const int before = CountLines(*c.sim, c.line, c.lineEnd);
            actions.buttonClicked(&actions.GetSendButton());
            ASSERT_TRUE(m_Loop.RunUntil([&] { return Box() != nullptr; }, 5000));
            auto* box = Box();
            EXPECT_TRUE(actions.GetLastQuestion().contains("\"" + juce::String(c.device) + "\""))
                << actions.GetLastQuestion();
            if (answer == 0 && *c.shot != 0)
                Screenshot(*box, c.shot);
            // Ends the box as its button would. The result is delivered through the message loop,
            // so nothing is sent before the loop runs again below.
            box->exitModalState(answer);
            if (answer == 0)
            {
                m_Loop.RunFor(700);
                EXPECT_EQ(CountLines(*c.sim, c.line, c.lineEnd), before) << "cancelled";
            }
            else
                EXPECT_TRUE(m_Loop.RunUntil([&] { return CountLines(*c.sim, c.line, c.lineEnd) > before; }, 10000));
        }
    }
    // Device Shell: the device's log, its bare prompt lines in yellow.
    auto& shell = PanelAt<Diag_DeviceShell>(kShellTab);
    ShowTab(kShellTab);
    shell.GetDeviceChooser().setSelectedId(ChooserIdOf(shell.GetDeviceChooser(), "Shelly"), juce::sendNotificationSync);
    // Waits until the command stands as a whole line in the log before the next one is sent, so
    // the two reads do not mix.
    for (auto* command : { "ps", "sys net" })
    {
        shell.GetCommandEditor().setText(command);
        shell.buttonClicked(&shell.GetSendButton());
        ASSERT_TRUE(m_Loop.RunUntil([&] { return shell.GetLines().contains(command); }, 10000));
    }
    EXPECT_TRUE(shelly.HasLine("SHELL sys net"));
    EXPECT_TRUE(shell.GetLines().contains(Diag_DeviceShell::Prompt));
    Screenshot(shell, "shell-log");

    // File Transfer: the 77 pulls an image; its row ends at 100 % with the pace's histogram.
    auto& transfers = PanelAt<Diag_FileTransfer>(kTransferTab);
    ShowTab(kTransferTab);
    m_Model->GetEngine().SetChunkDelay(0);
    ASSERT_TRUE(NetworkModel::SendFirmwareUpdateRequest(Image("sp77.bcd", 77, 60000), IdOf(3)));
    ASSERT_TRUE(shelly.WaitForLine("FIRMWARE PULLED 0x02050030", 30000));
    // The device can report the finished pull before the panel has updated its list, so the row is
    // awaited separately and may not exist at first.
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            auto* row = transfers.GetList().GetNumRowComponents() > 0
                            ? dynamic_cast<Diag_FileTransfer::ItemComponent*>(transfers.GetList().GetRowComponent(0))
                            : nullptr;
            return row != nullptr && row->GetProgress() == 100.0f && row->GetTransfer().deviceName == "Shelly";
        },
        10000));
    // Fetched again because the pointer in the lambda was local; the wait has just shown that row
    // 0 exists and has this type.
    auto* row = dynamic_cast<Diag_FileTransfer::ItemComponent*>(transfers.GetList().GetRowComponent(0));
    EXPECT_EQ(row->GetProgressColour(), juce::Colours::lightgreen);
    EXPECT_TRUE(row->GetTransfer().firmware);
    EXPECT_EQ(m_Model->GetEngine().GetFileTransferMonitor().GetItems()[0].deviceName, "Shelly")
        << "the name went back to the record";
    Screenshot(transfers, "file-transfer");

    // Closed window: a transfer leaves no record (whether the busy device takes it or not).
    m_Window->closeButtonPressed();
    NetworkModel::SendFirmwareUpdateRequest(Image("sp77b.bcd", 77, 3000), IdOf(3));
    m_Loop.RunFor(1500);
    // The list held Shelly's finished transfer before the window closed, so an empty one shows
    // that the old record went too, not only that none was added.
    EXPECT_TRUE(m_Model->GetEngine().GetFileTransferMonitor().GetItems().empty());
}
} // namespace
