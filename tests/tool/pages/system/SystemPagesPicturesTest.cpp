// Pictures of the three system pages as the tests lay them out, to look at: the large fixture document on the
// select-devices page (all three kinds and every option) and on the system assets page (five kinds, at the top and
// scrolled to the end), the assets page of a document without assets (its hint), and the system configuration
// page with its global settings, a control with its editor and a talk-to-many group over six channels. They land
// in screenshots/tool/system-page-*.png.
#include "tests/support/Screenshots.h"
#include "tests/tool/pages/system/SystemPagesFixture.h"
#include "tool/pages/system/PageSelectDevices.h"
#include "tool/pages/system/PageSelectDevices_Base.h"
#include "tool/pages/system/PageSystemAssets.h"
#include "tool/pages/system/PageSystemConfig.h"
#include "tool/pages/system/SystemConfigPageEntries.h"

namespace
{
template <class Page>
class Pictures : public systempagestest::SystemPageTest<Page>
{
protected:
    Pictures() : systempagestest::SystemPageTest<Page>(WM_HardProduction) {}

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
} // namespace
