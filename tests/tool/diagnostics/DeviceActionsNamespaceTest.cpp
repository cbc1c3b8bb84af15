// "Device Actions" and "Device Shell" without a window over a network model in a test host, against simulated
// devices and a silent peer in hosts of their own: each request as the device receives it and the answer logged,
// one timeout for silence, the choice jumping between answering devices, the shell log shared with a second user,
// and a panel destroyed while its read is under way. Headless, so that the instrumented builds run it.
#include "protocol/CNMMessages.h"
#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/protocol/ScriptedPeer.h"
#include "tests/support/NetNamespace.h"
#include "tool/diagnostics/Diag_DeviceAction.h"
#include "tool/diagnostics/Diag_DeviceShell.h"

namespace
{
using testsupport::TestNetwork;

/** The lines of a simulated device's output that start with `prefix` and end with `suffix`. */
int CountLines(nettest::DevSimProcess& sim, const std::string& prefix, const std::string& suffix = {})
{
    int n = 0;
    for (const auto& line : sim.Lines())
        n += line.rfind(prefix, 0) == 0 && line.size() >= prefix.size() + suffix.size()
                     && line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0
                 ? 1
                 : 0;
    return n;
}

int ChooserIdOf(juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText(i) == text)
            return box.getItemId(i);
    return 0;
}

/** Stands for a support request on the same device: it listens to the shell output and leaves it as that does. */
struct OtherShellUser : NetworkModelDeviceShellOutput::Listener
{
    void onDeviceShellOutputChange(NetworkModelDevice* device) override
    {
        texts.add(device->GetShellOutput().GetText());
    }
    juce::StringArray texts;
};

/** Counts its ticks: the message thread runs while a request waits for the device. */
struct Ticker : juce::Timer
{
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};

class DeviceActionsNamespaceTest : public networktest::NetworkModelTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        SetWorkingMode(WM_Development);
        m_Net = std::make_unique<TestNetwork>(5);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        m_Enter = std::make_unique<TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());
    }

    void TearDown() override
    {
        m_Actions.reset();
        m_Shell.reset();
        m_Model.reset();
        m_Loop.RunFor(300);
        m_Peer.reset();
        m_Sims.clear();
        m_Enter.reset();
        m_Net.reset();
    }

    nettest::DevSimProcess& Start(int host, const std::string& name, const std::string& model)
    {
        m_Sims.push_back(std::make_unique<nettest::DevSimProcess>(
            *m_Net, host,
            std::vector<std::string> { "--name", name, "--model", model, "--system", "Show", "--log-messages", "1" }));
        EXPECT_TRUE(m_Sims.back()->WaitForLine("READY"));
        return *m_Sims.back();
    }

    /** Connects the model and waits until it knows these devices and they are ready. */
    void Connect(const juce::StringArray& names)
    {
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
        m_Model->_Connect(false);
        ASSERT_TRUE(m_Model->GetEngine().IsConnected());
        ASSERT_TRUE(m_Loop.RunUntil(
            [&] {
                const auto all = NetworkModel::GetAllDevices();
                int ready = 0;
                for (auto* d : all)
                    ready += names.contains(d->GetInstanceName()) && d->IsReadyToCommunicate() ? 1 : 0;
                return ready == names.size();
            },
            30000));
    }

    void Choose(juce::ComboBox& chooser, const juce::String& name)
    {
        const int id = ChooserIdOf(chooser, name);
        ASSERT_NE(id, 0) << name.toStdString();
        chooser.setSelectedId(id, juce::sendNotificationSync);
    }

    bool LogHas(const juce::String& text)
    {
        for (const auto& line : m_Actions->GetReplyLog().GetLines())
            if (line.contains(text))
                return true;
        return false;
    }

    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
    std::vector<std::unique_ptr<nettest::DevSimProcess>> m_Sims;
    std::unique_ptr<nettest::ScriptedPeer> m_Peer;
    std::unique_ptr<Diag_DeviceAction> m_Actions;
    std::unique_ptr<Diag_DeviceShell> m_Shell;
};

