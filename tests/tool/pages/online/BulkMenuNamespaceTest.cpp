// The online page in a window of this process, its network model connected inside a test host, with simulated
// devices in other hosts: a role chosen in the bulk-edit bar reaches each ticked device, a rename reaches its
// device once, and a device of another system dragged with the mouse onto the current card goes to the firmware
// check with that device alone. Screenshots of the bar and of the tile menu land in screenshots/tool/.
#include "tests/protocol/DevSimProcess.h"
#include "tests/scenarios/FakeDeviceAccess.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/Screenshots.h"
#include "tests/tool/pages/online/OnlineNamespaceFixture.h"
#include "tests/tool/pages/online/ScenarioSide.h"
#include "tool/pages/online/PGO2_Device.h"

#include "scenarios/NetworkModelDeviceScenarios.h"

#include <gtest/gtest.h>

#include "tests/support/X11TestDisplay.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
const auto* const s_Display = testsupport::X11TestDisplay();

using testsupport::TestNetwork;

class BulkMenuNamespaceTest : public onlinetest::OnlineNamespaceTest
{
protected:
    void SetUp() override
    {
        EnterTestHost(4);
        if (IsSkipped() || HasFatalFailure())
            return;
        auto access = std::make_unique<scenariostest::FakeDeviceAccess>();
        m_Access = access.get();
        m_Runner = std::make_unique<NetworkModelDeviceScenarios>(std::move(access));
        auto ui = std::make_unique<onlinetest::UpdaterUI>();
        m_Updater = std::make_unique<FirmwareUpdater>(Folder().getChildFile("maker"), m_Access, std::move(ui));
        QuestionAsker::SetInstance(&m_Boxes);
    }

    void TearDown() override
    {
        QuestionAsker::SetInstance(nullptr);
        TarvikSettings::SetAdvancedMode(false);
        // Tiles, the scenarios and the engine's sockets and threads go before the host does.
        m_Page.reset();
        m_Updater.reset();
        m_Runner.reset();
        OnlineNamespaceTest::TearDown();
    }

    /** The page and every window of the process above it (an open menu), as the screen shows them. */
    juce::Image Snapshot()
    {
        auto image = m_Page->createComponentSnapshot(m_Page->getLocalBounds());
        juce::Graphics g(image);
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent(i); window != m_Page.get() && window->isShowing())
            {
                const auto at = window->getScreenPosition() - m_Page->getScreenPosition();
                g.drawImageAt(window->createComponentSnapshot(window->getLocalBounds()), at.x, at.y);
            }
        return image;
    }

    static void Save(const juce::Image& image, const juce::String& name)
    {
        const auto file = testsupport::ScreenshotFolder("tool").getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
    }

    /** Moves the real pointer (or presses or releases its first button) and lets the page see it. */
    void Pointer(juce::Point<int> at, int button = 0)
    {
        Display* display = testsupport::X11TestDisplay();
        XTestFakeMotionEvent(display, -1, at.x, at.y, CurrentTime);
        if (button != 0)
            XTestFakeButtonEvent(display, 1, button > 0 ? True : False, CurrentTime);
        XSync(display, False);
        m_Loop.RunFor(60);
    }

    scenariostest::FakeDeviceAccess* m_Access = nullptr;
    std::unique_ptr<NetworkModelDeviceScenarios> m_Runner;
    std::unique_ptr<FirmwareUpdater> m_Updater;
    onlinetest::BoxAsker m_Boxes;
};
} // namespace

