// The online page in this process, its network model connected inside a test host, with simulated devices in
// other hosts: each tile list sends its string with the chosen item's name; a call and an alarm blink their own
// tiles; Disconnect frees the member's slot on the device.
#include "tests/protocol/DevSimProcess.h"
#include "tests/support/NetNamespace.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/pages/online/OnlineNamespaceFixture.h"
#include "tool/pages/online/PGO2_Device.h"

#include <gtest/gtest.h>

namespace
{
const auto* const s_Display = testsupport::X11TestDisplay();

using testsupport::TestNetwork;

class TilesNamespaceTest : public onlinetest::OnlineNamespaceTest
{
protected:
    void SetUp() override { EnterTestHost(3); }

    static juce::String Chosen(const KDropdownList& list)
    {
        const auto& item = list.combo.selectedItem;
        return item != nullptr && item->configItem != nullptr ? item->configItem->GetInternalName() : juce::String();
    }

    /** Chooses the item of that name as the list's menu does. */
    static bool Choose(KDropdownList& list, const juce::String& name)
    {
        if (list.combo.collection == nullptr)
            return false;
        auto item = KDropdownListItemCollection::_FindInternalName(*list.combo.collection, name, {});
        if (item == nullptr)
            return false;
        KDropdownList::MyCombobox::KDropdownListPopupMenuFinishedCallback(item->id, &list.combo);
        return true;
    }
};
} // namespace

TEST_F(TilesNamespaceTest, ListsCallsAlarmsSilenceAndDisconnect)
{
    auto document = MakeDocument("Show");
    document->SetUsingDevice(77, true);
    document->SetSpeakerStationOption(SystemFile::UseWirelessApp, true);
    while (document->GetRoleList(78)->GetCount() < 2)
        document->AddNewRole(78);
    while (document->GetIOSettingsFrontList(78)->GetCount() < 2)
        document->AddNewIOSettingsFront(78);
    const auto role1 = document->GetRoleList(78)->GetItem(0)->GetInternalName();
    const auto role2 = document->GetRoleList(78)->GetItem(1)->GetInternalName();
    const auto front2 = document->GetIOSettingsFrontList(78)->GetItem(1)->GetInternalName();
    auto* backs = document->GetIOSettingsBackList(79);
    ASSERT_NE(backs, nullptr);
    ASSERT_GE(backs->GetCount(), 1);
    const auto back1 = backs->GetItem(0)->GetInternalName();

    const std::string hash = std::to_string(document->GetNativeModel().conformanceHash);
    nettest::DevSimProcess beltpack(*m_Net, 1,
                                    { "--name", "BP", "--model", "78", "--system", "Show", "--config-hash", hash,
                                      "--commands", "1", "--gps", "0x8000102=" + role1.toStdString() });
    nettest::DevSimProcess station(
        *m_Net, 2, { "--name", "WS", "--model", "79", "--system", "Show", "--config-hash", hash, "--commands", "1" });
    ASSERT_TRUE(beltpack.WaitForLine("READY"));
    ASSERT_TRUE(station.WaitForLine("READY"));

    m_Model->_Connect(false);
    ASSERT_TRUE(WaitFor([&] { return NetworkModel::GetAllDevices().size() == 2; }));
    ASSERT_TRUE(WaitFor([&] {
        for (auto& device : NetworkModel::GetAllDevices())
            if (! device->IsReadyToCommunicate())
                return false;
        return true;
    }));
    m_Model->GetPhysicalNetworks().Regroup();
    ShowPage(document);
    m_Page->now.reset(); // from here the page rebuilds on its own clock, as in the tool

    // The beltpack's tile selects the role the device reports.
    ASSERT_TRUE(WaitFor([&] {
        auto* tile = FindTile("BP");
        return tile != nullptr && tile->IsEditable() && Chosen(tile->m_RoleList) == role1;
    })) << "the beltpack's tile did not become editable with its role";

    // Each choice goes to the device, also the same one again.
    const juce::String roles[] = { role2, role1, role2 };
    const int counts[] = { 1, 1, 2 };
    for (int i = 0; i < 3; ++i)
    {
        const auto line = "GPS 0x8000102 " + roles[i].toStdString();
        ASSERT_TRUE(Choose(FindTile("BP")->m_RoleList, roles[i]));
        EXPECT_TRUE(WaitFor([&] { return beltpack.CountLine(line) >= counts[i]; })) << line;
    }
    ASSERT_TRUE(Choose(FindTile("BP")->m_FrontIOList, front2));
    EXPECT_TRUE(beltpack.WaitForLine("GPS 0x8000103 " + front2.toStdString()));

    // The wireless station's back list, and Disconnect of the member on slot 4.
    ASSERT_TRUE(WaitFor([&] {
        auto* tile = FindTile("WS");
        return tile != nullptr && tile->IsEditable() && tile->m_Members.GetNumRows() == 4
               && tile->m_Members.GetNameLabel(0)->getText().isNotEmpty();
    })) << "the station's members did not show";
    ASSERT_TRUE(Choose(FindTile("WS")->m_BackIOList, back1));
    EXPECT_TRUE(station.WaitForLine("GPS 0x800010D " + back1.toStdString()));
    auto& members = FindTile("WS")->m_Members;
    members.OpenMenuForRow(0);
    juce::PopupMenu::dismissAllActiveMenus();
    PGO2_Device_KWLANMembers::PGO2_Device_KWLANMembersPopupMenuFinishedCallback(1, &members);
    EXPECT_TRUE(WaitFor([&] {
        for (const auto& line : station.Lines())
            if (line.rfind("IGPS 0x800010A 4", 0) == 0)
                return true;
        return false;
    })) << "no disconnect of slot 4";

    // A call on the beltpack and an alarm on the station: each tile blinks, neither report ends the other.
    ASSERT_TRUE(beltpack.Send("call 1"));
    EXPECT_TRUE(WaitFor([&] {
        auto* tile = FindTile("BP");
        return tile != nullptr && tile->m_BlinkEnabled;
    }));
    ASSERT_TRUE(station.Send("alarm 1"));
    EXPECT_TRUE(WaitFor([&] {
        auto* tile = FindTile("WS");
        return tile != nullptr && tile->m_BlinkEnabled;
    }));
    m_Loop.RunFor(1500);
    EXPECT_TRUE(FindTile("BP")->m_BlinkEnabled) << "the alarm elsewhere ended the call";
    EXPECT_EQ(FindTile("BP")->GetDevice()->m_CallAlarmFlags.load(), 1);
    EXPECT_EQ(FindTile("WS")->GetDevice()->m_CallAlarmFlags.load(), 2);
    ASSERT_TRUE(beltpack.Send("call 0"));
    EXPECT_TRUE(WaitFor([&] {
        auto* tile = FindTile("BP");
        return tile != nullptr && ! tile->m_BlinkEnabled;
    }));
}
