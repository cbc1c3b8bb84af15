// The tool's answers to the scenario tasks read the device objects: their polled status, their state machine.
#include "scenarios/NMDST_NetworkModelAccess.h"
#include "tests/network/NetworkModelFixture.h"
#include "tests/scenarios/ScenariosFixture.h"
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/look/ImageResources.h"
#include "widgets/markup/HTMLEditor.h"
#include "widgets/popups/PopupInfo.h"
#include "widgets/popups/PopupManager.h"

namespace
{
constexpr int GPSID_NetworkSettings = 0x8000002;
constexpr int GPSID_RLN_SupportData = 0x8000104;
constexpr int GPSID_RLN_UpTime = 0x800010B;

using NetworkModelAccessTest = scenariostest::ScenariosTest;

TEST_F(NetworkModelAccessTest, AnswersComeFromTheDevicesStatusAndStateMachine)
{
    NMDST_NetworkModelAccess access;
    NetworkModelDevice::Ptr device = new NetworkModelDevice(nullptr);
    auto& status = device->m_CurrentStatus;

    // Nothing answered yet: neither network settings nor up time are available.
    bool dhcp = false;
    juce::String settings;
    juce::int64 upTime = -1;
    EXPECT_FALSE(access.GetNetworkSettings(*device, dhcp, settings));
    EXPECT_FALSE(access.GetUpTime(*device, upTime));

    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_NetworkSettings, "1,10.0.0.5,255.0.0.0,10.0.0.1");
    ASSERT_TRUE(access.GetNetworkSettings(*device, dhcp, settings));
    EXPECT_TRUE(dhcp);
    EXPECT_EQ(settings, "1,10.0.0.5,255.0.0.0,10.0.0.1");
    access.QueryNetworkSettings(*device);
    EXPECT_FALSE(access.GetNetworkSettings(*device, dhcp, settings)) << "asked again: not valid until the reply";

    // A device without an up-time reply tells its up time in its support data; one that replied, there.
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_SupportData, "{\"UpTime\":\"1 d 00h 01:00:02.500\"}");
    ASSERT_TRUE(access.GetUpTime(*device, upTime));
    EXPECT_EQ(upTime, 86400000 + 3600000 + 2500);
    status.RemoteApp_OnGeneralPurposeStringReply(GPSID_RLN_UpTime, "5000");
    ASSERT_TRUE(access.GetUpTime(*device, upTime));
    EXPECT_EQ(upTime, 5000);
    access.QueryUpTimeInfo(*device);
    EXPECT_FALSE(access.GetUpTime(*device, upTime)) << "asked again after a reset: the old value does not count";

    {
        const juce::ScopedLock sl(status.m_Lock);
        status.DaisyChainNodeType = 3;
    }
    EXPECT_EQ(access.GetDaisyChainNodeType(*device), 3);

    // The tool status is the state machine's, with its rules.
    access.SetTarvikStatus(*device, KS_ResetPending, 0.0f);
    EXPECT_EQ(device->GetTarvikStatus(), KS_ResetPending);
    access.SetTarvikStatus(*device, KS_Idle, 0.0f);
    EXPECT_EQ(device->GetTarvikStatus(), KS_ResetPending);
    m_Loop.RunFor(10); // the status messages hold the device
}

using NetworkModelAccessAccessibilityTest = networktest::NetworkModelTest;

TEST_F(NetworkModelAccessAccessibilityTest, ADeviceIsAccessibleOnlyThroughAnAdapterThatHeardIt)
{
    NMDST_NetworkModelAccess access;
    auto identity = networktest::MakeIdentity("Station", 2, 77, 7);
    CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app(
        new CNM::RemoteApp(1, identity, "host", CNM::IPAddress(10, 77, 1, 9), 10201, nullptr, nullptr, nullptr));
    NetworkModelDevice::Ptr device = new NetworkModelDevice(app);
    EXPECT_FALSE(access.IsDeviceAccessible(*device)) << "no network model";

    m_Model = std::make_unique<NetworkModel>(&m_Handler);
    EXPECT_FALSE(access.IsDeviceAccessible(*device)) << "heard through no adapter";

    // Heard through an adapter this host no longer has: its subnet is unknown, and such a device counts as
    // reachable.
    m_Model->GetPhysicalNetworks().OnDiscovery(identity.InstanceID, "gone0 Ethernet [Fixed IP, 10.99.0.1]");
    EXPECT_TRUE(access.IsDeviceAccessible(*device));
    m_Model->GetPhysicalNetworks().Clear();
    EXPECT_FALSE(access.IsDeviceAccessible(*device));
    m_Loop.RunFor(10);
}

using NetworkModelAccessBoxTest = widgetstest::ToolkitTest;

// The reset wait names the devices it gave up in a box of the tool's own, shown without waiting, the names as
// the devices wrote them.
TEST_F(NetworkModelAccessBoxTest, AMessageIsABoxOfTheToolWithTheNamesAsWritten)
{
    juce::Component main;
    main.setSize(1000, 700);
    PopupManager popups(&main);
    NMDST_NetworkModelAccess access;
    access.ShowMessage("Restart", "These devices did not come back after the restart:\nBP<b>1</b>\nBP & 2");

    ASSERT_EQ(popups.GetMessageBoxes().GetCount(), 1);
    auto* box = popups.GetMessageBoxes().Get(0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTitleLabel().text, "RESTART");
    EXPECT_EQ(box->GetIcon().GetImageID(), ImageResources::IMG_Warning);
    EXPECT_EQ(box->GetBody().document.sourceText,
              "<div>THESE DEVICES DID NOT COME BACK AFTER THE RESTART:<br>BP&lt;B&gt;1&lt;/B&gt;<br>BP &amp; 2</div>");
    EXPECT_EQ(box->GetButtonTexts(), juce::StringArray({ "OK" }));
}
} // namespace
