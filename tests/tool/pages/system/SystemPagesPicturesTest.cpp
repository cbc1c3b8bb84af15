// Pictures of the three system pages as the tests lay them out, to look at: the large fixture document on the
// select-devices page (all three kinds and every option) and on the system assets page (five kinds, at the top and
// scrolled to the end), the assets page of a document without assets (its hint), and the system configuration
// page with its global settings, a control with its editor, a talk-to-many group over six channels, an AES67 program
// input, a network audio output with its warning and a wireless user with its assets. They land in
// screenshots/tool/system-page-*.png. Also the copy menu of the output's fields and the password fields' clipboard,
// which need a display.
#include "tests/support/Screenshots.h"
#include "tests/tool/pages/system/SystemPagesFixture.h"
#include "tool/pages/system/PageSelectDevices.h"
#include "tool/pages/system/PageSelectDevices_Base.h"
#include "tool/pages/system/PageSystemAssets.h"
#include "tool/pages/system/PageSystemConfig.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_KWLANUser.h"
#include "tool/pages/system/PageSystemConfig_PanelEditor_PA.h"
#include "tool/pages/system/SystemConfigPageEntries.h"

namespace
{
template <class Page>
class Pictures : public systempagestest::SystemPageTest<Page>
{
protected:
    explicit Pictures(WorkingMode mode = WM_HardProduction) : systempagestest::SystemPageTest<Page>(mode) {}

    static SystemFile::Ptr LoadLarge()
    {
        SystemFile::Ptr system = new SystemFile();
        EXPECT_TRUE(system->LoadFromJSONFile(juce::File(DOCUMENT_FIXTURE_DIR).getChildFile("large.rlns"), true));
        return system;
    }

