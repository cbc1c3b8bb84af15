/*
 * Runs a NetworkModel on host 0 of a four-host test network against simulated devices started as
 * separate processes on hosts 1 to 3. A test first waits for a simulator's READY line, then
 * connects the model and pumps the message loop until the devices appear and their status timers
 * are armed. From there it reads the polled values, writes new ones and resets devices, checking
 * what comes back over the network. The polled values are shared with code that runs outside the
 * test body, so the tests read the fields under the owning object's lock and wait with RunUntil
 * instead of assuming an answer has arrived.
 */
#include "network/CNMWrapperMessages.h"
#include "network/NetworkModelDevice.h"
#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"

namespace
{
using testsupport::TestNetwork;

constexpr int GPSID_RLN_CurrentRole = 0x8000102;
constexpr int GPSID_RLN_CurrentUser = 0x8000106;

// Owns the network and the entry into host 0; the model itself is created by the test body, after
// its simulators are up.
class DevicePollingNamespaceTest : public networktest::NetworkModelTest
{
protected:
    void SetUp() override
    {
        // Where the network cannot be created the test is skipped with the reason, not failed.
        // GoogleTest still calls TearDown after a skip, so TearDown has to cope with pointers that
        // were never filled.
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        m_Net = std::make_unique<TestNetwork>(4);
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        // Entering host 0 comes before a test creates its model, so the model's traffic starts
        // from there. The simulators take the indices 1 to 3.
        m_Enter = std::make_unique<TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());
        SetWorkingMode(WM_Test);
        // The folders are set before devices exist because the polling test later reads a device's
        // m_DevlogFile back from disk.
        NetworkModelDevice::SetFolders(Folder().getChildFile("Log"), Folder().getChildFile("Debug"));
        Folder().getChildFile("Log").createDirectory();
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the model goes while its folders and host are still in place,
        // and the entry is left before the network it refers to is destroyed.
        m_Model.reset();
        NetworkModelDevice::SetFolders({}, {});
        m_Enter.reset();
        m_Net.reset();
    }

    // Scans the current device list by instance name and gives nullptr when there is no match, so
    // it can also serve as a wait condition.
    NetworkModelDevice::Ptr Find(const juce::String& name)
    {
        for (auto* d : m_Model->GetDevices().GetDevices())
            if (d->GetInstanceName() == name)
                return d;
        return nullptr;
    }

    // True when no device differs from the wanted state, which includes an empty list; callers
    // therefore wait for the expected devices first. With some timers armed and others not, both
    // AllPolling(true) and AllPolling(false) are false.
    bool AllPolling(bool polling)
    {
        for (auto* d : m_Model->GetDevices().GetDevices())
            if (d->m_CurrentStatus.IsArmed() != polling)
                return false;
        return true;
    }

    juce::String Text(NetworkModelDevice& device, NetworkModelDeviceCurrentStatus::CurrentValue& value)
    {
        // The lock covers both the flag and the text, so they belong together. The marker makes a
        // value that never arrived look different from an empty one in a failure message.
        const juce::ScopedLock sl(device.m_CurrentStatus.m_Lock);
        return value.m_Valid ? value.m_Text : juce::String("<not valid>");
    }

    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
};

