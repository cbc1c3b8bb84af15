// The firmware chooser shown by the firmware updater through the popup layer, in working modes 0 and 4:
// its buttons, its list, a choice by double click and a file taken from disk; screenshots of both modes.

#include <cstdlib>

#include "foundation/TarvikSettings.h"
#include "scenarios/FirmwareUpdater.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tests/scenarios/FakeDeviceAccess.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingModeMarker.h"
#include "tests/widgets/ToolkitFixture.h"
#include "widgets/popups/PopupManager.h"

namespace
{
constexpr juce::int64 kBaseTime = 1700000000000;

// Writes the version at offset 28 and the type at offset 32, lowest byte first, into a zero-filled
// file. A smaller size gives a file cut short.
void WriteImage(const juce::File& file, juce::uint32 type, juce::uint32 version, size_t size = 256)
{
    juce::MemoryBlock bytes(size, true);
    // The bound on the type's offset covers the version too, which lies four bytes lower. With
    // size 111 both fields still fit, so such a file is wrong in its length alone.
    for (size_t i = 0; i < 4 && 32 + i < size; ++i)
    {
        bytes[28 + i] = char((version >> (8 * i)) & 0xFF);
        bytes[32 + i] = char((type >> (8 * i)) & 0xFF);
    }
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
    // The age in hours is the lowest byte of the version, so a higher version gets an older date:
    // 0x0205000C lies 12 hours back, 0x0205001E 30 hours. A list sorted by date would therefore
    // differ from one sorted by version.
    file.setLastModificationTime(juce::Time(kBaseTime - juce::int64(version & 0xFF) * 3600000));
}

class PopupFirmwareFileChooserTest : public widgetstest::ToolkitTest
{
protected:
    PopupFirmwareFileChooserTest()
    {
        auto options = TarvikSettings::GetDefaultOptions();
        options.folderName = Folder().getChildFile("settings").getFullPathName();
        m_Settings.setStorageParameters(options);
        m_Main.setSize(1000, 700);
        m_Popups = std::make_unique<PopupManager>(&m_Main);
    }

    // The updater goes first, since it was given a plain pointer to the device access handed to
    // the runner. The popups go while m_Main, which they were built on, still exists.
    ~PopupFirmwareFileChooserTest() override
    {
        m_Updater.reset();
        m_Runner.reset();
        m_Popups.reset();
        m_Monitor.reset();
    }

    juce::File Folder() const { return juce::File(m_Folder.Path().string()); }
    juce::File Maker() const { return Folder().getChildFile("Korvane"); }

    /** The mode and the advanced setting; a runner with one device of type 77, an updater whose cache scanned. */
    void Start(WorkingMode mode, bool advanced)
    {
        // Without this reset, the assignment below would build the new monitor while the old one
        // still exists.
        m_Monitor.reset();
        m_Monitor = MakeWorkingModeMonitor(Folder().getChildFile("marker"), mode);
        TarvikSettings::SetAdvancedMode(advanced);
        // The cache of each working mode has a folder of its own.
        const auto cache = Maker().getChildFile(FirmwareCache::GetFolderName(mode));
        // The value matches the name byte by byte: 02, 05 and 000C, which is 12, read 2.05.0012.
        // In the same way 0x1E is 30.
        WriteImage(cache.getChildFile("KorvaneKN5P_2.05.0012.bcd"), 77, 0x0205000C);
        WriteImage(cache.getChildFile("KorvaneKN5P_2.05.0030.bcd"), 77, 0x0205001E);
        WriteImage(cache.getChildFile("KorvaneKL4_2.05.0006.bcd"), 78, 0x02050006);
        auto access = std::make_unique<scenariostest::FakeDeviceAccess>();
        m_Devices = access.get();
        m_Selected.clear();
        m_Selected.add(m_Devices->Add("Station <1> & co", 77).object);
        m_Runner = std::make_unique<NetworkModelDeviceScenarios>(std::move(access));
        // No user interface is passed here, unlike in a test with a scripted user, so the chooser
        // appears as a page in the view of m_Popups.
        m_Updater = std::make_unique<FirmwareUpdater>(Maker(), m_Devices, nullptr);
        m_Updater->GetCache().Rebuild();
        // Two images of type 77 and one of type 78. The last must stay out of the chooser for the
        // type 77 device, which lists two.
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Updater->GetCache().GetImages().size() == 3; }));
    }

    PopupFirmwareFileChooser& Chooser() { return m_Updater->GetChooser(); }
    PopupManager::View& View() { return m_Popups->GetView(); }

    void Screenshot(const juce::String& name)
    {
        const auto image = widgetstest::Render(m_Main);
        const auto png = testsupport::ScreenshotFolder("scenarios").getChildFile(name);
        // An output stream on an existing file appends to it, so an older picture has to go first.
        png.deleteFile();
        juce::FileOutputStream out(png);
        juce::PNGImageFormat format;
        EXPECT_TRUE(out.openedOk() && format.writeImageToStream(image, out));
    }

    juce::String Sent()
    {
        juce::StringArray names;
        for (auto* image : m_Runner->m_FirmwareFiles)
            names.add(image->file.getFileName());
        return names.joinIntoString(",");
    }

    testsupport::TempFolder m_Folder { "firmware-chooser" };
    TarvikSettings m_Settings;
    std::unique_ptr<WorkingModeMonitor> m_Monitor;
    juce::Component m_Main;
    std::unique_ptr<PopupManager> m_Popups;
    std::unique_ptr<NetworkModelDeviceScenarios> m_Runner;
    std::unique_ptr<FirmwareUpdater> m_Updater;
    scenariostest::FakeDeviceAccess* m_Devices = nullptr;
    juce::ReferenceCountedArray<NetworkModelDevice> m_Selected;
};

