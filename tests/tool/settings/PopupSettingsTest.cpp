#include "foundation/MessageBaseClass.h"
#include "network/NetworkAdapterChangeDetector.h"
#include "tests/tool/settings/SettingsFixture.h"
#include "tests/widgets/ToolkitFixture.h"
#include "tool/settings/PopupSettings_DevModeSettings.h"
#include "tool/settings/PopupSettings_LibraryPath.h"
#include "tool/settings/PopupSettings_UserInterfaceSettings.h"
#include "widgets/popups/PopupInfo.h"

#include <limits>

namespace
{
using settingstest::Lines;
using settingstest::SettingsTest;

/** An interface whose address the host does not have: its listener can never join the group. */
CNM::NetworkInterface Unreachable()
{
    CNM::NetworkInterface itf;
    itf.m_Name = "tst9 Ethernet";
    itf.m_Address = CNM::IPAddress(10, 99, 99, 99);
    itf.m_Mask = CNM::IPAddress(255, 255, 255, 0);
    itf.m_Network = CNM::IPAddress(10, 99, 99, 0);
    return itf;
}

const juce::String kUnreachable = "tst9 Ethernet [Fixed IP, 10.99.99.99]";

class PopupSettingsTest : public SettingsTest
{
protected:
    PopupSettingsTest()
    {
        m_Popup->m_FindInterfaces = [this](std::vector<CNM::NetworkInterface>& result) {
            ++m_Listings;
            result.push_back(Unreachable());
        };
    }

    PopupSettings_InterfaceSelection& InterfacePage() { return *m_Popup->GetInterfacePage(); }
    juce::File SettingsFile() { return m_Settings.getUserSettings()->getFile(); }

    /** A key as the file on disk holds it now. */
    juce::String Stored(const char* key)
    {
        juce::PropertiesFile file(SettingsFile(), TarvikSettings::GetDefaultOptions());
        return file.getValue(key);
    }