TEST_F(DevicePollingNamespaceTest, PollingPausesWhileTheSetChangesAndDevicesAnswer)
{
    nettest::DevSimProcess beltpack(*m_Net, 1, { "--name", "BP-A", "--model", "78", "--system", "Show" });
    nettest::DevSimProcess wireless(
        *m_Net, 2, { "--name", "KN-B", "--model", "79", "--system", "Show", "--status-word", "0x00020011" });
    ASSERT_TRUE(beltpack.WaitForLine("READY"));
    ASSERT_TRUE(wireless.WaitForLine("READY"));

    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    m_Model->_Connect(false);
    // The list size is awaited before the timers, since AllPolling would already hold for an empty
    // list.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Model->GetDevices().GetDevices().size() == 2; }, 15000))
        << m_Recorder->Count(0x3001) << " new applications reported";
    ASSERT_TRUE(m_Loop.RunUntil([&] { return AllPolling(true); }, 3000));

    // Three more devices from one process: while they arrive nobody is polled, and everybody is again
    // 500 ms after the last of them.
    nettest::DevSimProcess stations(*m_Net, 3,
                                    { "--name", "KN-C", "--model", "77", "--system", "Show", "--count", "3" });
    ASSERT_TRUE(stations.WaitForLine("READY"));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Model->GetDevices().GetDevices().size() == 5; }, 15000));
    EXPECT_TRUE(AllPolling(false));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return AllPolling(true); }, 3000));

    auto bp = Find("BP-A"), kn = Find("KN-B"), c2 = Find("KN-C-2");
    ASSERT_NE(bp, nullptr);
    // The pause as the model itself logged it: from the suspension to the resumption, which a late timer can
    // only make longer. (The bus's report of a change may come late on a busy machine, so it cannot time it.)
    int suspended = -1, resumed = -1;
    // Keeps the last suspension in the log and the first resumption after it; earlier pairs from
    // the first two devices' arrival are overwritten.
    for (const auto& line : juce::StringArray::fromLines(bp->m_DevlogFile.loadFileAsString()))
    {
        juce::StringArray time;
        // The part before ">" must split into four numbers: hours, minutes, seconds and
        // milliseconds. For example, 12:00:01:250 becomes 43201250 ms. Lines that do not split
        // this way are skipped.
        time.addTokens(line.upToFirstOccurrenceOf(">", false, false), ":", {});
        if (time.size() != 4)
            continue;
        const int ms = ((time[0].getIntValue() * 60 + time[1].getIntValue()) * 60 + time[2].getIntValue()) * 1000
                       + time[3].getIntValue();
        // A new suspension also forgets the resumption found so far, so the two values cannot come
        // from different pauses.
        if (line.endsWith("Current Status timer suspended"))
            suspended = ms, resumed = -1;
        else if (line.endsWith("Current Status timer resume") && suspended >= 0 && resumed < 0)
            resumed = ms;
    }
    ASSERT_GE(suspended, 0);
    ASSERT_GE(resumed, 0);
    // The log holds only the time of day, so a pause across midnight gives a negative difference.
    // Suspended at 86399800 and resumed at 400 gives -86399400, and adding a day modulo a day
    // yields 600.
    EXPECT_GE((resumed - suspended + 86400000) % 86400000, 500);

    ASSERT_NE(kn, nullptr);
    ASSERT_NE(c2, nullptr);
    // One process started with a count of 3 shows up as three devices with numbered names, and
    // they must not share an instance ID.
    EXPECT_NE(Find("KN-C-1")->GetInstanceID(), Find("KN-C-3")->GetInstanceID());
    EXPECT_TRUE(bp->m_DevlogFile.loadFileAsString().contains("> Current Status timer suspended"));

    // The defaults of each model arrive in the reply formats the tool reads.
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            {
                // The inner scope releases this lock before the one of c2 is taken, so the two are
                // not nested.
                const juce::ScopedLock sl(bp->m_CurrentStatus.m_Lock);
                // The beltpack's network settings are polled in their own turn, maybe after the others.
                if (bp->m_CurrentStatus.m_NetworkSettings.m_SubnetMask.ToString() == "0.0.0.0"
                    || ! bp->m_CurrentStatus.m_DaisyChainInfo.m_Valid)
                    return false;
            }
            const juce::ScopedLock sl(c2->m_CurrentStatus.m_Lock);
            return c2->m_CurrentStatus.m_InterconnectStateInfo.m_Valid
                   && kn->m_CurrentStatus.GetCurrentMemberUser(7).isNotEmpty();
        },
        15000));
    EXPECT_EQ(Text(*bp, bp->m_CurrentStatus.m_RoleInfo), "Beltpack");
    EXPECT_EQ(Text(*c2, c2->m_CurrentStatus.m_InterconnectPatchInfo), "No Patch");
    EXPECT_EQ(kn->m_CurrentStatus.GetCurrentMemberUser(4), "User-4");
    EXPECT_EQ(kn->m_CurrentStatus.GetCurrentMemberClientName(7), "Client-7");
    {
        const juce::ScopedLock sl(bp->m_CurrentStatus.m_Lock);
        EXPECT_EQ(bp->m_CurrentStatus.m_NetworkSettings.m_IP.ToString(), juce::String(m_Net->GetAddress(1)));
        EXPECT_EQ(bp->m_CurrentStatus.m_NetworkSettings.m_SubnetMask.ToString(), "255.255.255.0");
        EXPECT_TRUE(bp->m_CurrentStatus.m_DaisyChainInfo.m_Valid);
    }
    EXPECT_GT(bp->m_CurrentStatus.GetUpTime(), 0);
    {
        // The status word belongs to the remote app and has that object's own lock, not the lock
        // of the current status. The expected value is the one given on the simulator's command
        // line.
        CNM::ScopedLock l(kn->GetRemoteApp()->m_Lock);
        EXPECT_EQ(kn->GetRemoteApp()->m_StatusWord, 0x00020011u);
    }

    // Ready strictly more than 2000 ms after it was first heard, and not while a reset is pending or running.
    juce::uint32 firstHeard = 0;
    {
        // The start time is copied out so that the readiness checks run without this lock held.
        // Passing them an explicit time tests the exact limit, 2000 against 2001 ms, without
        // depending on how fast the test runs.
        CNM::ScopedLock l(bp->GetRemoteApp()->m_Lock);
        firstHeard = bp->GetRemoteApp()->m_PresenceStartMs;
    }
    EXPECT_FALSE(bp->IsReadyToCommunicateAt(firstHeard + 2000));
    EXPECT_TRUE(bp->IsReadyToCommunicateAt(firstHeard + 2001));
    bp->SetTarvikStatus(NetworkModelDevice::KS_ResetPending, 0.0f);
    EXPECT_FALSE(bp->IsReadyToCommunicateAt(firstHeard + 2001));
    // A pending reset is left only through the reset itself.
    bp->SetTarvikStatus(NetworkModelDevice::KS_Idle, 0.0f);
    EXPECT_EQ(bp->GetTarvikStatus(), (int) NetworkModelDevice::KS_ResetPending);
    // Going through KS_Resetting makes KS_Idle reachable again, and the same instant that was
    // refused above is now accepted.
    bp->SetTarvikStatus(NetworkModelDevice::KS_Resetting, 0.0f);
    bp->SetTarvikStatus(NetworkModelDevice::KS_Idle, 0.0f);
    EXPECT_TRUE(bp->IsReadyToCommunicateAt(firstHeard + 2001));
    // An immediate reset enters KS_Resetting within the call, so the status can be checked without
    // running the loop.
    c2->SendImmediateReset();
    EXPECT_EQ(c2->GetTarvikStatus(), (int) NetworkModelDevice::KS_Resetting);
    EXPECT_FALSE(c2->IsReadyToCommunicate());

    // Writes are stored and read back: a role over the device's connection, network settings by multicast.
    bp->SendGeneralPurposeString(GPSID_RLN_CurrentRole, "Director", false);
    KIP ip, mask, gateway;
    ip.SetFromString(juce::String(m_Net->GetAddress(1)));
    mask.SetFromString("255.255.255.0");
    gateway.SetFromString("10.77.1.254");
    bp->_SendNetworkConfig(false, ip, mask, gateway);
    kn->SendIndexedGeneralPurposeString(5, GPSID_RLN_CurrentUser, "Zoe", false);
    // Gives the three writes time to reach the simulators before the queries below ask for the
    // values again.
    m_Loop.RunFor(500);
    {
        const juce::ScopedLock sl(kn->m_CurrentStatus.m_Lock);
        // Index 1 holds member 5, as the final check on GetCurrentMemberUser(5) relies on.
        // Clearing the text keeps the old name from being mistaken for the new one.
        kn->m_CurrentStatus.m_MemberUserInfo[1]->m_Text = {};
    }
    // The arguments are the old and the new flags. 0x20 is 1 << 5, so only the bit of member 5
    // differs.
    kn->m_CurrentStatus.QueryParametersAndStatusOnStatusChange(0x00, 0x20); // member 5 changed
    bp->m_CurrentStatus.QueryParametersAndStatusOnConfigChange();
    bp->m_CurrentStatus.QueryNetworkSettings();
    {
        const juce::ScopedLock sl(bp->m_CurrentStatus.m_Lock);
        bp->m_CurrentStatus.m_RoleInfo.m_Text = {}; // so that only the device's answer can bring it back
    }
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            // Both locks are held so that the flags of the two devices are judged at one moment.
            const juce::ScopedLock sl(bp->m_CurrentStatus.m_Lock);
            const juce::ScopedLock sl2(kn->m_CurrentStatus.m_Lock);
            return bp->m_CurrentStatus.m_RoleInfo.m_Valid && bp->m_CurrentStatus.m_NetworkSettings.m_Valid
                   && kn->m_CurrentStatus.m_MemberUserInfo[1]->m_Valid;
        },
        10000));
    EXPECT_EQ(kn->m_CurrentStatus.GetCurrentMemberUser(5), "Zoe");
    EXPECT_EQ(Text(*bp, bp->m_CurrentStatus.m_RoleInfo), "Director");
    EXPECT_EQ(bp->m_CurrentStatus.GetCurrentGateway().ToString(), "10.77.1.254");
}

