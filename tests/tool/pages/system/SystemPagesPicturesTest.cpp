// Pictures of the two system pages as the tests lay them out, to look at: the large fixture document on the
// select-devices page (all three kinds and every option) and on the system assets page (five kinds, at the top and
// scrolled to the end), and the assets page of a document without assets (its hint). They land in
// screenshots/tool/system-page-*.png.
#include "tests/support/Screenshots.h"
#include "tests/tool/pages/system/SystemPagesFixture.h"
#include "tool/pages/system/PageSelectDevices.h"
#include "tool/pages/system/PageSelectDevices_Base.h"
#include "tool/pages/system/PageSystemAssets.h"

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
} // namespace
