#include <gtest/gtest.h>

#include <algorithm>

#include "network/NetworkModelDeviceMessages.h"
#include "tests/network/DeviceFixture.h"

namespace
{
using namespace networktest;

constexpr int GPSID_NetworkSettings = 0x8000002;
constexpr int GPSID_RLN_CurrentRole = 0x8000102;
constexpr int GPSID_RLN_CurrentIOSetting = 0x8000103;
constexpr int GPSID_RLN_DaisyChain = 0x8000105;
constexpr int GPSID_RLN_CurrentUser = 0x8000106;
constexpr int GPSID_RLN_UpTime = 0x800010B;
constexpr int GPSID_RLN_CurrentClientName = 0x800010C;

using CurrentStatusTest = DeviceTest;

// A beltpack asks for up time, network settings, version, daisy chain, role and front I/O setting, one per
// tick, and never for what it has not got. Each reply sends the next due query at once.
TEST_F(CurrentStatusTest, ABeltpackIsAskedInPollOrder)
{
    auto device = MakeDevice("BP1", 78);
    Poll(*device, 1000);
    const std::vector<juce::String> expected = { "Up Time", "Network settings", "Version", "Daisychain",
                                                 "Role",    "Front IOSettings" };
    EXPECT_EQ(m_Environment.sent, expected);

    // Fresh markings, answered at once: the series leaves back to back, not one per tick. (The daisy chain is
    // asked again only once the first one was answered.)
    m_Environment.sent.clear();
    auto& status = device->m_CurrentStatus;
    status.QueryAllData();
    m_Environment.now += 1;
    status.sharedTimerCallback();
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_UpTime, "5000");
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_NetworkSettings, "0,10.0.0.5,255.0.0.0,10.0.0.1");
    status.RemoteApp_OnVersionInfoReply(); // no pass follows a version reply
    m_Environment.now += 1;
    status.sharedTimerCallback();
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_CurrentRole, "Director");
    const std::vector<juce::String> again = { "Up Time", "Network settings", "Version", "Role", "Front IOSettings" };
    EXPECT_EQ(m_Environment.sent, again);
}

// A device that answers nothing: every marked value goes out six times, 2000 ms apart, the sixth after the
// warning; then no more until it is marked again.
TEST_F(CurrentStatusTest, AnUnansweredValueIsSentSixTimesWithOneWarning)
{
    for (int type : { 78, 79 })
    {
        SCOPED_TRACE(type);
        m_Environment.sent.clear();
        auto device = MakeDevice(type == 78 ? "BP-retry" : "KN-retry", type);
        Poll(*device, 20000);
        const int values = type == 78 ? 6 : 3 + 3 + 16;
        EXPECT_EQ((int) m_Environment.sent.size(), values * 6);
        for (auto* name : { "Up Time", "Network settings", "Version", "Role" })
        {
            EXPECT_EQ(m_Environment.Count(name), 6) << name;
            EXPECT_EQ(CountDevlogLines(*device, juce::String("Current value query retry counter ") + name), 1);
        }
        if (type == 79)
        {
            EXPECT_EQ(m_Environment.Count("Wireless User-7"), 6);
            EXPECT_EQ(m_Environment.Count("Back IOSettings"), 6);
            EXPECT_EQ(m_Environment.Count("Support data"), 0) << "not asked for by the data query";
        }
        Poll(*device, 5000);
        EXPECT_EQ((int) m_Environment.sent.size(), values * 6) << "no retries after the last query";
        m_Logger->Flush(5000);
        const auto log = m_Logger->getLogFile().loadFileAsString();
        EXPECT_TRUE(log.contains("Current value query max retries;Role|5"));
    }
}

