// The "Network" tab's two panels without a network: the message log's descriptions, its cap, its filters kept in
// the settings and its buttons; the interface list's histogram drawing. Their live behaviour over test hosts is in
// NetworkSpyNamespaceTest.cpp.
#include "network/CNMMsgLookup.h"
#include "protocol/CNMMessageType.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"
#include "tests/network/NetworkModelFixture.h"
#include "tool/diagnostics/Diag_NetworkSpy_InterfaceList.h"
#include "tool/diagnostics/Diag_NetworkSpy_MsgLog.h"

namespace
{
using Event = Diag_NetworkSpy_MsgLog::Event;
using Stats = Diag_NetworkSpy_InterfaceList::Stats;

/** A message of a type no table knows. */
class UnknownMsg : public CNM::BaseMsg
{
public:
    UnknownMsg() : CNM::BaseMsg(999) {}

protected:
    bool OnSerialize() override { return true; }
    bool OnDeserialize() override { return true; }
};

class NetworkSpyTest : public networktest::NetworkModelTest
{
protected:
    NetworkSpyTest() { m_Interface.m_Name = "veth0"; }

    /** A received UDP message of this size from a sender no model knows. */
    void Receive(Diag_NetworkSpy_MsgLog& log, CNM::BaseMsg& msg, int size = 10)
    {
        msg.m_WireLength = size;
        log.NetworkInterfaceMonitoring_UDPReceived(&m_Interface, &msg, CNM::InstanceID::CreateRandom());
    }

    CNMMsgLookup m_Lookup;
    CNM::NetworkInterface m_Interface;
};

TEST_F(NetworkSpyTest, DescriptionsFollowTheMessageType)
{
    CNM::MsgDiscovery discovery;
    discovery.m_Identity.InstanceName = "Beltpack 1";
    CNM::MsgQueryFileChunk chunk;
    chunk.m_Offset = 0x1A2B0;
    CNM::MsgVersionInfoReply version;
    version.m_VersionInfo = ((juce::uint64) 0x01020003 << 32) | 0x02050030;
    CNM::MsgQueryGeneralPurposeString query;
    query.m_StringID = 0x8000001;
    CNM::MsgGeneralPurposeString string;
    string.m_StringID = 0x8000001;
    string.m_Text = "Beltpack 1";
    CNM::MsgGeneralPurposeStringReply reply;
    reply.m_StringID = 0x7777777; // no name in the table
    reply.m_Text = "text";
    CNM::MsgQueryIndexedGeneralPurposeString indexedQuery;
    indexedQuery.m_StringID = 0x8000001;
    indexedQuery.m_Index = 12;
    CNM::MsgIndexedGeneralPurposeString indexed;
    indexed.m_StringID = 0x8000001;
    indexed.m_Index = 3;
    indexed.m_Text = "x";
    CNM::MsgIndexedGeneralPurposeStringReply indexedReply;
    indexedReply.m_StringID = 0x8000001;
    indexedReply.m_Index = 0;
    indexedReply.m_Text = "";
    CNM::MsgFileChunkReply chunkReply;
    UnknownMsg unknown;

    struct Case
    {
        CNM::BaseMsg* msg;
        bool received;
        const char* description;
    };
    const Case cases[] = {
        { &discovery, true, "Beltpack 1" },
        { &discovery, false, "" },
        { &chunk, false, "Offs: 0x1a2b0" },
        { &version, true, "HW 1.02.0003 SW 2.05.0048" },
        { &version, false, "" },
        { &query, false, "[GPSID_DeviceName]" },
        { &string, true, "[GPSID_DeviceName] Beltpack 1" },
        { &reply, true, "[] text" },
        { &indexedQuery, false, "[GPSID_DeviceName(12)]" },
        { &indexed, true, "[GPSID_DeviceName(3)] x" },
        { &indexedReply, true, "[GPSID_DeviceName(0)] " },
        { &chunkReply, true, "" },
        { &unknown, true, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Diag_NetworkSpy_MsgLog::GetDescription(*c.msg, c.received), juce::String(c.description))
            << c.msg->GetType() << (c.received ? " received" : " sent");

    // Logged, a type outside the table has no name and cannot be hidden.
    Diag_NetworkSpy_MsgLog log;
    log.StartMonitoring();
    Receive(log, unknown);
    Receive(log, discovery); // hidden from the start
    const auto events = log.GetEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_Message, "");
    EXPECT_EQ(events[0].m_Device, "") << "no model: no device name";
    EXPECT_EQ(Diag_NetworkSpy_MsgLog::GetCellText(events[0], Diag_NetworkSpy_MsgLog::CID_Type), "R UDP");
}

TEST_F(NetworkSpyTest, TheLogKeepsTheNewestHundredAndTheLabelFollows)
{
    Diag_NetworkSpy_MsgLog log;
    log.StartMonitoring();
    CNM::MsgTest msg;
    for (int size = 1; size <= 101; ++size)
        Receive(log, msg, size);
    auto events = log.GetEvents();
    ASSERT_EQ(events.size(), 100u);
    EXPECT_EQ(events.front().m_Size, 2) << "the 101st event drops the oldest";
    EXPECT_EQ(events.back().m_Size, 101);
    EXPECT_EQ(events.back().m_Message, "MT_Test");
    ASSERT_TRUE(m_Loop.RunUntil([&] { return log.GetCountLabel().getText() == "100"; }, 5000));

    // Paused, nothing is logged; "Clear" empties the table at the next refresh. Pressing "Pause" again resumes
    // capturing and leaves the button toggled.
    log.GetPauseButton().triggerClick();
    m_Loop.RunUntil([&] { return ! log.IsCapturing(); }, 1000);
    ASSERT_FALSE(log.IsCapturing());
    EXPECT_FALSE(log.GetPauseButton().getToggleState());
    Receive(log, msg);
    EXPECT_EQ(log.GetEvents().size(), 100u);
    log.buttonClicked(&log.GetClearButton());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return log.GetCountLabel().getText() == "0"; }, 5000));
    log.buttonClicked(&log.GetPauseButton());
    EXPECT_TRUE(log.IsCapturing());
    EXPECT_TRUE(log.GetPauseButton().getToggleState());
    Receive(log, msg, 7);
    ASSERT_EQ(log.GetEvents().size(), 1u);
    EXPECT_EQ(log.GetEvents()[0].m_Size, 7);
}

