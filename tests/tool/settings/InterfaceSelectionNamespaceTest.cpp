// The preferences in a test host with two adapters: "vtA" on segment 0, where two simulated devices run in a
// second host, and "vtB" on segment 1, where nothing answers. The interface page hears the devices through vtA
// only, so vtB is listed first and vtA appears inside a network group; the selection made there is stored on
// close and the network model connects on it. A library moved there gets the devices' configurations.
#include "document/SystemFile.h"
#include "foundation/NSLogger.h"
#include "network/NetworkModel.h"
#include "tests/network/NetworkModelFixture.h"
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"
#include "tests/tool/settings/SettingsFixture.h"
#include "tests/widgets/ToolkitFixture.h"
#include "tool/settings/PopupSettings_LibraryPath.h"
#include "tool/shell/MultiTarvikManager.h"

namespace
{
using settingstest::Lines;
using testsupport::TestNetwork;

const juce::String kAdapterA = "vtA Ethernet [Fixed IP, 10.77.1.1]";
const juce::String kAdapterB = "vtB Ethernet [Fixed IP, 10.77.2.1]";
const juce::String kUnplugged = "usb7 Ethernet [DHCP, 192.168.7.20]";

class InterfaceSelectionNamespaceTest : public settingstest::SettingsTest
{
protected:
    void SetUp() override
    {
        std::string reason;
        if (! TestNetwork::CanCreate(reason))
            GTEST_SKIP() << reason;
        m_Net = std::make_unique<TestNetwork>(2, std::vector<std::string> { "vtA", "vtB" });
        ASSERT_TRUE(m_Net->IsReady()) << m_Net->GetError();
        // The devices' host stays off segment 1.
        ASSERT_EQ(testsupport::RunCommand({ "ip", "-n", m_Net->GetNamespace(1), "addr", "flush", "dev", "vtB" }), 0);
        m_Enter = std::make_unique<TestNetwork::ScopedEnter>(*m_Net, 0);
        ASSERT_TRUE(m_Enter->IsOK());

        m_Logger = std::make_unique<NSLogger>(Folder(), "InterfaceSelectionTest", "2.05.0030");
        m_Model = std::make_unique<NetworkModel>(&m_Handler);
        // The main component's steps: the suspend disconnects, the resume reconnects 200 ms later.
        m_Owner.onSuspend = [this] { m_Model->_Disconnect(false); };
        m_Owner.onResume = [this] { m_Reconnect.startTimer(200); };
    }

    void TearDown() override
    {
        while (m_Popups->GetView().GetStackSize() > 0)
            m_Popups->GetView().Pop();
        // A reconnect still due when the test ends (closing the settings asks for one) is dropped.
        m_Reconnect.stopTimer();
        m_Model.reset();
        m_Sims.clear();
        m_Logger.reset();
        m_Enter.reset();
        m_Net.reset();
    }

    void StartDevice(const std::string& name, const std::string& id, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = { "--name", name, "--model", "78", "--system", "Show", "--instance-id", id };
        args.insert(args.end(), extra.begin(), extra.end());
        m_Sims.push_back(std::make_unique<nettest::DevSimProcess>(*m_Net, 1, args));
        ASSERT_TRUE(m_Sims.back()->WaitForLine("READY"));
    }

    juce::String EngineInterfaces()
    {
        return juce::String::fromUTF8(m_Model->GetEngine().GetInterfaces().ToString().c_str());
    }

    /** The model's handler keeps the selection in the settings, as the main component's does. */
    struct Handler : networktest::ScriptedHandler
    {
        juce::StringArray GetSelectedNetworkInterfacesFullNames() override
        {
            return TarvikSettings::HasNetworkInterfacesOff() ? juce::StringArray()
                                                             : TarvikSettings::GetNetworkInterfaces();
        }
        juce::StringArray GetExcludedNetworkInterfacesFullNames() override
        {
            return TarvikSettings::GetNetworkInterfacesOff();
        }
        void ClearSelectedNetworkInterfacesFullNames() override { TarvikSettings::ClearNetworkInterfaceChoice(); }
    };