TEST_F(BulkMenuNamespaceTest, RoleToTickedDevicesRenameOnceMenuAndDragOntoTheCurrentSystem)
{
    auto document = MakeDocument("Show");
    while (document->GetRoleList(78)->GetCount() < 2)
        document->AddNewRole(78);
    document->ClearModifiedFlag();
    const auto role = document->GetRoleList(78)->GetItem(1)->GetInternalName();
    const std::string hash = std::to_string(document->GetNativeModel().conformanceHash);

    nettest::DevSimProcess bp1(*m_Net, 1,
                               { "--name", "BP1", "--model", "78", "--system", "Show", "--config-hash", hash });
    nettest::DevSimProcess bp2(*m_Net, 2,
                               { "--name", "BP2", "--model", "78", "--system", "Show", "--config-hash", "7" });
    nettest::DevSimProcess far(*m_Net, 3, { "--name", "Far", "--model", "78", "--system", "Other" });
    for (auto* device : { &bp1, &bp2, &far })
        ASSERT_TRUE(device->WaitForLine("READY"));

    m_Model->_Connect(false);
    ASSERT_TRUE(WaitFor([&] {
        const auto devices = NetworkModel::GetAllDevices();
        if (devices.size() != 3)
            return false;
        for (auto& device : devices)
            if (! device->IsReadyToCommunicate())
                return false;
        return true;
    }));
    // The runner's made-up devices stand for the online ones.
    for (auto& device : NetworkModel::GetAllDevices())
    {
        auto& fake = m_Access->Add(device->GetInstanceName(), device->m_DeviceType);
        fake.object = device;
        fake.id = device->GetInstanceID();
    }
    m_Model->GetPhysicalNetworks().Regroup();
    LayOut(1220, 700);
    ShowPage(document);
    m_Page->setBounds(0, 0, 1220, 700);
    m_Page->addToDesktop(0);
    m_Page->setVisible(true);
    m_Page->now.reset(); // from here the page rebuilds on its own clock, as in the tool
    ASSERT_TRUE(WaitFor([&] {
        auto* tile = FindTile("BP1");
        return tile != nullptr && tile->IsEditable() && FindTile("Far") != nullptr;
    }));

    // Bulk edit: ALL ticks both devices of the current system, and the role goes to each of them.
    auto& list = m_Page->GetDiscoveredOnlineSystems();
    list.OnTitleBar_ButtonClick(PGO2_DiscoveredOnlineSystems::BulkEditButtonId);
    PGO2_System* card = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        card = FindCard(0, "Show");
        return card != nullptr && card->GetBulkEditBar().isShowing() && ! card->isUpdatePending()
               && card->GetDevices().size() == 2;
    }));
    auto& bar = card->GetBulkEditBar();
    bar.buttonClicked(&bar.m_AllButton);
    ASSERT_EQ(card->GetSelection().size(), 2);
    ASSERT_NE(bar.m_RoleList.combo.collection, nullptr);
    auto item = KDropdownListItemCollection::_FindInternalName(*bar.m_RoleList.combo.collection, role, {});
    ASSERT_NE(item, nullptr);
    KDropdownList::MyCombobox::KDropdownListPopupMenuFinishedCallback(item->id, &bar.m_RoleList.combo);
    m_Loop.RunFor(50);
    Save(Snapshot(), "online-bulk-bar.png");
    const auto roleLine = "GPS 0x8000102 " + role.toStdString();
    EXPECT_TRUE(bp1.WaitForLine(roleLine));
    EXPECT_TRUE(bp2.WaitForLine(roleLine));
    m_Loop.RunFor(300);
    EXPECT_EQ(bp1.CountLine(roleLine), 1);
    EXPECT_EQ(far.CountLine(roleLine), 0);

    // Rename: Return sends, the focus loss that follows does not send again.
    list.OnTitleBar_ButtonClick(PGO2_DiscoveredOnlineSystems::BulkEditButtonId);
    ASSERT_TRUE(WaitFor([&] { return ! FindCard(0, "Show")->GetBulkEditBar().isShowing(); }));
    auto* tile = FindTile("BP1");
    ASSERT_NE(tile, nullptr);
    tile->m_NameEditor.setText("Lead-1", false);
    tile->textEditorTextChanged(tile->m_NameEditor);
    tile->textEditorReturnKeyPressed(tile->m_NameEditor);
    tile->textEditorFocusLost(tile->m_NameEditor);
    EXPECT_TRUE(bp1.WaitForLine("GPS 0x8000001 Lead-1"));
    ASSERT_TRUE(WaitFor([&] { return FindTile("Lead-1") != nullptr && FindTile("Lead-1")->IsEditable(); }));
    EXPECT_EQ(bp1.CountLine("GPS 0x8000001 Lead-1"), 1);

    // The menu of a tile whose system has a device with another configuration, for developers in mode 4.
    SetWorkingMode(WM_AppCoding);
    TarvikSettings::SetAdvancedMode(true);
    // The mode change rebuilds the page's tiles, and so can news from a device at any run of the loop: the menu is
    // opened again on the new tile when the old one went meanwhile.
    juce::Component::SafePointer<PGO2_Device> menuTile;
    for (int attempt = 0; attempt < 5 && menuTile == nullptr; ++attempt)
    {
        ASSERT_TRUE(WaitFor([&] { return ! m_Page->GetRebuildTimer().IsPending() && FindTile("BP2") != nullptr; }));
        menuTile = FindTile("BP2");
        menuTile->handleAsyncUpdate();
        const auto inTile = menuTile->getLocalBounds().getCentre().withX(30);
        Pointer(menuTile->localPointToGlobal(inTile)); // the menu opens at the pointer
        if (menuTile == nullptr)
            continue;
        menuTile->mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), inTile.toFloat(),
                                             juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), 1.0f, 0.0f,
                                             0.0f, 0.0f, 0.0f, menuTile, menuTile, juce::Time::getCurrentTime(),
                                             inTile.toFloat(), juce::Time::getCurrentTime(), 1, false));
        m_Loop.RunFor(300);
        if (menuTile == nullptr)
            juce::PopupMenu::dismissAllActiveMenus();
    }
    ASSERT_NE(menuTile, nullptr);
    juce::StringArray entries;
    for (juce::PopupMenu::MenuItemIterator it(menuTile->m_ContextMenu); it.next();)
        entries.add(it.getItem().text);
    EXPECT_EQ(entries.joinIntoString("|"), "Identify Device|Upload System Config File|Remove from System|"
                                           "Update Firmware|Restart|Restart (Scenario)|Reset local changes");
    Save(Snapshot(), "online-tile-menu.png");
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    m_Loop.RunUntil([] { return ! juce::PopupMenu::dismissAllActiveMenus(); }, 5000);
    SetWorkingMode(WM_Development);
    TarvikSettings::SetAdvancedMode(false);
    // The mode change rebuilds the tiles (their developer block goes): the drag starts on the new ones.
    m_Loop.RunFor(300);
    ASSERT_TRUE(WaitFor([&] { return ! m_Page->GetRebuildTimer().IsPending() && FindTile("Far") != nullptr; }));

    // The device of the other system, dragged with the mouse onto the current system's card.
    onlinetest::ScenarioStarts starts;
    auto* farTile = FindTile("Far");
    card = FindCard(0, "Show");
    ASSERT_TRUE(farTile != nullptr && card != nullptr);
    const auto from = farTile->getScreenBounds().getTopLeft() + juce::Point<int>(20, 20);
    const auto to = card->getScreenBounds().getCentre();
    Pointer(from);
    Pointer(from, 1);
    for (int step = 1; step <= 5; ++step)
        Pointer(from + juce::Point<int>(0, 4 * step));
    for (int step = 1; step <= 5; ++step)
        Pointer(from + (to - from) * step / 5);
    Pointer(to, -1);
    EXPECT_TRUE(WaitFor([&] { return starts.names.contains("NMDSTSID_UpdateMandatoryFirmwareThenUpload"); }, 10000));
    juce::StringArray names;
    for (auto* device : m_Updater->GetDevicesToUpdate())
        names.add(device->GetInstanceName());
    EXPECT_EQ(names.joinIntoString(","), "Far");
}