// The engine's backlog and the device's readiness hold queries back; they stay due.
TEST_F(CurrentStatusTest, ABusyEngineOrADeviceNotReadyDelaysQueries)
{
    auto device = MakeDevice("BP2", 78);
    m_Environment.pending = 21;
    Poll(*device, 500);
    m_Environment.pending = 20;
    m_Environment.ready = false;
    Poll(*device, 500);
    EXPECT_TRUE(m_Environment.sent.empty());
    m_Environment.ready = true;
    Poll(*device, 100);
    EXPECT_EQ(m_Environment.sent.size(), 1u);

    // A query the engine cannot queue is not retried until the value is marked again.
    m_Environment.sendSucceeds = false;
    Poll(*device, 10000);
    EXPECT_EQ(m_Environment.Count("Network settings"), 1);
}

TEST_F(CurrentStatusTest, MemberRepliesLandByIndex)
{
    auto device = MakeDevice("KN5PW", 79);
    auto& status = device->m_CurrentStatus;
    EXPECT_EQ(status.m_PolledValues.size(), 26);
    EXPECT_EQ(MakeDevice("KL4", 78)->m_CurrentStatus.m_PolledValues.size(), 10);

    status.RemoteApp_OnIndexedGeneralPurposeStringReply(4, GPSID_RLN_CurrentUser, "Anna");
    status.RemoteApp_OnIndexedGeneralPurposeStringReply(7, GPSID_RLN_CurrentClientName, "Pack 7");
    status.RemoteApp_OnIndexedGeneralPurposeStringReply(3, GPSID_RLN_CurrentUser, "ignored");
    status.RemoteApp_OnIndexedGeneralPurposeStringReply(8, GPSID_RLN_CurrentUser, "ignored");
    EXPECT_EQ(status.GetCurrentMemberUser(4), "Anna");
    EXPECT_EQ(status.GetCurrentMemberClientName(7), "Pack 7");
    EXPECT_EQ(status.GetCurrentMemberUser(3), "");
    EXPECT_EQ(status.GetCurrentMemberUser(8), "");

    // Sent texts are mirrored as if the device had replied: index 5 is member 1 on a type 79 only.
    device->SendIndexedGeneralPurposeString(5, GPSID_RLN_CurrentUser, "Ben", false);
    EXPECT_EQ(status.m_MemberUserInfo[1]->m_Text, "Ben");
    auto beltpack = MakeDevice("KL4-2", 78);
    beltpack->SendIndexedGeneralPurposeString(5, GPSID_RLN_CurrentUser, "Ben", false);
    EXPECT_EQ(beltpack->m_CurrentStatus.m_MemberUserInfo.size(), 0);

    // Without a network model nothing is sent, but the value still follows what the tool sent.
    device->SendGeneralPurposeString(GPSID_RLN_CurrentRole, "x", false);
    EXPECT_EQ(status.GetRoleInfo(), "x");
}