    std::unique_ptr<TestNetwork> m_Net;
    std::unique_ptr<TestNetwork::ScopedEnter> m_Enter;
    std::vector<std::unique_ptr<nettest::DevSimProcess>> m_Sims;
    std::unique_ptr<NSLogger> m_Logger;
    Handler m_Handler;
    std::unique_ptr<NetworkModel> m_Model;
    /** The main component's delayed reconnect, owned here so that one still due at the end goes with the test. */
    struct Reconnect : juce::Timer
    {
        explicit Reconnect(InterfaceSelectionNamespaceTest& test) : m_Test(test) {}
        void timerCallback() override
        {
            stopTimer();
            if (m_Test.m_Model != nullptr)
                m_Test.m_Model->_Connect(false);
        }
        InterfaceSelectionNamespaceTest& m_Test;
    } m_Reconnect { *this };
};

TEST_F(InterfaceSelectionNamespaceTest, TheUnheardInterfaceComesFirstTheNetworkGroupFollowsAndTheChoiceIsUsed)
{
    // The tool runs connected on every interface, as it started.
    m_Model->_Connect(false);
    ASSERT_TRUE(m_Model->GetEngine().IsConnected());
    EXPECT_EQ(EngineInterfaces(), kAdapterA + "; " + kAdapterB);
    // A selection stored meanwhile, as older versions did, names an adapter that this host does not have.
    TarvikSettings::SetNetworkInterfaces({ kUnplugged });

    PopupManager::ShowPopup(m_Popup.get());
    EXPECT_FALSE(m_Model->GetEngine().IsConnected()) << "the popup listens itself while the model is off";
    auto* page = m_Popup->GetInterfacePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetListeningCount(), 2);
    EXPECT_EQ(Rows(page->GetList()), Lines({ "ENABLE ALL [x]", kAdapterA + " [x]", kAdapterB + " [x]" }))
        << "before anything is heard, in natural order, all ticked as nothing stored is present";
    EXPECT_TRUE(page->GetRemainingStoredNames().isEmpty()) << "an absent interface is searched when it comes";
    m_Loop.RunFor(100);
    Screenshot("interfaces_before");

    // The devices come once the model is off: one that answered the model's connect in the moment before the
    // popup would still reach it through its queue.
    StartDevice("BP One", "a1a1a1a1a1a1a1a10123456789abcdef");
    StartDevice("BP Two", "b2b2b2b2b2b2b2b20123456789abcdef");

    // Both devices are heard through vtA only: vtB stays on no network and moves first.
    const juce::StringArray grouped { "ENABLE ALL [x]", kAdapterB + " [x]", "NETWORK 1 [x]", kAdapterA + " [x]" };
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            return Rows(page->GetList()) == grouped && ! page->GetPhysicalNetworks().GetPhysicalNetworks().empty()
                   && page->GetPhysicalNetworks().GetPhysicalNetworks()[0].deviceCount == 2;
        },
        20000))
        << Rows(page->GetList()).joinIntoString(" | ");
    const auto& rows = page->GetList().GetRows();
    EXPECT_EQ(rows[1]->id, 101);
    EXPECT_EQ(rows[1]->minIndent, 2) << "at the indent of the interfaces inside a group";
    EXPECT_EQ(rows[2]->id, -1);
    EXPECT_EQ(rows[3]->id, 100);
    EXPECT_EQ(rows[3]->depth, 2);
    EXPECT_EQ(page->getHeight(), 4 * 35);
    m_Loop.RunFor(200);
    const auto shot = Screenshot("interfaces_grouped");
    EXPECT_TRUE(shot.existsAsFile());

    // The grouping is the page's own: the model, disconnected, heard nothing.
    EXPECT_TRUE(m_Model->GetPhysicalNetworks().GetPhysicalNetworks().empty());

    // The user keeps only the network's interface and closes.
    auto& list = page->GetList();
    list.listBoxItemClicked(1, widgetstest::MouseAt(list, { 10.0f, 10.0f }));
    EXPECT_EQ(Rows(list), Lines({ "ENABLE ALL [-]", kAdapterB + " [ ]", "NETWORK 1 [x]", kAdapterA + " [x]" }));
    Screenshot("interfaces_chosen");
    EXPECT_EQ(TarvikSettings::GetNetworkInterfaces(), juce::StringArray(kUnplugged))
        << "nothing is stored before close";

    ClickClose();
    EXPECT_EQ(TarvikSettings::GetNetworkInterfacesOff(), juce::StringArray(kAdapterB))
        << "what is stored is the interface turned off";
    EXPECT_TRUE(TarvikSettings::GetNetworkInterfaces().isEmpty()) << "the older list is retired";
    EXPECT_EQ(m_Owner.resumed, 1);

    // The model reconnects on the stored choice: vtA alone, and meets the devices there.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Model->GetEngine().IsConnected(); }, 5000));
    EXPECT_EQ(EngineInterfaces(), kAdapterA);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Model->GetAllDevices().size() == 2; }, 20000));

    // Opened again, the list starts from what was stored: vtA ticked, vtB not.
    PopupManager::ShowPopup(m_Popup.get());
    page = m_Popup->GetInterfacePage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return Rows(page->GetList()).size() == 4; }, 20000));
    EXPECT_EQ(Rows(page->GetList()),
              Lines({ "ENABLE ALL [-]", kAdapterB + " [ ]", "NETWORK 1 [x]", kAdapterA + " [x]" }));
    ClickClose();
    EXPECT_EQ(TarvikSettings::GetNetworkInterfacesOff(), juce::StringArray(kAdapterB));
}
} // namespace

