// The advanced network settings popup over the tool's network model, with simulated devices in test hosts (root
// only, skipped otherwise): APPLY with fixed addresses synchronises the devices, which come back at their new
// addresses; two devices of one name block APPLY; the devices the synchronisation's precheck finds without an
// address open the popup for them alone.
#include "model/config/KDeviceInstance.h"
#include "scenarios/MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario.h"
#include "scenarios/NMDST_NetworkModelAccess.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "scenarios/NetworkModelScenarioMessages.h"
#include "tests/network/OnlineDeviceFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_DeviceItem.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices.h"
#include "tool/pages/look/MyLookAndFeel.h"
#include "widgets/popups/PopupInfo.h"
#include "widgets/popups/PopupManager.h"

namespace
{
const auto* const s_Display = testsupport::X11TestDisplay();

using Popup = PopupAdvancedNetworkSettings;
using Page = PopupAdvancedNetworkSettings_PageDevices;

const std::string kDHCP = "0x8000002=1,0.0.0.0,0.0.0.0,0.0.0.0";

KIP IP(const juce::String& text, int kind = KIP::Kind_Plain)
{
    KIP ip(kind);
    ip.SetFromString(text);
    return ip;
}

/** The scenario's questions answered as the user who overwrites the devices' configuration. */
class UserAccess : public NMDST_NetworkModelAccess
{
public:
    int ShowOkCancelBox(int, const juce::String&, const juce::String&, const juce::StringArray&, int) override
    {
        return 0;
    }
    void ShowMessageBox(int, const juce::String& title, const juce::String& markup, const juce::String&, bool) override
    {
        errors.add(title + ": " + markup);
    }
    void ShowMessage(const juce::String& title, const juce::String& text) override { errors.add(title + ": " + text); }

    juce::StringArray errors;
};

class TestRunner : public NetworkModelDeviceScenarios
{
public:
    TestRunner() : NetworkModelDeviceScenarios(std::make_unique<UserAccess>()) {}
    static std::unique_ptr<NetworkModelScenarioRunner> Make() { return std::make_unique<TestRunner>(); }
    UserAccess& User() { return static_cast<UserAccess&>(GetAccess()); }
};

/** Scenario ends and the precheck's requests for the popup. */
class Watcher : public MessageHandler
{
public:
    Watcher() : MessageHandler({ 0x400f, MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario::TypeId }) {}
    void OnMessage(MessageBaseClass* message) override
    {
        if (auto* end = dynamic_cast<NetworkModelMessages_OnScenarioEnd*>(message))
            ends.add(end->m_ScenarioName + (end->m_bCanceled ? " CANCELED" : " normal end"));
        else if (auto* show = dynamic_cast<MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario*>(message))
            requests.add(show->m_DeviceIDs);
    }
    juce::StringArray ends;
    juce::Array<juce::Array<CNM::InstanceID>> requests;
};

class AdvNetApplyNamespaceTest : public networktest::OnlineDeviceTest
{
protected:
    int HostCount() const override { return 4; }

    void SetUp() override
    {
        NetworkModelScenarioRunner::SetFactory(&TestRunner::Make);
        juce::LookAndFeel::setDefaultLookAndFeel(m_LookAndFeel.get());
        OnlineDeviceTest::SetUp();
        m_Main.setSize(1280, 800);
        m_Manager = std::make_unique<PopupManager>(&m_Main);
    }

    void TearDown() override
    {
        m_Manager.reset();
        m_Popup.reset();
        OnlineDeviceTest::TearDown();
        NetworkModelScenarioRunner::SetFactory(nullptr);
        m_Document = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    }

    TestRunner& Runner() { return *static_cast<TestRunner*>(NetworkModelDeviceScenarios::m_pInstance); }

    /** A system on 10.77.1.0/24, saved as a file and opened from it (APPLY saves it). */
    void LoadDocument(bool fixed, const char* start = "10.77.1.100", const char* end = "10.77.1.200")
    {
        const auto file = Folder().getChildFile("Apply.rlns");
        SystemFile::Ptr made = new SystemFile();
        made->m_SystemName = "Apply";
        made->m_ManualIPForDevices = fixed;
        made->m_NetworkAddress = IP("10.77.1.0");
        made->m_NetworkMask = IP("255.255.255.0");
        made->m_Gateway = IP("10.77.1.254", KIP::Kind_NullAllowed);
        made->m_IPRangeStart = IP(start, KIP::Kind_NullAllowed);
        made->m_IPRangeEnd = IP(end, KIP::Kind_NullAllowed);
        ASSERT_TRUE(made->SaveToJSONFile(file, true));
        m_Document = new SystemFile();
        ASSERT_TRUE(m_Document->LoadFromJSONFile(file, true));
    }

    /** Waits until the model's active network holds this many devices of the system. */
    void WaitForSystemDevices(int count)
    {
        auto& networks = m_Model->GetPhysicalNetworks();
        ASSERT_TRUE(m_Loop.RunUntil(
            [&] {
                m_Model->EnsureCurrentPhysicalNetworkIsHostingSystem("Apply");
                const auto active = networks.GetActivePhysicalNetworkSignature();
                return active != 0
                       && (int) networks.GetDeviceInstancesForPhysicalNetworkSignature(active).size() == count;
            },
            20000));
    }