    int m_Listings = 0;
};

TEST_F(PopupSettingsTest, OpeningSuspendsBuildsThreeSectionsAndClosingStoresAndResumes)
{
    m_Settings.getUserSettings()->setValue(TarvikSettings::Keys::AutoLoad, true);
    const auto started = juce::Time::getMillisecondCounter();
    PopupManager::ShowPopup(m_Popup.get());
    // The interface's listener cannot start; it is tried again from a timer (the window used to wait 50 x 200 ms).
    EXPECT_LT(juce::Time::getMillisecondCounter() - started, 5000u);
    EXPECT_EQ(m_Owner.suspended, 1);
    EXPECT_EQ(m_Owner.resumed, 0);
    EXPECT_EQ(m_Popup->GetTitle(), "TARVIK PREFERENCES");
    EXPECT_EQ(m_Popup->GetFooterButtonText(0), "CLOSE");
    EXPECT_EQ(m_Popup->GetHelpOverlayID(), 6);
    EXPECT_EQ(m_Popup->GetPageTitles(),
              Lines({ "Library Location", "Network Interface Selection", "User Interface Settings" }));
    EXPECT_EQ(m_Popup->GetListBox().GetNumRowComponents(), 3);
    EXPECT_TRUE(Library().isDirectory()) << "the page makes the library folder";

    // The interface is listed, silent, and everything is ticked through the root while nothing is stored.
    EXPECT_EQ(InterfacePage().GetListenerCount(), 1);
    EXPECT_EQ(InterfacePage().GetListeningCount(), 0);
    EXPECT_EQ(Rows(InterfacePage().GetList()), Lines({ "ENABLE ALL [x]", kUnreachable + " [x]" }));
    EXPECT_EQ(InterfacePage().getHeight(), 4 * 35) << "the check list's ideal height";

    // In mode 1 the only option is the help overlay; ticking it also stores "autoload" as false.
    auto* options = dynamic_cast<PopupSettings_UserInterfaceSettings*>(m_Popup->GetPage(2));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(Rows(options->GetList()), juce::StringArray("Show initial help overlay [ ]"));
    auto& list = options->GetList();
    list.listBoxItemClicked(0, widgetstest::MouseAt(list, { 10.0f, 10.0f }));
    EXPECT_EQ(Stored(TarvikSettings::Keys::ShowHelpOverlayAtStartup), "1");
    EXPECT_EQ(Stored(TarvikSettings::Keys::AutoLoad), "0");
    list.listBoxItemClicked(0, widgetstest::MouseAt(list, { 10.0f, 10.0f }));
    EXPECT_EQ(Stored(TarvikSettings::Keys::ShowHelpOverlayAtStartup), "0");

    // A message box over the popup hands it back as it was: no second suspend, the same pages.
    auto* page = m_Popup->GetInterfacePage();
    PopupInfo::showMessageBox(PopupInfoIcon_Information, "Title", "Text", {}, nullptr, false);
    ASSERT_EQ(View().GetStackSize(), 2);
    View().Pop();
    EXPECT_EQ(View().GetTopPage(), m_Popup.get());
    EXPECT_EQ(m_Owner.suspended, 1);
    EXPECT_EQ(m_Popup->GetInterfacePage(), page);

    // A change of the host's adapters lists them again.
    const int listings = m_Listings;
    MessageQueue::QueueMessage(new NetworkAdapterChangeDetectorMessage_OnChange());
    m_Loop.RunFor(100);
    EXPECT_EQ(m_Listings, listings + 1);
    EXPECT_EQ(InterfacePage().GetListenerCount(), 1);

    const auto closing = juce::Time::getMillisecondCounter();
    ClickClose();
    EXPECT_LT(juce::Time::getMillisecondCounter() - closing, 5000u);
    EXPECT_EQ(View().GetStackSize(), 0);
    EXPECT_EQ(m_Owner.resumed, 1);
    EXPECT_FALSE(m_Popup->IsOpen());
    EXPECT_EQ(m_Popup->GetInterfacePage(), nullptr);
    EXPECT_EQ(m_Popup->GetListBox().GetNumRowComponents(), 0);
    // Everything ticked: nothing is off, so an interface that appears later is searched as well.
    EXPECT_TRUE(TarvikSettings::HasNetworkInterfacesOff());
    EXPECT_TRUE(TarvikSettings::GetNetworkInterfacesOff().isEmpty());
    EXPECT_EQ(Stored(TarvikSettings::Keys::NetworkInterfacesOff), "");

    // Each opening starts again from the stored settings.
    PopupManager::ShowPopup(m_Popup.get());
    EXPECT_EQ(m_Owner.suspended, 2);
    EXPECT_EQ(Rows(InterfacePage().GetList()), Lines({ "ENABLE ALL [x]", kUnreachable + " [x]" }));
    ClickClose();
    EXPECT_EQ(m_Owner.resumed, 2);
}

TEST_F(PopupSettingsTest, TicksSurviveARebuildOfTheListUntilTheyAreStoredOnClose)
{
    m_Popup->m_FindInterfaces = [](std::vector<CNM::NetworkInterface>& result) {
        result.push_back(Unreachable());
        auto other = Unreachable();
        other.m_Name = "tst8 Ethernet";
        other.m_Address = CNM::IPAddress(10, 99, 98, 99);
        result.push_back(other);
    };
    const juce::String other = "tst8 Ethernet [Fixed IP, 10.99.98.99]";
    PopupManager::ShowPopup(m_Popup.get());
    auto& list = InterfacePage().GetList();
    EXPECT_EQ(Rows(list), Lines({ "ENABLE ALL [x]", other + " [x]", kUnreachable + " [x]" }));
    list.listBoxItemClicked(1, widgetstest::MouseAt(list, { 10.0f, 10.0f }));
    EXPECT_EQ(Rows(list), Lines({ "ENABLE ALL [-]", other + " [ ]", kUnreachable + " [x]" }));

    // The adapters change while the user chooses: the list is built again with the user's ticks.
    MessageQueue::QueueMessage(new NetworkAdapterChangeDetectorMessage_OnChange());
    m_Loop.RunFor(100);
    EXPECT_EQ(Rows(InterfacePage().GetList()), Lines({ "ENABLE ALL [-]", other + " [ ]", kUnreachable + " [x]" }));
    EXPECT_FALSE(TarvikSettings::HasNetworkInterfacesOff());

    ClickClose();
    EXPECT_EQ(TarvikSettings::GetNetworkInterfacesOff(), juce::StringArray(other));
}

TEST_F(PopupSettingsTest, AnInterfaceThatAppearsLaterIsSearchedAndAnOlderInclusionListCountsUntilClosed)
{
    const juce::String other = "tst8 Ethernet [Fixed IP, 10.99.98.99]";
    bool plugged = false;
    m_Popup->m_FindInterfaces = [&plugged](std::vector<CNM::NetworkInterface>& result) {
        result.push_back(Unreachable());
        if (plugged)
        {
            auto late = Unreachable();
            late.m_Name = "tst8 Ethernet";
            late.m_Address = CNM::IPAddress(10, 99, 98, 99);
            result.push_back(late);
        }
    };

    // A list of the interfaces to search, as older versions stored it, is what the page shows at first.
    TarvikSettings::SetNetworkInterfaces({ kUnreachable, "gone Ethernet" });
    PopupManager::ShowPopup(m_Popup.get());
    EXPECT_EQ(Rows(InterfacePage().GetList()), Lines({ "ENABLE ALL [x]", kUnreachable + " [x]" }));
    ClickClose();
    // Closing stores what is off instead, and the older list is gone.
    EXPECT_TRUE(TarvikSettings::HasNetworkInterfacesOff());
    EXPECT_TRUE(TarvikSettings::GetNetworkInterfacesOff().isEmpty());
    EXPECT_EQ(Stored(TarvikSettings::Keys::NetworkInterfaces), "");

    // An interface plugged in after the popup was closed is ticked, as the network model searches it.
    plugged = true;
    PopupManager::ShowPopup(m_Popup.get());
    EXPECT_EQ(Rows(InterfacePage().GetList()), Lines({ "ENABLE ALL [x]", other + " [x]", kUnreachable + " [x]" }));
    auto& list = InterfacePage().GetList();
    list.listBoxItemClicked(2, widgetstest::MouseAt(list, { 10.0f, 10.0f }));
    ClickClose();
    EXPECT_EQ(TarvikSettings::GetNetworkInterfacesOff(), juce::StringArray(kUnreachable));

    // Turned off and unplugged, it stays off when it comes back.
    m_Popup->m_FindInterfaces = [other](std::vector<CNM::NetworkInterface>& result) {
        auto late = Unreachable();
        late.m_Name = "tst8 Ethernet";
        late.m_Address = CNM::IPAddress(10, 99, 98, 99);
        result.push_back(late);
    };
    PopupManager::ShowPopup(m_Popup.get());
    EXPECT_EQ(Rows(InterfacePage().GetList()), Lines({ "ENABLE ALL [x]", other + " [x]" }));
    ClickClose();
    EXPECT_EQ(TarvikSettings::GetNetworkInterfacesOff(), juce::StringArray(kUnreachable));
}

TEST_F(PopupSettingsTest, DeveloperModeAddsItsValuesAndSectionsCollapse)
{
    SetWorkingMode(WM_Development);
    TarvikSettings::m_FileTransferChunkDelayMs = 0;
    TarvikSettings::m_HeapStatCollectionCycleTimeSec = 30;
    PopupManager::ShowPopup(m_Popup.get());
    ASSERT_EQ(m_Popup->GetPageTitles().size(), 4);
    EXPECT_EQ(m_Popup->GetPageTitles()[3], "Developer Mode Advanced Settings");

    auto* options = dynamic_cast<PopupSettings_UserInterfaceSettings*>(m_Popup->GetPage(2));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(Rows(options->GetList()), Lines({ "Show initial help overlay [ ]", "Auto-load last file [ ]" }));

    auto* developer = dynamic_cast<PopupSettings_DevModeSettings*>(m_Popup->GetPage(3));
    ASSERT_NE(developer, nullptr);
    EXPECT_EQ(developer->getHeight(), 70);
    ASSERT_EQ(developer->GetRowCount(), 2);
    auto& delay = developer->GetRow(0)->GetEditor();
    auto& cycle = developer->GetRow(1)->GetEditor();
    EXPECT_EQ(delay.getText(), "0");
    EXPECT_EQ(cycle.getText(), "30");
    EXPECT_EQ(developer->GetRow(0)->GetLabel().text, "File transfer chunk delay (in milliseconds)");
    EXPECT_EQ(developer->GetRow(1)->GetLabel().text, "Heap stats collection cycle time (in seconds)");

    struct Case
    {
        const char* typed;
        int value;
    };
    for (const Case& c : { Case { "250", 250 }, Case { "  -12ms", -12 }, Case { "x9", 0 },
                           Case { "99999999999", std::numeric_limits<int>::max() } })
    {
        Type(delay, c.typed);
        EXPECT_EQ(TarvikSettings::m_FileTransferChunkDelayMs, c.value) << c.typed;
    }
    Type(delay, "250");
    Type(cycle, "5");
    EXPECT_EQ(TarvikSettings::m_HeapStatCollectionCycleTimeSec, 5);

    // Every section open: a screenshot of the whole popup.
    m_Loop.RunFor(200);
    Screenshot("preferences_developer");

    // Collapsing a section leaves its title bar and the gap, and the scroll area follows.
    auto* item = dynamic_cast<PopupSettingsItem*>(m_Popup->GetListBox().GetRowComponent(1));
    ASSERT_NE(item, nullptr);
    const int contentBefore = m_Popup->GetListBox().GetContent().getHeight();
    const int pageHeight = InterfacePage().getHeight();
    EXPECT_EQ(item->GetExpectedHeight(400), 35 + pageHeight + 7);
    item->OnTitleBar_ToggleOpenState();
    EXPECT_FALSE(item->IsOpen());
    EXPECT_EQ(item->GetExpectedHeight(400), 35 + 7);
    EXPECT_EQ(m_Popup->GetListBox().GetContent().getHeight(), contentBefore - pageHeight);
    Screenshot("preferences_collapsed");
    item->OnTitleBar_ToggleOpenState();
    EXPECT_EQ(m_Popup->GetListBox().GetContent().getHeight(), contentBefore);

    ClickClose();
    EXPECT_EQ(TarvikSettings::m_FileTransferChunkDelayMs, 250) << "kept for the run after the popup closed";
}

TEST_F(PopupSettingsTest, TheLibraryTakesOnlyAnAbsoluteWritableFolderAndOtherwiseKeepsTheOldOne)
{
    PopupManager::ShowPopup(m_Popup.get());
    auto* library = m_Popup->GetLibraryPage();
    ASSERT_NE(library, nullptr);
    auto& editor = library->GetEditor();
    EXPECT_EQ(editor.getText(), Library().getFullPathName());
    library->setSize(400, 35);
    EXPECT_EQ(library->GetFolderButton().getBounds(), juce::Rectangle<int>(365, 7, 25, 25));
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(10, 7, 345, 25));