TEST_F(DeviceActionsNamespaceTest, RequestsReachTheDevicesAndAnswersAreLogged)
{
    auto& bp = Start(1, "BP", "78");
    auto& station = Start(2, "Station", "79");
    Connect({ "BP", "Station" });
    m_Actions = std::make_unique<Diag_DeviceAction>();
    m_Actions->setSize(900, 600);
    m_Actions->StartMonitoring();

    // A type 79 gets six commands and four members, the first "0 (GPSID Index = 4)"; others four and none.
    Choose(m_Actions->GetDeviceChooser(), "Station");
    EXPECT_EQ(m_Actions->GetCommandChooser().getNumItems(), 6);
    EXPECT_EQ(m_Actions->GetMemberChooser().getNumItems(), 4);
    EXPECT_EQ(m_Actions->GetMemberChooser().getText(), "0 (GPSID Index = 4)");
    Choose(m_Actions->GetDeviceChooser(), "BP");
    EXPECT_EQ(m_Actions->GetCommandChooser().getNumItems(), 4);
    EXPECT_EQ(m_Actions->GetMemberChooser().getNumItems(), 0);
    EXPECT_EQ(ChooserIdOf(m_Actions->GetQueryIdList(), "GPSID_RLN_DaisyChain"), 0x8000105) << "beltpacks only";

    struct Case
    {
        const char* device;
        nettest::DevSimProcess* sim;
        int command;
        int stringId; // 0: the command has no id list
        int member;   // entry position in the member chooser
        const char* payload;
        std::string received; // the line's start; the string id (and index) end it
        std::string receivedEnd;
        const char* reply; // empty: no answer expected
    };
    const Case cases[] = {
        { "BP", &bp, Diag_DeviceAction::Cmd_GetVersions, 0, 0, "", "RECV 21 ", "", "Versions: HW " },
        { "BP", &bp, Diag_DeviceAction::Cmd_QueryGPS, 0x8000103, 0, "", "RECV 23 ", " 0x8000103",
          "GPS reply: [GPSID_RLN_CurrentIOSetting] = Front IO Default" },
        { "BP", &bp, Diag_DeviceAction::Cmd_SendGPS, 0x8000102, 0, "Director", "RECV 24 ", " 0x8000102", "" },
        { "Station", &station, Diag_DeviceAction::Cmd_GetVersions, 0, 0, "", "RECV 21 ", "", "Versions: HW " },
        { "Station", &station, Diag_DeviceAction::Cmd_QueryGPS, 0x800010d, 0, "", "RECV 23 ", " 0x800010D",
          "GPS reply: [GPSID_RLN_CurrentAlternateIOSetting0] = Back IO Default" },
        { "Station", &station, Diag_DeviceAction::Cmd_QueryIndexedGPS, 0x8000106, 1, "", "RECV 26 ", " 0x8000106 5",
          "Indexed GPS reply: [GPSID_RLN_CurrentUser(5)] = User-5" },
        { "Station", &station, Diag_DeviceAction::Cmd_SendIndexedGPS, 0x8000102, 0, "Talent", "RECV 27 ",
          " 0x8000102 4", "" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.device) + " " + std::to_string(c.command) + " " + c.receivedEnd);
        Choose(m_Actions->GetDeviceChooser(), c.device);
        m_Actions->GetCommandChooser().setSelectedId(c.command, juce::sendNotificationSync);
        const auto list = c.command == Diag_DeviceAction::Cmd_SendGPS           ? &m_Actions->GetSendIdList()
                          : c.command == Diag_DeviceAction::Cmd_QueryGPS        ? &m_Actions->GetQueryIdList()
                          : c.command == Diag_DeviceAction::Cmd_SendIndexedGPS  ? &m_Actions->GetIndexedSendIdList()
                          : c.command == Diag_DeviceAction::Cmd_QueryIndexedGPS ? &m_Actions->GetIndexedQueryIdList()
                                                                                : nullptr;
        if (list != nullptr)
        {
            EXPECT_FALSE(m_Actions->GetSendButton().isEnabled()) << "no id chosen yet";
            list->setSelectedId(c.stringId, juce::sendNotificationSync);
        }
        if (c.command >= Diag_DeviceAction::Cmd_SendIndexedGPS)
            m_Actions->GetMemberChooser().setSelectedItemIndex(c.member, juce::dontSendNotification);
        m_Actions->GetPayloadEditor().setText(c.payload);
        ASSERT_TRUE(m_Actions->GetSendButton().isEnabled());
        const int before = CountLines(*c.sim, c.received, c.receivedEnd);
        m_Actions->buttonClicked(&m_Actions->GetSendButton());
        ASSERT_TRUE(m_Loop.RunUntil([&] { return CountLines(*c.sim, c.received, c.receivedEnd) > before; }, 10000));
        if (*c.reply != 0)
        {
            ASSERT_TRUE(m_Loop.RunUntil([&] { return LogHas(c.reply); }, 10000));
            EXPECT_TRUE(m_Actions->GetReplyLog().GetLines()[0].startsWith("+"));
            EXPECT_TRUE(m_Actions->GetReplyLog().GetLines()[0].contains("ms > "));
        }
    }
    EXPECT_TRUE(bp.HasLine("GPS 0x8000102 Director"));
    EXPECT_TRUE(station.HasLine("IGPS 0x8000102 4 Talent"));
    m_Loop.RunFor(Diag_DeviceAction::ReplyTimeoutMs + 500);
    EXPECT_FALSE(LogHas("TIMEOUT")) << "every answered request stopped its timer";

    // A refused network-settings payload is not sent.
    Choose(m_Actions->GetDeviceChooser(), "BP");
    m_Actions->GetCommandChooser().setSelectedId(Diag_DeviceAction::Cmd_SendGPS, juce::sendNotificationSync);
    m_Actions->GetSendIdList().setSelectedId(0x8000002, juce::sendNotificationSync);
    EXPECT_EQ(m_Actions->GetHintLabel().getText(), "{0|1},{ip address},{subnet mask},{default gateway}");
    m_Actions->GetPayloadEditor().setText("2,x");
    const int sent = CountLines(bp, "RECV 24 ", " 0x8000002");
    m_Actions->buttonClicked(&m_Actions->GetSendButton());
    m_Loop.RunFor(500);
    EXPECT_EQ(CountLines(bp, "RECV 24 ", " 0x8000002"), sent);
    EXPECT_TRUE(LogHas("Not sent: the network settings must read"));
}