    void Show(const juce::Array<CNM::InstanceID>& missing = {})
    {
        m_Popup = std::make_unique<Popup>();
        m_Popup->OnSystemDataChange(m_Document);
        if (! missing.isEmpty())
            m_Popup->ConfigureForDevicesMissingFixedIP(missing);
        PopupManager::ShowPopup(m_Popup.get());
    }

    Page* DevicesPage() const
    {
        return m_Popup == nullptr || m_Popup->GetPages().isEmpty() ? nullptr
                                                                   : dynamic_cast<Page*>(m_Popup->GetPages()[0]);
    }

    juce::StringArray RowNames()
    {
        juce::StringArray names;
        if (auto* page = DevicesPage())
            for (int i = 0; i < page->GetDevices().GetNumRows(); ++i)
                names.add(page->GetDevices().GetRow(i)->m_NameLabel.getText());
        names.sort(false);
        return names;
    }

    bool ApplyEnabled() { return m_Popup->IsFooterButtonEnabled(1); }

    /** Presses APPLY and confirms the question it asks. */
    void ApplyAndConfirm()
    {
        auto confirmed = std::make_shared<bool>(false);
        ConfirmWhenAsked(confirmed, 4000);
        m_Manager->GetView().GetFooterButton(1)->triggerClick();
        ASSERT_TRUE(m_Loop.RunUntil([confirmed] { return *confirmed; }, 20000));
    }

    void ConfirmWhenAsked(std::shared_ptr<bool> confirmed, int triesLeft)
    {
        juce::MessageManager::callAsync([this, confirmed, triesLeft] {
            if (dynamic_cast<PopupInfo*>(m_Manager->GetView().GetTopPage()) != nullptr)
            {
                *confirmed = true;
                m_Manager->GetView().GetFooterButton(1)->triggerClick(); // "Apply"
            }
            else if (triesLeft > 0)
            {
                juce::Thread::sleep(5);
                ConfirmWhenAsked(confirmed, triesLeft - 1);
            }
        });
    }

    void SaveScreenshot(const char* name)
    {
        const auto image = m_Main.createComponentSnapshot(m_Main.getLocalBounds());
        const auto file = testsupport::ScreenshotFolder("tool").getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }

    std::unique_ptr<MyLookAndFeel> m_LookAndFeel = std::make_unique<MyLookAndFeel>();
    juce::Component m_Main;
    std::unique_ptr<PopupManager> m_Manager;
    std::unique_ptr<Popup> m_Popup;
    SystemFile::Ptr m_Document;
    Watcher m_Watcher;
};
} // namespace

TEST_F(AdvNetApplyNamespaceTest, ApplyGivesEachDeviceItsFixedAddressAndMeetsItThere)
{
    // Each device takes the settings written to it at its restart, which lasts long enough for the engine to
    // give it up; it is then met again at its new address.
    const std::vector<std::string> restart { "--network-settings", "apply", "--reset-after", "12000", "--gps", kDHCP };
    auto& beltpack = StartDevice(1, "Apply Beltpack", restart, "Apply", "78");
    auto& speaker = StartDevice(2, "Apply Speaker", restart, "Apply", "77");
    auto& desk = StartDevice(3, "Apply Desk", restart, "Apply", "80");
    Connect();
    LoadDocument(false);
    if (HasFatalFailure())
        return;
    for (auto* name : { "Apply Beltpack", "Apply Speaker", "Apply Desk" })
        ASSERT_NE(MeetReady(name), nullptr) << name;
    WaitForSystemDevices(3);
    if (HasFatalFailure())
        return;

    Show();
    ASSERT_NE(DevicesPage(), nullptr);
    EXPECT_EQ(RowNames().joinIntoString(","), "Apply Beltpack,Apply Desk,Apply Speaker");
    auto& list = DevicesPage()->GetDevices();
    // Fixed addresses switched on, as the user does in the title bar: every device gets one from the range.
    list.OnTitleBar_ButtonClick(PopupAdvancedNetworkSettings_PageDevices_Devices::ManualModeButtonId);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ApplyEnabled(); }, 10000));
    std::map<juce::String, juce::String> proposed;
    for (auto* name : { "Apply Beltpack", "Apply Speaker", "Apply Desk" })
    {
        proposed[name] = list.GetStoredAddress(name);
        EXPECT_TRUE(proposed[name].startsWith("10.77.1.1")) << proposed[name];
    }

    ApplyAndConfirm();
    if (HasFatalFailure())
        return;
    // The document holds the three devices with their addresses, and the synchronisation has started.
    ASSERT_EQ(m_Document->m_DeviceInstances.GetCount(), 3);
    for (auto* name : { "Apply Beltpack", "Apply Speaker", "Apply Desk" })
    {
        auto entry = m_Document->m_DeviceInstances.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->m_Address.ToString(), proposed[name]);
    }
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Watcher.ends.size() > 0; }, 180000))
        << Runner().User().errors.joinIntoString("\n");
    EXPECT_EQ(m_Watcher.ends.joinIntoString(","), "NMDSTSID_SyncConfigFiles normal end")
        << Runner().User().errors.joinIntoString("\n");

    const std::pair<nettest::DevSimProcess*, const char*> sims[] = { { &beltpack, "Apply Beltpack" },
                                                                     { &speaker, "Apply Speaker" },
                                                                     { &desk, "Apply Desk" } };
    for (const auto& [sim, name] : sims)
    {
        const auto settings = "0," + proposed[name] + ",255.255.255.0,10.77.1.254";
        EXPECT_TRUE(sim->HasLine(("NETWORK APPLIED " + settings).toStdString())) << name;
        // The model hears the device at its new address.
        bool heard = false;
        for (auto* device : m_Model->GetDevices().GetDevices())
            if (device->GetInstanceName() == name
                && Runner().GetAccess().GetRemoteServerIP(*device).ToString() == proposed[name])
                heard = true;
        EXPECT_TRUE(heard) << name;
    }
}