namespace
{
/** The main component's part the manager asks of it: no box, no copy of its own. */
struct QuietOwner : MultiTarvikManager::Owner
{
    bool CheckIFRiskOfDataLost(const juce::String&) override { return true; }
    juce::File FindNewestRemoteCopyForName(const juce::String&) override { return {}; }
};

TEST_F(InterfaceSelectionNamespaceTest, ALibraryMovedInThePreferencesGetsTheDevicesConfigurations)
{
    // A device serves its configuration of the system "Show".
    SystemFile::Ptr document(new SystemFile());
    document->m_SystemName = "Show";
    juce::MemoryBlock json;
    document->SaveToJSONString(json, true);
    const auto served = Folder().getChildFile("served.rlns");
    ASSERT_TRUE(served.replaceWithData(json.getData(), json.getSize() - 1));
    const juce::uint32 hash = 0x5EED0004;
    StartDevice(
        "BP One", "a1a1a1a1a1a1a1a10123456789abcdef",
        { "--config-hash", std::to_string(hash), "--serve", "257:0:" + served.getFullPathName().toStdString() });
    const auto remoteCopy = [&] {
        return TarvikSettings::GetRemoteConfigurationCacheDirectory().getChildFile(
            juce::String::toHexString(static_cast<juce::int64>(hash)) + ".rlns");
    };
    m_Model->_Connect(false);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return remoteCopy().existsAsFile(); }, 20000));

    // The user moves the library and closes.
    PopupManager::ShowPopup(m_Popup.get());
    const auto moved = Folder().getChildFile("moved library");
    Type(m_Popup->GetLibraryPage()->GetEditor(), moved.getFullPathName());
    ClickClose();
    ASSERT_EQ(TarvikSettings::GetLibraryFolder(), moved);

    // Reconnected, the model pulls the device's configuration into the new library's cache, where the open
    // dialog and the overwrite with a remote copy look for it.
    ASSERT_TRUE(m_Loop.RunUntil([&] { return remoteCopy().existsAsFile(); }, 20000));
    EXPECT_EQ(m_Model->GetRemoteSystemFileCache().GetFolder().getFullPathName(),
              moved.getChildFile("RemoteConfigCache").getFullPathName());
    QuietOwner owner;
    MultiTarvikManager manager(owner);
    manager.OverwriteLocalFileWithRemoteCopy(hash);
    ASSERT_NE(manager.GetSystemFile(), nullptr);
    EXPECT_EQ(manager.GetSystemFile()->m_SystemName, "Show");
    EXPECT_TRUE(moved.getChildFile("Show.rlns").existsAsFile()) << "the library keeps the copy";
}

TEST_F(InterfaceSelectionNamespaceTest, AListenerThatCannotStartIsTriedAgainWithoutHoldingTheWindow)
{
    // An address the host gets only later: until then its listener cannot join the discovery group.
    CNM::NetworkInterface later;
    later.m_Name = "vtB Ethernet";
    later.m_Address = CNM::IPAddress(10, 77, 2, 9);
    later.m_Mask = CNM::IPAddress(255, 255, 255, 0);
    later.m_Network = CNM::IPAddress(10, 77, 2, 0);
    const auto started = juce::Time::getMillisecondCounter();
    PopupSettings_InterfaceSelection page(nullptr,
                                          [&](std::vector<CNM::NetworkInterface>& result) { result.push_back(later); });
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 2000u) << "no wait for the retries";
    EXPECT_EQ(page.GetListenerCount(), 1);
    EXPECT_EQ(page.GetListeningCount(), 0);
    m_Loop.RunFor(500);
    EXPECT_EQ(page.GetListeningCount(), 0);

    ASSERT_EQ(
        testsupport::RunCommand({ "ip", "-n", m_Net->GetNamespace(0), "addr", "add", "10.77.2.9/24", "dev", "vtB" }),
        0);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return page.GetListeningCount() == 1; }, 3000));

    // What it hears now is grouped: the device host joins segment 1.
    ASSERT_EQ(testsupport::RunCommand(
                  { "ip", "-n", m_Net->GetNamespace(1), "addr", "add", m_Net->GetAddress(1, 1) + "/24", "dev", "vtB" }),
              0);
    StartDevice("BP One", "a1a1a1a1a1a1a1a10123456789abcdef");
    const juce::String name = "vtB Ethernet [Fixed IP, 10.77.2.9]";
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] {
            return Rows(page.GetList()) == Lines({ "ENABLE ALL [x]", "NETWORK 1 [x]", name + " [x]" });
        },
        20000))
        << Rows(page.GetList()).joinIntoString(" | ");
}
} // namespace