TEST_F(DeviceActionsNamespaceTest, ASilentDeviceGivesExactlyOneTimeoutAndALateAnswerStillLogs)
{
    m_Peer = std::make_unique<nettest::ScriptedPeer>(*m_Net, 4, "Silent");
    // Silent at first (it only notes the version query's number); later it answers the model's string queries at
    // once, never the version query.
    auto asked = std::make_shared<std::atomic<juce::uint32>>(0);
    auto answering = std::make_shared<std::atomic<bool>>(false);
    m_Peer->SetScript([asked, answering](CNM::BaseMsg& request) {
        std::vector<std::unique_ptr<CNM::BaseMsg>> replies;
        if (request.GetType() == CNM::MsgQueryVersionInfo(0).GetType())
            *asked = request.m_RequestNumber;
        else if (auto* query = dynamic_cast<CNM::MsgQueryGeneralPurposeString*>(&request); query && *answering)
        {
            auto reply = std::make_unique<CNM::MsgGeneralPurposeStringReply>();
            reply->m_StringID = query->m_StringID;
            reply->m_RequestNumber = query->m_RequestNumber;
            replies.push_back(std::move(reply));
        }
        else if (auto* indexed = dynamic_cast<CNM::MsgQueryIndexedGeneralPurposeString*>(&request);
                 indexed && *answering)
        {
            auto reply = std::make_unique<CNM::MsgIndexedGeneralPurposeStringReply>();
            reply->m_StringID = indexed->m_StringID;
            reply->m_Index = indexed->m_Index;
            reply->m_RequestNumber = indexed->m_RequestNumber;
            replies.push_back(std::move(reply));
        }
        return replies;
    });
    Connect({ "Silent" });
    m_Actions = std::make_unique<Diag_DeviceAction>();
    m_Actions->setSize(900, 600);
    m_Actions->StartMonitoring();
    Choose(m_Actions->GetDeviceChooser(), "Silent");
    m_Actions->GetCommandChooser().setSelectedId(Diag_DeviceAction::Cmd_GetVersions, juce::sendNotificationSync);
    m_Actions->buttonClicked(&m_Actions->GetSendButton());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return LogHas("TIMEOUT"); }, 10000));
    m_Loop.RunFor(Diag_DeviceAction::ReplyTimeoutMs + 500);
    EXPECT_EQ(m_Actions->GetReplyLog().GetLines(), juce::StringArray("TIMEOUT")) << "exactly one";
    ASSERT_NE(asked->load(), 0u) << "the request never reached the device";

    // The answer comes late. The engine drops a reply while a query of the same device with another number heads
    // its queue, and the model keeps polling a silent device, so the device answers the model again and the late
    // answer goes whenever the queue stands empty, until it is logged.
    *answering = true;
    CNM::MsgVersionInfoReply late;
    late.m_RequestNumber = asked->load();
    late.m_VersionInfo = (juce::uint64(0x0102000a) << 32) | 0x02050030;
    auto& queue = m_Model->GetEngine().GetRemoteApps().GetQueue();
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            if (queue.GetCount() == 0)
                m_Peer->SendTo(m_Peer->LastSender(), m_Peer->replyPort, late);
            m_Loop.RunFor(100);
            return LogHas("Versions: ");
        },
        30000));
    const auto lines = m_Actions->GetReplyLog().GetLines();
    EXPECT_EQ(lines.indexOf("TIMEOUT"), 0);
    juce::String answer;
    int timeouts = 0;
    for (const auto& line : lines)
    {
        timeouts += line == "TIMEOUT" ? 1 : 0;
        if (line.contains("Versions: "))
            answer = line;
    }
    EXPECT_EQ(timeouts, 1) << lines.joinIntoString(" | ");
    EXPECT_TRUE(answer.endsWith("Versions: HW 1.02.0010 SW 2.05.0048")) << answer;
    EXPECT_GE(answer.fromFirstOccurrenceOf("+", false, false).getIntValue(), Diag_DeviceAction::ReplyTimeoutMs)
        << "the elapsed time counts from the request: " << answer;
}