TEST_F(CurrentStatusTest, StatusFlagsRequeryTheChangedMembers)
{
    auto device = MakeDevice("KN5PW-flags", 79);
    auto& status = device->m_CurrentStatus;
    Poll(*device, 20000); // every series ends
    m_Environment.sent.clear();

    status.QueryParametersAndStatusOnStatusChange(0x0000, 0x0011);
    Poll(*device, 2000);
    const std::vector<juce::String> expected = { "Role",
                                                 "Front IOSettings",
                                                 "Back IOSettings",
                                                 "Wireless Client Name-4",
                                                 "Wireless User-4",
                                                 "Wireless Role-4",
                                                 "Wireless IOSettings-4" };
    // The pass starts where the last one stopped: compare the set of queries.
    auto sent = m_Environment.sent;
    auto wanted = expected;
    std::sort(sent.begin(), sent.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(sent, wanted);
    EXPECT_EQ(CountDevlogLines(*device, "QueryParametersAndStatusOnStatusChange 0x00 -> 0x11"), 1);
}

// Asking for a value that is not yet valid starts one query series, not a new one at every call.
TEST_F(CurrentStatusTest, AskingForAnInvalidValueDoesNotRestartItsSeries)
{
    auto device = MakeDevice("BP3", 78);
    auto& status = device->m_CurrentStatus;
    Poll(*device, 2500);
    ASSERT_EQ(status.m_RoleInfo.m_RetryCount, 1);
    for (int i = 0; i < 20; ++i)
    {
        EXPECT_EQ(status.GetRoleInfo(), "");
        Poll(*device, 100);
    }
    EXPECT_GE(status.m_RoleInfo.m_RetryCount, 2) << "the series went on";

    Poll(*device, 20000);
    ASSERT_EQ(status.m_RoleInfo.m_DueTime, 0);
    EXPECT_EQ(status.GetRoleInfo(), "");
    EXPECT_GT(status.m_RoleInfo.m_DueTime, 0) << "after the series ended, asking starts a new one";
}

// A device that keeps sending the same unreadable reply is logged once, and the value it had stays.
TEST_F(CurrentStatusTest, AnUnreadableReplyIsLoggedOnce)
{
    auto device = MakeDevice("BP4", 78);
    auto& status = device->m_CurrentStatus;
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_NetworkSettings, "0,10.0.0.5,255.0.0.0,10.0.0.1");
    for (int i = 0; i < 5; ++i)
    {
        status.QueryNetworkSettings();
        status.RemoteApp_OnGeneralPurposeStringReply(GPSID_NetworkSettings, "garbage");
    }
    EXPECT_EQ(status.GetCurrentGateway().ToString(), "10.0.0.1");
    EXPECT_EQ(CountDevlogLines(*device, "Current value reply not readable Network settings"), 1);
    m_Logger->Flush(5000);
    EXPECT_EQ(m_Logger->getLogFile().loadFileAsString().indexOf("Current value reply not readable"),
              m_Logger->getLogFile().loadFileAsString().lastIndexOf("Current value reply not readable"));
}

TEST_F(CurrentStatusTest, ParameterChangesAreDeliveredOncePerDevice)
{
    struct Counter : public MessageHandler
    {
        Counter() : MessageHandler({ NetworkModelMessageTypes::OnDeviceParameterChange }) {}
        void OnMessage(MessageBaseClass*) override { ++count; }
        int count = 0;
    } counter;

    auto device = MakeDevice("BP5", 78);
    auto& status = device->m_CurrentStatus;
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_CurrentRole, "A");
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_CurrentIOSetting, "B");
    Dispatch();
    EXPECT_EQ(counter.count, 1) << "two changes before the bus delivered the first";
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_CurrentRole, "A");
    Dispatch();
    EXPECT_EQ(counter.count, 1) << "no change";
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_CurrentRole, "C");
    Dispatch();
    EXPECT_EQ(counter.count, 2);
}

TEST_F(CurrentStatusTest, UpTimeFallsBackToTheSupportData)
{
    auto device = MakeDevice("BP6", 78);
    auto& status = device->m_CurrentStatus;
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_UpTime, "");
    EXPECT_EQ(status.m_SupportDataInfo.m_DueTime > 0, true) << "an empty up time asks for the support data";
    status.RemoteApp_OnGeneralPurposeStringReply(0x8000104, R"({"UpTime":"3 d h 04:05:06.789"})");
    EXPECT_EQ(status.GetUpTime(), 273906789);

    // Without up time, the neighbour comes with the support data once the daisy chain was read.
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_DaisyChain, R"({"DownStreamMACAddr":"AA:BB"})");
    status.QueryDaisyChainInfo();
    EXPECT_EQ(CountDevlogLines(*device, "QueryDaisyChainInfo2"), 1);
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_UpTime, juce::String::repeatedString("9", 40));
    EXPECT_GT(status.GetUpTime(), 0) << "a hostile length neither wraps nor overflows";
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_UpTime, "12");
    EXPECT_EQ(status.GetUpTime(), 12);
    status.QueryDaisyChainInfo();
    EXPECT_EQ(CountDevlogLines(*device, "QueryDaisyChainInfo"), 2) << "one at construction, one now";
}
} // namespace