TEST_F(PopupFirmwareFileChooserTest, ModesGiveTheirButtonsAndADoubleClickLoads)
{
    struct Case
    {
        WorkingMode mode;
        bool advanced;
        juce::StringArray buttons;
        const char* screenshot;
    };
    // "Select another file" needs both the coding mode and the advanced setting. The first row has
    // the advanced setting without the mode, the second the mode without the setting, and both
    // stay at two buttons.
    const Case cases[] = {
        { WM_HardProduction, true, { "Cancel", "Load" }, "firmware_chooser_mode0.png" },
        { WM_AppCoding, false, { "Cancel", "Load" }, nullptr },
        { WM_AppCoding, true, { "Cancel", "Load", "Select another file" }, "firmware_chooser_mode4.png" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(int(c.mode)) + (c.advanced ? " advanced" : ""));
        Start(c.mode, c.advanced);
        FirmwareUpdater::SelectFirmwareForDeviceThenUpdate(m_Selected);
        m_Loop.RunFor(100);
        ASSERT_EQ(View().GetTopPage(), &Chooser());
        EXPECT_EQ(Chooser().GetTitle(), "Select a firmware for the KN5P");
        juce::StringArray texts;
        for (int i = 0; i < Chooser().GetFooterButtonCount(); ++i)
            texts.add(Chooser().GetFooterButtonText(i));
        EXPECT_EQ(texts, c.buttons);
        ASSERT_EQ(View().GetFooterButtonCount(), c.buttons.size());
        EXPECT_FALSE(View().GetFooterButton(PopupFirmwareFileChooser::FB_Load)->isEnabled());

        // Newest first; a click selects and enables "Load".
        ASSERT_EQ(Chooser().getListBoxItemCount(), 2);
        // Version 30 comes first although its file is the older one by date, so the order follows
        // the version.
        EXPECT_EQ(Chooser().m_Candidates[0]->file.getFileName(), "KorvaneKN5P_2.05.0030.bcd");
        Chooser().m_List.SetSelected(0);
        EXPECT_TRUE(View().GetFooterButton(PopupFirmwareFileChooser::FB_Load)->isEnabled());
        m_Loop.RunFor(100);
        if (c.screenshot != nullptr)
            Screenshot(c.screenshot);

        // A double click on the older image loads it at once; the chooser closes and the upload starts.
        auto& content = Chooser().m_List.content;
        // The middle of the second row, while the first row is still selected. If the double click
        // merely loaded the selection, version 30 would be sent and not version 12.
        const auto second = content.GetPlaceHolders()[1]->bounds.getCentre().toFloat();
        content.mouseDoubleClick(widgetstest::MouseAt(content, second));
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Runner->IsScenarioRunning(); }, 5000));
        EXPECT_EQ(Sent(), "KorvaneKN5P_2.05.0012.bcd");
        EXPECT_EQ(View().GetTopPage(), nullptr);
        // The upload is still running in this runner; the next case needs an idle one.
        m_Runner.reset();
    }
}