TEST_F(DeviceActionsNamespaceTest, ChoosingDevicesWhileTheyAnswerNeverDeadlocks)
{
    Start(1, "Race A", "79");
    Start(2, "Race B", "78");
    Start(3, "Race C", "80");
    Connect({ "Race A", "Race B", "Race C" });
    m_Actions = std::make_unique<Diag_DeviceAction>();
    m_Actions->setSize(900, 600);
    m_Actions->StartMonitoring();
    auto& chooser = m_Actions->GetDeviceChooser();
    ASSERT_EQ(chooser.getNumItems(), 3);

    // Every choice adds and removes the panel as listener while answers to the last request arrive on the
    // engine's threads, which hold the application's listener lock and take the panel's lock.
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    int rounds = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        chooser.setSelectedId(rounds % 3 + 1, juce::sendNotificationSync);
        m_Actions->GetCommandChooser().setSelectedId(rounds % 2 == 0 ? Diag_DeviceAction::Cmd_GetVersions
                                                                     : Diag_DeviceAction::Cmd_QueryGPS,
                                                     juce::sendNotificationSync);
        m_Actions->GetQueryIdList().setSelectedId(0x800010b, juce::sendNotificationSync);
        m_Actions->buttonClicked(&m_Actions->GetSendButton());
        m_Loop.RunFor(10);
        ++rounds;
    }
    EXPECT_GT(rounds, 100);
    // Still alive: the last device answers.
    chooser.setSelectedId(1, juce::sendNotificationSync);
    m_Actions->GetCommandChooser().setSelectedId(Diag_DeviceAction::Cmd_GetVersions, juce::sendNotificationSync);
    m_Actions->buttonClicked(&m_Actions->GetSendButton());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return LogHas("Versions: HW "); }, 10000));
}