    void Take(const char* name)
    {
        this->m_Loop.RunFor(50);
        this->m_Page->resized();
        const auto image = this->m_Page->createComponentSnapshot(this->m_Page->getLocalBounds());
        const auto file = testsupport::ScreenshotFolder("tool").getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }
};

using SelectDevicesPictures = Pictures<PageSelectDevices>;
using SystemAssetsPictures = Pictures<PageSystemAssets>;
using SystemConfigPictures = Pictures<PageSystemConfig>;

/** Program inputs and network audio outputs are listed only in the development modes. */
class DevelopmentConfigPictures : public Pictures<PageSystemConfig>
{
protected:
    DevelopmentConfigPictures() : Pictures<PageSystemConfig>(WM_Development) {}
};

TEST_F(SelectDevicesPictures, LargeDocument)
{
    auto system = LoadLarge();
    Show(system);
    ASSERT_TRUE(system->IsUsingDevice(DeviceType_SpeakerStation));
    m_Page->FindKindWidget(DeviceType_Beltpack)->Select();
    Take("system-page-select-devices.png");

    // Without speaker stations and desktop stations: their pictures dimmed, their rows gone.
    system->SetUsingDevice(DeviceType_SpeakerStation, false);
    system->SetUsingDevice(DeviceType_Wallmount, false);
    Settle();
    Take("system-page-select-devices-beltpacks.png");
}

TEST_F(SystemAssetsPictures, LargeDocumentAndEmptyDocument)
{
    auto system = LoadLarge();
    Show(system);
    EXPECT_EQ(m_Page->GetList().getListBoxItemCount(), 32 + 2 + 4 + 2 + 3);
    Take("system-page-assets.png");

    // The Control entry scrolls the list to its end: the rows of the other four kinds, with their icons.
    auto& selector = m_Page->GetSelector();
    selector.SelectIndex(selector.FindEntryIndex(DT_Control), false, true);
    Take("system-page-assets-end.png");

    Show(MakeDocument({ DeviceType_Beltpack }));
    EXPECT_TRUE(m_Page->GetList().GetHint().isVisible());
    Take("system-page-assets-empty.png");
}

TEST_F(SystemConfigPictures, GlobalSettingsControlAndTalkToMany)
{
    auto system = MakeDocument({ DeviceType_SpeakerStation });
    system->m_SpeakerStationOptions[SystemFile::UseGPOutputs] = true;
    system->m_SpeakerStationOptions[SystemFile::UseWirelessApp] = true;
    system->m_MessageRecording = true;
    for (int i = 0; i < 5; ++i)
        system->AddNewAsset(DT_Control);
    system->AddNewAsset(DT_TTMGroup);
    system->AddNewAsset(DT_TTMGroup);
    while (system->m_Partylines.GetCount() < 6)
        system->AddNewAsset(DT_Channel);
    while (system->m_Partylines.GetCount() > 6)
        system->DeleteDataListItem(system->m_Partylines.GetItem(system->m_Partylines.GetCount() - 1), true);
    system->m_Partylines.GetItem(1)->SetInternalName(system.get(), "Stage|Left");
    auto* group = system->m_TTMGroups.GetItem(0);
    group->Toggle(system->m_Partylines.GetItem(0)->GetInternalName());
    group->Toggle(system->m_Partylines.GetItem(1)->GetInternalName());
    group->Toggle(system->m_Partylines.GetItem(4)->GetInternalName());
    Show(system);
    Take("system-page-config-global.png");

    auto& selector = m_Page->GetSelector();
    selector.SelectIndex(selector.FindEntryIndex(SCPE_Control), false, true);
    m_Page->GetPanelList().SelectItem(system->m_ControlOutputs.GetItem(1)->GetInternalName());
    Take("system-page-config-control.png");

    selector.SelectIndex(selector.FindEntryIndex(SCPE_TalkToMany), false, true);
    m_Page->GetPanelList().SelectItem(group->GetInternalName());
    ASSERT_EQ(m_Page->GetPanelList().GetSelectedRow(), 0);
    Take("system-page-config-ttm.png");
}

TEST_F(DevelopmentConfigPictures, ProgramInputNetworkAudioOutputAndWirelessUser)
{
    auto system = MakeDocument({ DeviceType_SpeakerStation });
    system->m_SystemName = "Studio A";
    system->m_SpeakerStationOptions[SystemFile::UseWirelessApp] = true;
    system->AddNewAsset(DT_ProgramInput);
    system->AddNewAsset(DT_PublicAddress);
    system->AddNewAsset(DT_Channel);
    system->AddNewAsset(DT_Channel);
    system->AddNewAsset(DT_TTMGroup);
    auto* input = system->m_ProgramSources.GetItem(0);
    input->Set(KProgramSource::ValueSDP, "v=0\r\no=- 1 0 IN IP4 10.0.0.9\r\ns=Desk\r\nc=IN IP4 239.69.1.1/32\r\n");
    input->SetChannel(2);
    system->m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementStrict;
    system->AddNewAsset(DT_WirelessUser);
    system->AddNewRole(DeviceType_KWLAN);
    auto* role = system->GetRoleList(DeviceType_KWLAN)->GetItem(0);
    role->AddKWLANUser("User 1");
    auto keys = role->GetKeyset(DT_KWLANMainKeySet);
    auto alt = role->GetKeyset(DT_KWLANAltKeySet);
    keys->GetKey(0)->SetChannelIdentity(DT_Channel, system->m_Partylines.GetItem(0)->GetInternalName());
    keys->GetKey(1)->SetChannelIdentity(DT_TTMGroup, system->m_TTMGroups.GetItem(0)->GetInternalName());
    alt->GetKey(0)->SetChannelIdentity(DT_Channel, system->m_Partylines.GetItem(1)->GetInternalName());
    alt->GetKey(1)->SetChannelIdentity(DT_PublicAddress, system->m_PublicAddresses.GetItem(0)->GetInternalName());
    system->m_KWLANConfig.m_Users.GetItem(0)->Set(KKWLANUser::ValuePasswordHash, "e2fc714c4727ee9395f324cd2e7f331f");
    system->ClearModifiedFlag();
    Show(system);

    auto& selector = m_Page->GetSelector();
    selector.SelectIndex(selector.FindEntryIndex(SCPE_ProgramInput), false, true);
    m_Page->GetPanelList().SelectItem(input->GetInternalName());
    Take("system-page-config-program-input.png");

    selector.SelectIndex(selector.FindEntryIndex(SCPE_NetworkAudioOutput), false, true);
    m_Page->GetPanelList().SelectItem(system->m_PublicAddresses.GetItem(0)->GetInternalName());
    Take("system-page-config-network-audio-output.png");
    EXPECT_FALSE(system->IsModified());

    selector.SelectIndex(selector.FindEntryIndex(SCPE_WirelessApp), false, true);
    Settle();
    Take("system-page-config-wireless-user.png");
}

TEST_F(SystemConfigPictures, CopyMenuAndPasswordClipboard)
{
    auto system = MakeDocument({ DeviceType_SpeakerStation });
    system->AddNewAsset(DT_PublicAddress);
    PageSystemConfig_PanelEditor_PA editor;
    editor.setBounds(0, 0, 900, 300);
    editor.OnSystemConfigDataChange(system);
    editor.Set(system->m_PublicAddresses.GetItem(0));

    auto& sdp = editor.GetSDP().text;
    const auto whole = editor.GetSDP().GetFullText();
    ASSERT_TRUE(whole.contains("a=mediaclk"));
    sdp.setHighlightedRegion({ 0, 3 });
    sdp.performPopupMenuAction(PageSystemConfig_PanelEditor_PA::TextEditorWithCustomPopupMenu::CopySelection);
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "v=0");
    sdp.setHighlightedRegion({ 0, 3 });
    sdp.performPopupMenuAction(PageSystemConfig_PanelEditor_PA::TextEditorWithCustomPopupMenu::CopyAll);
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), whole);
    EXPECT_TRUE(whole.contains("\r\n")); // copied with the line ends the receiving equipment expects

    // A typed password cannot be copied out of its field.
    juce::SystemClipboard::copyTextToClipboard("before");
    PageSystemConfig_PanelEditor_KWLANUser users;
    system->m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementStrict;
    system->AddNewAsset(DT_WirelessUser);
    users.OnSystemConfigDataChange(system);
    users.Set(system->m_KWLANConfig.m_Users.GetItem(0));
    auto& field = users.GetNewPassword().editor;
    field.setText("secret", false);
    field.selectAll();
    field.copy();
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "before");
}
} // namespace