    // Typing stores each text that could be a folder as it goes; a relative one is not stored.
    const auto typed = Folder().getChildFile("Typed");
    Type(editor, typed.getFullPathName());
    EXPECT_EQ(TarvikSettings::GetLibraryDirectory(), typed.getFullPathName());
    Type(editor, "Relative");
    EXPECT_EQ(TarvikSettings::GetLibraryDirectory(), typed.getFullPathName());

    // A chosen folder that cannot hold files is refused with a message; the field and the setting stay.
    library->OnFolderChosen(juce::File("/proc/tarvik-library"));
    ASSERT_EQ(View().GetStackSize(), 2);
    auto* box = dynamic_cast<PopupInfo*>(View().GetTopPage());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTitleLabel().text.toUpperCase(), "LIBRARY LOCATION");
    EXPECT_EQ(editor.getText(), "Relative");
    EXPECT_EQ(TarvikSettings::GetLibraryDirectory(), typed.getFullPathName());
    View().Pop();

    // A good one is shown and stored.
    const auto chosen = Folder().getChildFile("Chosen");
    library->OnFolderChosen(chosen);
    EXPECT_EQ(editor.getText(), chosen.getFullPathName());
    EXPECT_EQ(TarvikSettings::GetLibraryDirectory(), chosen.getFullPathName());
    EXPECT_TRUE(chosen.isDirectory());

    // Typed into a place where nothing can be written: stored while typing, given back at close, with a box.
    Type(editor, "/proc/tarvik-library");
    EXPECT_EQ(TarvikSettings::GetLibraryDirectory(), "/proc/tarvik-library");
    ClickClose();
    EXPECT_EQ(TarvikSettings::GetLibraryDirectory(), chosen.getFullPathName());
    EXPECT_EQ(Stored(TarvikSettings::Keys::LibraryDirectory), chosen.getFullPathName());
    m_Loop.RunFor(100);
    box = dynamic_cast<PopupInfo*>(View().GetTopPage());
    ASSERT_NE(box, nullptr) << "the message comes once the popup has gone";
    EXPECT_EQ(View().GetStackSize(), 1);
    Screenshot("library_refused");
    View().Pop();

    // A folder typed in full that passes is kept.
    PopupManager::ShowPopup(m_Popup.get());
    Type(m_Popup->GetLibraryPage()->GetEditor(), typed.getFullPathName());
    ClickClose();
    EXPECT_EQ(TarvikSettings::GetLibraryDirectory(), typed.getFullPathName());
    EXPECT_TRUE(typed.isDirectory());
    EXPECT_EQ(View().GetStackSize(), 0);
}
} // namespace