TEST_F(DeviceActionsNamespaceTest, TheShellSharesTheLogWithASecondUserAndLeavesCleanly)
{
    auto& sim = Start(1, "Shelly", "77");
    Start(2, "Other", "78");
    Connect({ "Shelly", "Other" });
    m_Shell = std::make_unique<Diag_DeviceShell>();
    m_Shell->setSize(900, 600);
    m_Shell->StartMonitoring();
    Choose(m_Shell->GetDeviceChooser(), "Shelly");
    auto device = NetworkModelDevice::Ptr(m_Shell->GetSelectedDevice());
    ASSERT_NE(device, nullptr);
    auto& output = device->GetShellOutput();

    // A second user (a support request) starts its own read on the same device.
    OtherShellUser other;
    output.AddListener(&other);
    output.startTimer(100);

    // Send does not hold the message thread: the read waits on the output's timer.
    Ticker ticker;
    ticker.startTimer(10);
    m_Shell->GetCommandEditor().setText("ps");
    m_Shell->buttonClicked(&m_Shell->GetSendButton());
    EXPECT_TRUE(output.isTimerRunning());
    const int ticksAtSend = ticker.ticks;
    ASSERT_TRUE(sim.WaitForLine("SHELL ps"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Shell->GetLines().contains(Diag_DeviceShell::Prompt); }, 10000));
    EXPECT_GT(ticker.ticks, ticksAtSend);
    EXPECT_TRUE(m_Shell->GetLines().contains("PID NAME"));
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] { return other.texts.size() > 0 && other.texts[other.texts.size() - 1].contains("PID NAME"); }, 10000))
        << "the other user got the same read";

    // The other user leaves: the panel keeps its listener and its next read.
    output.Cleanup(&other);
    EXPECT_TRUE(output.HasListener(m_Shell.get()));
    m_Shell->GetCommandEditor().setText("sys time");
    m_Shell->buttonClicked(&m_Shell->GetSendButton());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Shell->GetLines().contains("sys time"); }, 10000));

    // Enable Telnet reaches the device and leaves the list.
    const auto lines = m_Shell->GetLines();
    m_Shell->buttonClicked(&m_Shell->GetTelnetButton());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return CountLines(sim, "RECV 24 ", " 0x8000201") == 1; }, 10000));
    m_Loop.RunFor(1200);
    EXPECT_EQ(m_Shell->GetLines(), lines);

    // A read for another device does not replace the lines; choosing it moves both listeners.
    Choose(m_Shell->GetDeviceChooser(), "Other");
    EXPECT_FALSE(output.HasListener(m_Shell.get()));
    EXPECT_EQ(m_Shell->GetLines(), lines) << "kept until the new device's log arrives";
    m_Shell->onDeviceShellOutputChange(device.get());
    EXPECT_EQ(m_Shell->GetLines(), lines);

    // Back to the device, Send, and the panel goes 100 ms later: its read must not reach it.
    Choose(m_Shell->GetDeviceChooser(), "Shelly");
    m_Shell->buttonClicked(&m_Shell->GetSendButton());
    m_Loop.RunFor(100);
    m_Shell.reset();
    EXPECT_EQ(output.GetNumListeners(), 0);
    EXPECT_FALSE(output.isTimerRunning()) << "nobody is left to read for";
    m_Loop.RunFor(1500);
}
} // namespace

TEST_F(DeviceActionsNamespaceTest, ReturnInTheCommandLineSendsAndAnEmptyCommandIsNotSent)
{
    auto& sim = Start(1, "Shelly", "77");
    Connect({ "Shelly" });
    m_Shell = std::make_unique<Diag_DeviceShell>();
    m_Shell->setSize(900, 600);
    m_Shell->StartMonitoring();
    Choose(m_Shell->GetDeviceChooser(), "Shelly");
    auto& editor = m_Shell->GetCommandEditor();
    const auto press = [&](const juce::KeyPress& key) {
        editor.keyPressed(key);
        m_Loop.RunFor(20);
    };
    const auto type = [&](const juce::String& text) {
        for (auto c : text)
            press(juce::KeyPress((int) c, juce::ModifierKeys(), c));
    };

    // Nothing to run: neither Return nor Send sends the empty line or a blank one.
    press(juce::KeyPress(juce::KeyPress::returnKey));
    type("   ");
    press(juce::KeyPress(juce::KeyPress::returnKey));
    m_Shell->buttonClicked(&m_Shell->GetSendButton());

    // A command typed and ended with Return is sent, once; the requests above would have reached the device
    // before it.
    editor.clear();
    type("ps");
    press(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(sim.WaitForLine("SHELL ps"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Shell->GetLines().contains("PID NAME"); }, 10000));
    EXPECT_EQ(CountLines(sim, "RECV 24 ", " 0x8000200"), 1) << "only the command";
}