TEST_F(PopupFirmwareFileChooserTest, AFileFromDiskIsCheckedBeforeItIsOffered)
{
    Start(WM_AppCoding, true);
    const auto other = Folder().getChildFile("elsewhere/wall.bcd");
    WriteImage(other, 80, 0x02050040);
    const auto broken = Folder().getChildFile("elsewhere/broken.bcd");
    WriteImage(broken, 77, 0x02050040, 111); // one byte short of a header
    const auto foreign = Folder().getChildFile("elsewhere/foreign.bcd");
    WriteImage(foreign, 0x4F434200, 0x02050040); // not a device type of ours

    for (const auto& file : { broken, foreign })
    {
        SCOPED_TRACE(file.getFileName());
        FirmwareUpdater::SelectFirmwareForDeviceThenUpdate(m_Selected);
        m_Loop.RunFor(100);
        // The answer -1 leaves the chooser open: the file dialog now lies on top of it, and both
        // have to close later.
        EXPECT_EQ(Chooser().OnFooterButton(PopupFirmwareFileChooser::FB_SelectAnotherFile), -1);
        m_Loop.RunFor(100);
        ASSERT_EQ(View().GetTopPage(), &Chooser().m_FileDialog);
        // The dialog hands over the file and closes; the chooser closes behind it, and nothing is sent.
        Chooser().onOpenFileDialogBoxAction(file);
        // The test called the dialog's action directly, so it also has to take the dialog off the
        // view, as a real choice would.
        View().Pop();
        m_Loop.RunFor(400);
        EXPECT_EQ(View().GetTopPage(), nullptr);
        EXPECT_FALSE(m_Runner->IsScenarioRunning());
    }

    // A valid image of another type stands for the asked type; the next dialog starts at it.
    FirmwareUpdater::SelectFirmwareForDeviceThenUpdate(m_Selected);
    m_Loop.RunFor(100);
    Chooser().OnFooterButton(PopupFirmwareFileChooser::FB_SelectAnotherFile);
    m_Loop.RunFor(100);
    // The start location is the last file handed over, even though that file was refused, and it
    // outlives the chooser that took it.
    EXPECT_EQ(Chooser().m_FileDialog.m_initialLocation, foreign);
    Screenshot("firmware_chooser_file_dialog.png");
    Chooser().onOpenFileDialogBoxAction(other);
    View().Pop();
    ASSERT_TRUE(m_Loop.RunUntil([&] { return m_Runner->IsScenarioRunning(); }, 5000));
    // The image is of type 80 and the device of type 77: a file picked by hand is not held to the
    // device's type.
    EXPECT_EQ(Sent(), "wall.bcd");
    EXPECT_EQ(View().GetTopPage(), nullptr);
    EXPECT_EQ(m_Settings.getUserSettings()->getValue("customfirmwarefile"), other.getFullPathName());
}

TEST_F(PopupFirmwareFileChooserTest, SizeAndEmptyList)
{
    Start(WM_HardProduction, false);
    int width = 0, height = 0;
    // Both results fit 60 percent of the space given, with a least width of 200: 300 gives 180,
    // raised to 200, and 1000 gives 600. For 1000 by 700 it is 600 by 420.
    Chooser().GetExpectedSize(300, 1000, width, height);
    EXPECT_EQ(juce::Point<int>(width, height), juce::Point<int>(200, 600));
    Chooser().GetExpectedSize(1000, 700, width, height);
    EXPECT_EQ(juce::Point<int>(width, height), juce::Point<int>(600, 420));

    // No image fits a wall-mount station: the list says so and only "Cancel" helps.
    m_Selected.clear();
    m_Selected.add(m_Devices->Add("Wall", 80).object);
    FirmwareUpdater::SelectFirmwareForDeviceThenUpdate(m_Selected);
    m_Loop.RunFor(100);
    ASSERT_EQ(View().GetTopPage(), &Chooser());
    EXPECT_EQ(Chooser().getListBoxItemCount(), 0);
    EXPECT_EQ(Chooser().m_List.m_EmptyListText, "No compatible firmware available for KT6.");
    EXPECT_FALSE(View().GetFooterButton(PopupFirmwareFileChooser::FB_Load)->isEnabled());
    Chooser().setSize(600, 420);
    // A margin of 10 on each side: 600 - 20 = 580 wide and 420 - 20 = 400 high.
    EXPECT_EQ(Chooser().m_List.getBounds(), juce::Rectangle<int>(10, 10, 580, 400));
    Screenshot("firmware_chooser_empty.png");
    // triggerClick only posts the click, so the loop has to run before the chooser can close and
    // the types can be cleared.
    View().GetFooterButton(PopupFirmwareFileChooser::FB_Cancel)->triggerClick();
    m_Loop.RunFor(400);
    EXPECT_EQ(View().GetTopPage(), nullptr);
    EXPECT_TRUE(m_Updater->GetTypesToChoose().isEmpty());
    EXPECT_FALSE(m_Runner->IsScenarioRunning());
}
} // namespace