TEST_F(NetworkSpyTest, FiltersSurviveARestartAndDiscoveryIsHiddenOnce)
{
    {
        Diag_NetworkSpy_MsgLog log;
        for (int i = 0; i < 10; ++i)
            log.StartMonitoring();
        EXPECT_EQ(log.GetHiddenMessages(), juce::StringArray("MT_Discovery"));
        EXPECT_EQ(log.GetMessageFilterButton().getButtonText(), "Msg Filter (1)");

        // Un-hidden, stored, and hidden again at the next start.
        log.ToggleHiddenMessage("MT_Discovery");
        log.ToggleHiddenMessage("MT_Test");
        log.ToggleHiddenDevice("a,b");
        log.ToggleHiddenDevice("50%");
        EXPECT_EQ(log.GetDeviceFilterButton().getButtonText(), "Dev Filter (2)");
    }

    Diag_NetworkSpy_MsgLog log;
    log.StartMonitoring();
    EXPECT_EQ(log.GetHiddenMessages(), juce::StringArray("MT_Test", "MT_Discovery"));
    EXPECT_EQ(log.GetHiddenDevices(), juce::StringArray("a,b", "50%"));

    // A device name with "," is matched whole; an older value without escapes reads as it always did.
    CNM::MsgQueryVersionInfo msg;
    CNM::MsgTest hidden;
    auto app = networktest::MakeRemoteApp(networktest::MakeIdentity("a,b", 2, 78, 1));
    auto other = networktest::MakeRemoteApp(networktest::MakeIdentity("a", 2, 78, 2));
    log.NetworkInterfaceMonitoring_TCPReceived(&m_Interface, app.get(), &msg);
    log.NetworkInterfaceMonitoring_TCPReceived(&m_Interface, other.get(), &msg);
    log.NetworkInterfaceMonitoring_TCPSend(&m_Interface, other.get(), &hidden);
    const auto events = log.GetEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_Device, "a");
    EXPECT_EQ(Diag_NetworkSpy_MsgLog::GetCellText(events[0], Diag_NetworkSpy_MsgLog::CID_Type), "R TCP");

    EXPECT_EQ(Diag_NetworkSpy_MsgLog::SplitHiddenList("Beltpack 1,Station 2"),
              juce::StringArray("Beltpack 1", "Station 2"));
    EXPECT_EQ(Diag_NetworkSpy_MsgLog::SplitHiddenList(""), juce::StringArray());

    // The message menu lists the table in the order developers know, ticked while shown.
    const auto menu = log.BuildMessageFilterMenu();
    juce::Array<int> ids;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        ids.add(it.getItem().itemID);
        EXPECT_EQ(it.getItem().isTicked, it.getItem().text != "MT_Test" && it.getItem().text != "MT_Discovery");
    }
    ASSERT_EQ(ids.size(), 30);
    EXPECT_EQ(ids[12], 13);
    EXPECT_EQ(ids[13], 1024);
    EXPECT_EQ(ids[14], 14);
    EXPECT_EQ(ids.getLast(), 1008);
}

TEST_F(NetworkSpyTest, TheHistogramDrawsOneBarPerSlotAroundTheMiddleLine)
{
    Stats::Histogram histogram {};
    EXPECT_TRUE(Stats::BuildHistogramPath(histogram).isEmpty());

    histogram[5] = 1;   // from (5, 0) to (5, -1)
    histogram[10] = 4;  // from (10, 2) to (10, -2)
    histogram[999] = 3; // from (999, 1) to (999, -2)
    const auto path = Stats::BuildHistogramPath(histogram);
    EXPECT_EQ(path.getBounds(), juce::Rectangle<float>(4.5f, -2.0f, 995.0f, 4.0f));

    // The slots span the cell, the middle line is the cell's, the tallest bar takes under half of it.
    const auto transform = Diag_NetworkSpy_InterfaceList::GetHistogramTransform(path, 300, 20);
    const auto mapped = path.getBoundsTransformed(transform);
    EXPECT_NEAR(mapped.getCentreY(), 10.0f, 0.01f);
    EXPECT_LT(mapped.getHeight(), 10.0f);
    EXPECT_GT(mapped.getHeight(), 5.0f);
    EXPECT_NEAR(mapped.getRight(), 300.0f * 999.5f / 1000.0f, 0.01f);
}
} // namespace
