// The devices page on the tool's network model in a test host, with simulated devices and a plain host in
// others (root only, skipped otherwise): which devices it lists, a ping answered by another host, and closing
// the popup while pings are still out.
#include "document/SystemFile.h"
#include "tests/network/OnlineDeviceFixture.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_DeviceItem.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices.h"

namespace
{
using Page = PopupAdvancedNetworkSettings_PageDevices;

KIP IP(const std::string& text, int kind = KIP::Kind_Plain)
{
    KIP ip(kind);
    ip.SetFromString(text);
    return ip;
}

/** Hosts 1 to 3: devices of the open system; host 4: a device of another; host 5: a host that only answers pings. */
class PageDevicesNamespaceTest : public networktest::OnlineDeviceTest
{
protected:
    int HostCount() const override { return 6; }

    void SetUp() override
    {
        networktest::OnlineDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        StartDevice(1, "AdvNet Beltpack 1", {}, "AdvNetShow", "78");
        StartDevice(2, "AdvNet Speaker 2", {}, "AdvNetShow", "77");
        StartDevice(3, "AdvNet Desk 3", {}, "AdvNetShow", "80");
        StartDevice(4, "AdvNet Other 4", {}, "AdvNetTour", "78");
        Connect();
        if (HasFatalFailure())
            return;
        for (auto* name : { "AdvNet Beltpack 1", "AdvNet Speaker 2", "AdvNet Desk 3", "AdvNet Other 4" })
            ASSERT_NE(Meet(name), nullptr) << name;
        auto& networks = m_Model->GetPhysicalNetworks();
        ASSERT_TRUE(m_Loop.RunUntil(
            [&] {
                m_Model->EnsureCurrentPhysicalNetworkIsHostingSystem("AdvNetShow");
                const auto active = networks.GetActivePhysicalNetworkSignature();
                return active != 0 && networks.GetDeviceInstancesForPhysicalNetworkSignature(active).size() == 4;
            },
            20000));

        m_Document = new SystemFile();
        m_Document->m_SystemName = "AdvNetShow";
        m_Document->m_ManualIPForDevices = true;
        m_Document->m_NetworkAddress = IP("10.77.1.0");
        m_Document->m_NetworkMask = IP("255.255.255.0");
        m_Document->m_Gateway = IP("0.0.0.0", KIP::Kind_NullAllowed);
        m_Document->m_IPRangeStart = IP("10.77.1.100", KIP::Kind_NullAllowed);
        m_Document->m_IPRangeEnd = IP("10.77.1.200", KIP::Kind_NullAllowed);
        m_Popup = std::make_unique<PopupAdvancedNetworkSettings>();
        m_Popup->setSize(1000, 700);
        m_Popup->OnSystemDataChange(m_Document);
        m_Popup->OnShow();
    }

    void TearDown() override
    {
        m_Popup.reset();
        m_Document = nullptr;
        networktest::OnlineDeviceTest::TearDown();
    }

    Page* DevicesPage() const { return dynamic_cast<Page*>(m_Popup->GetPages()[0]); }

    std::unique_ptr<PopupAdvancedNetworkSettings> m_Popup;
    SystemFile::Ptr m_Document;
};
} // namespace

TEST_F(PageDevicesNamespaceTest, ListsTheSystemsDevicesAndHearsAnotherHost)
{
    auto* page = DevicesPage();
    ASSERT_NE(page, nullptr);
    auto& list = page->GetDevices();
    juce::StringArray names;
    for (int i = 0; i < list.GetNumRows(); ++i)
        names.add(list.GetRow(i)->m_NameLabel.getText());
    names.sort(false);
    EXPECT_EQ(names.joinIntoString(","), "AdvNet Beltpack 1,AdvNet Desk 3,AdvNet Speaker 2");
    for (auto* name : { "AdvNet Beltpack 1", "AdvNet Desk 3", "AdvNet Speaker 2" })
        EXPECT_TRUE(list.GetStoredAddress(name).startsWith("10.77.1.1")) << list.GetStoredAddress(name);

    // The plain host's address: taken by nobody in the list, but something answers it.
    auto* row = list.GetRow(0);
    const auto plainHost = m_Net->GetAddress(5);
    row->m_AddressEditor.SetIP(IP(plainHost));
    row->OnChange(&row->m_AddressEditor);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return row->GetErrorText() == "This IP is in use"; }, 30000))
        << row->GetErrorText().toStdString() << " " << list.m_PingTask.GetError();
    EXPECT_FALSE(page->CanSwitchToAnotherContext());
}

TEST_F(PageDevicesNamespaceTest, ClosingWithPingsOutstanding)
{
    auto* page = DevicesPage();
    ASSERT_NE(page, nullptr);
    // Nobody holds these: each echo waits for its reply until its time is up.
    for (int i = 150; i < 160; ++i)
        page->GetDevices().Ping("10.77.1." + juce::String(i));
    m_Loop.RunFor(100);
    m_Popup->OnClose();
    EXPECT_TRUE(m_Popup->GetPages().isEmpty());
    // Shown again, a new page starts its own pings.
    m_Popup->OnShow();
    ASSERT_NE(DevicesPage(), nullptr);
    EXPECT_EQ(DevicesPage()->GetDevices().GetNumRows(), 3);
}