TEST_F(AdvNetApplyNamespaceTest, TwoDevicesOfOneNameBlockApply)
{
    StartDevice(1, "Apply Twin", { "--system-id", "101", "--gps", kDHCP }, "Apply", "78");
    StartDevice(2, "Apply Twin", { "--system-id", "102", "--gps", kDHCP }, "Apply", "78");
    StartDevice(3, "Apply Speaker", { "--gps", kDHCP }, "Apply", "77");
    Connect();
    // The range ends on the broadcast address, so that the toolbar shows its error label as well.
    LoadDocument(true, "10.77.1.100", "10.77.1.255");
    if (HasFatalFailure())
        return;
    ASSERT_NE(Meet("Apply Speaker"), nullptr);
    WaitForSystemDevices(3);
    if (HasFatalFailure())
        return;

    Show();
    ASSERT_NE(DevicesPage(), nullptr);
    EXPECT_EQ(RowNames().joinIntoString(","), "Apply Speaker,Apply Twin,Apply Twin");
    auto& list = DevicesPage()->GetDevices();
    for (int i = 0; i < list.GetNumRows(); ++i)
    {
        auto* row = list.GetRow(i);
        if (row->m_NameLabel.getText() == "Apply Twin")
            EXPECT_TRUE(row->GetErrorText().startsWith("Two devices announce the name")) << row->GetErrorText();
    }
    m_Loop.RunFor(500);
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_FALSE(DevicesPage()->CanSwitchToAnotherContext());
    // To look at: the toolbar's error label and the rows' errors with real devices behind them.
    SaveScreenshot("advnet-devices-devsims.png");
}

TEST_F(AdvNetApplyNamespaceTest, DevicesFoundWithoutAnAddressOpenThePopupForThemAlone)
{
    StartDevice(1, "Apply Known", { "--gps", kDHCP }, "Apply", "78");
    StartDevice(2, "Apply Newcomer", { "--gps", kDHCP }, "Apply", "77");
    Connect();
    LoadDocument(true);
    if (HasFatalFailure())
        return;
    // The document's network is the upper half of the segment: the known device has an entry, the newcomer
    // (heard at 10.77.1.3) has none and is outside that network.
    m_Document->m_NetworkAddress = IP("10.77.1.128");
    m_Document->m_NetworkMask = IP("255.255.255.128");
    m_Document->m_IPRangeStart = IP("10.77.1.130", KIP::Kind_NullAllowed);
    m_Document->m_IPRangeEnd = IP("10.77.1.200", KIP::Kind_NullAllowed);
    auto* entry = new KDeviceInstance(m_Document.get(), "Apply Known");
    entry->m_Address = IP("10.77.1.129");
    m_Document->m_DeviceInstances.Add(entry);
    auto known = MeetReady("Apply Known");
    auto newcomer = MeetReady("Apply Newcomer");
    ASSERT_NE(known, nullptr);
    ASSERT_NE(newcomer, nullptr);

    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    devices.add(known);
    devices.add(newcomer);
    ASSERT_TRUE(Runner().m_Precheck._Prepare(m_Document, devices));
    Runner().StartScenario(NetworkModelDeviceScenarios::NMDSTSID_SyncConfigFiles);
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! m_Watcher.requests.isEmpty(); }, 30000));
    ASSERT_EQ(m_Watcher.requests[0].size(), 1);
    EXPECT_TRUE(m_Watcher.requests[0][0] == newcomer->GetInstanceID());
    ASSERT_TRUE(m_Loop.RunUntil([&] { return ! Runner().IsScenarioRunning(); }, 30000));

    Show(m_Watcher.requests[0]);
    ASSERT_NE(DevicesPage(), nullptr);
    EXPECT_EQ(RowNames().joinIntoString(","), "Apply Newcomer");
    EXPECT_TRUE(DevicesPage()->GetDevices().GetStoredAddress("Apply Newcomer").startsWith("10.77.1.13"));
    // Nothing to change first: the proposal is the edit, and APPLY is there at once.
    EXPECT_TRUE(m_Loop.RunUntil([&] { return ApplyEnabled(); }, 5000));
}