TEST_F(DevicePollingNamespaceTest, ADeviceBackFromAQuickRestartLeavesResettingAndIsPolledAgain)
{
    // Five seconds of silence: back before the engine counts it lost altogether.
    nettest::DevSimProcess station(*m_Net, 1,
                                   { "--name", "KN-Q", "--model", "77", "--system", "Show", "--reset-after", "5000" });
    ASSERT_TRUE(station.WaitForLine("READY"));
    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    m_Model->_Connect(false);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Find("KN-Q") != nullptr; }, 15000));
    auto device = Find("KN-Q");
    // An uptime above 0 shows that a poll has been answered, so the reset below hits a device in
    // normal exchange and not one just discovered.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return AllPolling(true) && device->m_CurrentStatus.GetUpTime() > 0; }, 15000));

    device->SendImmediateReset();
    EXPECT_EQ(device->GetTarvikStatus(), (int) NetworkModelDevice::KS_Resetting);
    // Waits for the simulator's own word that it has returned before giving the model another 30
    // seconds to notice.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return station.HasLine("BACK"); }, 30000));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return device->GetTarvikStatus() != NetworkModelDevice::KS_Resetting; }, 30000))
        << "still resetting after the device came back";
    // The wait above ends on any status other than KS_Resetting, so the final one is checked
    // separately.
    EXPECT_EQ(device->GetTarvikStatus(), (int) NetworkModelDevice::KS_Idle);

    // Polled again (the poll pass runs only for a device ready to communicate), and it answers.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return device->IsReadyToCommunicate(); }, 15000));
    {
        // Text and flag are both cleared under the lock, so a valid role afterwards must come from
        // an answer received after the restart.
        const juce::ScopedLock sl(device->m_CurrentStatus.m_Lock);
        device->m_CurrentStatus.m_RoleInfo.m_Text = {};
        device->m_CurrentStatus.m_RoleInfo.m_Valid = false;
    }
    device->m_CurrentStatus.QueryParametersAndStatusOnConfigChange();
    EXPECT_TRUE(m_Loop.RunUntil(
        [&] {
            const juce::ScopedLock sl(device->m_CurrentStatus.m_Lock);
            return device->m_CurrentStatus.m_RoleInfo.m_Valid;
        },
        15000));
}
} // namespace
