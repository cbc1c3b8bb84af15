// The advanced network settings popup as the main component shows it in its window: opened by the scenario's
// message in either mode, handed the document, and photographed on its PTP page with an invalid domain
// (screenshots/tool/advnet-ptp.png) and with the footer's caution (screenshots/tool/advnet-caution.png).
#include "document/SystemFileMessages.h"
#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "scenarios/MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/header/ShellFixture.h"
#include "tests/tool/pages/advnet/StandInDevicesPage.h"
#include "tool/main/MainComponent.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PagePTP.h"

#include <gtest/gtest.h>

namespace
{
const auto* const s_Display = testsupport::X11TestDisplay();

class AdvancedNetworkSettingsWindow : public shelltest::ShellTest
{
protected:
    AdvancedNetworkSettingsWindow()
    {
        testsupport::X11TestDisplay();
        m_Window.setUsingNativeTitleBar(true);
        m_Main = new MainComponent();
        m_Window.setContentNonOwned(m_Main, false);
        m_Window.setBounds(20, 20, 1280, 870);
        m_Window.setVisible(true);
        ProgressOverlay::Hide();
        // The start-up's first working-mode check suspends and resumes the application, and the resumption's
        // document notice resets an open popup's pages: both are let through before a test opens it.
        EXPECT_TRUE(m_Loop.RunUntil([this] { return m_Notices.modeReports > 0; }, 10000));
        const int resumed = m_Notices.documentNotices;
        EXPECT_TRUE(m_Loop.RunUntil([this, resumed] { return m_Notices.documentNotices > resumed; }, 10000));
        auto document = m_Main->GetMultiTarvikManager()->GetSystemFile();
        document->m_SystemName = "Stage";
        document->m_PTPDomain = 3;
        // The change notice is throttled; one arriving while a test has the popup open would reset its pages.
        const int before = m_Notices.documentNotices;
        document->TriggerChangeNotification();
        EXPECT_TRUE(m_Loop.RunUntil([this, before] { return m_Notices.documentNotices > before; }, 10000));
        m_Loop.RunFor(100);
    }

    ~AdvancedNetworkSettingsWindow() override
    {
        m_Window.clearContentComponent();
        delete m_Main;
    }

    PopupAdvancedNetworkSettings* Popup() { return m_Main->GetPopupAdvancedNetworkSettings(); }
    PopupManager::View& View() { return PopupManager::m_pInstance->GetView(); }

    void Open(const juce::Array<CNM::InstanceID>& devices)
    {
        MessageQueue::QueueMessage(new MainMenuMessage_ShowAdvancedNetworkSettingsFromScenario(devices));
        m_Loop.RunUntil([this] { return View().GetTopPage() == Popup(); }, 5000);
        m_Loop.RunFor(200);
    }

    void Shoot(const char* name)
    {
        m_Loop.RunFor(1500);
        const auto image = m_Main->createComponentSnapshot(m_Main->getLocalBounds());
        const auto file = testsupport::ScreenshotFolder("tool").getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }

    struct DocumentNotices : MessageHandler
    {
        DocumentNotices()
            : MessageHandler({ SystemFileMessage_OnChange::TypeId, MainMenuMessage_WorkingModeChanged::TypeId })
        {
        }
        void OnMessage(MessageBaseClass* message) override
        {
            if (dynamic_cast<MainMenuMessage_WorkingModeChanged*>(message) != nullptr)
                ++modeReports;
            else
                ++documentNotices;
        }
        int documentNotices = 0;
        int modeReports = 0;
    };

    DocumentNotices m_Notices;
    juce::DocumentWindow m_Window { "TARVIK", juce::Colours::black, 0 };
    MainComponent* m_Main = nullptr;
};
} // namespace

TEST_F(AdvancedNetworkSettingsWindow, TheScenarioMessageOpensThePopupInTheModeOfItsDeviceList)
{
    ASSERT_NE(Popup(), nullptr);
    Open({});
    ASSERT_EQ(View().GetTopPage(), Popup());
    EXPECT_EQ(Popup()->GetTitle(), "ADVANCED NETWORK SETTINGS - Stage");
    EXPECT_EQ(Popup()->GetPages().size(), 3);
    EXPECT_TRUE(Popup()->GetButtonBar().isVisible());
    auto* ptp = dynamic_cast<PopupAdvancedNetworkSettings_PagePTP*>(Popup()->GetPages()[2]);
    ASSERT_NE(ptp, nullptr);
    EXPECT_EQ(ptp->GetDomain().m_Editor.getText(), "3");
    View().Pop();
    m_Loop.RunFor(100);

    CNM::InstanceID id;
    id.m_Bytes[0] = 4;
    Open({ id });
    ASSERT_EQ(View().GetTopPage(), Popup());
    EXPECT_EQ(Popup()->GetDevicesToBeAdded().size(), 1);
    EXPECT_EQ(Popup()->GetPages().size(), 1);
    EXPECT_FALSE(Popup()->GetButtonBar().isVisible());
    View().Pop();
    m_Loop.RunFor(100);

    // An empty list empties the popup's list again.
    Open({});
    EXPECT_TRUE(Popup()->GetDevicesToBeAdded().isEmpty());
    EXPECT_EQ(Popup()->GetPages().size(), 3);
    View().Pop();
}

TEST_F(AdvancedNetworkSettingsWindow, ThePTPPageWithAnInvalidDomainAndTheFooterCaution)
{
    Open({});
    auto& bar = Popup()->GetButtonBar();
    bar.SetSelectedID(3);
    Popup()->changeListenerCallback(&bar);
    auto* ptp = dynamic_cast<PopupAdvancedNetworkSettings_PagePTP*>(Popup()->GetPages()[2]);
    ASSERT_NE(ptp, nullptr);
    auto& editor = ptp->GetDomain().m_Editor;
    editor.selectAll();
    editor.insertTextAtCaret("128");
    m_Loop.RunFor(300);
    EXPECT_FALSE(Popup()->IsFooterButtonEnabled(1));
    Shoot("advnet-ptp.png");
    View().Pop();
    m_Loop.RunFor(100);

    // Fixed addresses in a network that no interface of this host is in.
    Popup()->SetPageFactory(
        [](PopupAdvancedNetworkSettings& popup, int index) -> std::unique_ptr<PopupAdvancedNetworkSettings_BasePage> {
            if (index == PopupAdvancedNetworkSettings::Page_Devices)
                return std::make_unique<advnettest::StandInDevicesPage>(popup);
            return std::make_unique<PopupAdvancedNetworkSettings_PagePTP>(popup);
        });
    Open({});
    auto* devices = dynamic_cast<advnettest::StandInDevicesPage*>(Popup()->GetPages()[0]);
    ASSERT_NE(devices, nullptr);
    devices->Edit("198.51.100.0"); // a documentation network, on no host
    m_Loop.RunFor(300);
    EXPECT_TRUE(Popup()->IsFooterButtonEnabled(1));
    EXPECT_EQ(Popup()->m_footerNote, PopupAdvancedNetworkSettings::Texts::Caution);
    Shoot("advnet-caution.png");
    View().Pop();
}
