// The devices page of the advanced network settings popup over devices made up in the test: the address
// proposal, the network toolbar's checks, the rows' checks with answers the test gives to the pings, and what
// APPLY writes into the document. Nothing is sent: the page's environment is the test's.
#include "model/config/KDeviceInstance.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/header/ShellFixture.h"
#include "tests/tool/pages/advnet/XServerTyping.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_DeviceItem.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices.h"
#include "widgets/popups/PopupManager.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Runs the real popup and devices page against a TestEnvironment that supplies the online devices,
// records the pings and decides which addresses answer. AddDevice and AddEntry set up what is
// online and what the document already holds, Show opens the popup, and Reset reloads the open
// page after the document changed. Type and Edit act as the user on a row or a toolbar field;
// those checks run at once, whereas the footer follows only after Evaluate. Stored and the
// document's entries give the results. The X11 display is obtained at namespace scope, ahead of
// the tests.
const auto* const s_Display = testsupport::X11TestDisplay();

using Popup = PopupAdvancedNetworkSettings;
using Page = PopupAdvancedNetworkSettings_PageDevices;
using Devices = PopupAdvancedNetworkSettings_PageDevices_Devices;
using Row = PopupAdvancedNetworkSettings_DeviceItem;

/** Devices the test makes, and ping answers it decides. */
class TestEnvironment : public Devices::Environment
{
public:
    juce::Array<CNM::InstanceID> GetActiveNetworkDevices() override
    {
        // The ids come in the order in which the devices were added. With the empty SortDevices
        // below, this fixes the rows' order, and the tests can address them by index.
        juce::Array<CNM::InstanceID> ids;
        for (auto* device : online)
            ids.add(device->GetInstanceID());
        return ids;
    }
    NetworkModelDevice::Ptr FindDevice(const CNM::InstanceID& id) override
    {
        // The first device with that id wins, so AddDevice has to give each device its own id. An
        // unknown id gives null.
        for (auto* device : online)
            if (device->GetInstanceID() == id)
                return device;
        return nullptr;
    }
    void SortDevices(juce::ReferenceCountedArray<NetworkModelDevice>&) override {}
    // Only records the address. An answer exists once the test adds the address to answering and
    // tells the list to look again.
    void Ping(const juce::String& address) override { pinged.add(address); }
    bool IsAnswered(const juce::String& address) override { return answering.count(address) > 0; }

    juce::ReferenceCountedArray<NetworkModelDevice> online;
    // Grows with every ping, repeats included, so a test that asks about one step has to clear it
    // first.
    juce::StringArray pinged;
    std::set<juce::String> answering;
};

/** The popup with its evaluation run by the test and its devices page on the test's environment. */
class TestPopup : public Popup
{
public:
    explicit TestPopup(TestEnvironment& environment)
    {
        // The page receives the environment before the popup does anything with it. The
        // environment is held as a plain pointer and has to outlive the popup, hence the order of
        // the fixture's members.
        SetPageFactory(
            [&environment](Popup& popup, int index) -> std::unique_ptr<PopupAdvancedNetworkSettings_BasePage> {
                if (index != Page_Devices)
                    return nullptr;
                auto page = std::make_unique<Page>(popup);
                page->GetDevices().SetEnvironment(&environment);
                return page;
            });
    }
    void Evaluate()
    {
        // Does nothing unless the popup asked for an evaluation, so the footer keeps its old state
        // if a change fails to ask.
        if (m_Due)
            timerCallback();
        m_Due = false;
    }
    // Null while the popup has no pages, which the proposal test uses to tell whether it still has
    // to open it.
    Page* DevicesPage() const { return GetPages().isEmpty() ? nullptr : dynamic_cast<Page*>(GetPages()[0]); }

protected:
    void _StartEvaluationTimer() override { m_Due = true; }
    std::optional<CNM::NetworkInterfaceList> _GetHostInterfaces() override { return std::nullopt; }
    juce::String _StartSynchronisation() override { return {}; }

private:
    bool m_Due = false;
};

KIP IP(const char* text, int kind = KIP::Kind_Plain)
{
    KIP ip(kind);
    ip.SetFromString(text);
    return ip;
}

class PageDevicesTest : public shelltest::ShellTest
{
protected:
    PageDevicesTest()
    {
        m_Main.setSize(1280, 800);
        m_Manager = std::make_unique<PopupManager>(&m_Main);
        m_Document = new SystemFile();
        m_Document->m_SystemName = "Show";
        // The tests' usual network: a /24 with the gateway on .1 and the addresses .2 to .254 to
        // hand out, so the first free one is normally 192.168.1.2.
        SetNetwork("192.168.1.0", "255.255.255.0", "192.168.1.1", "192.168.1.2", "192.168.1.254");
        m_Document->m_ManualIPForDevices = true;
        m_Popup = std::make_unique<TestPopup>(m_Environment);
    }

    ~PageDevicesTest() override
    {
        // The manager holds a plain pointer to the popup and goes first, then the popup, which
        // uses the document and the devices, and those last.
        m_Manager.reset();
        m_Popup.reset();
        m_Document = nullptr;
        m_Environment.online.clear();
    }

    void SetNetwork(const char* network, const char* mask, const char* gateway, const char* start, const char* end)
    {
        m_Document->m_NetworkAddress = IP(network);
        m_Document->m_NetworkMask = IP(mask);
        m_Document->m_Gateway = IP(gateway, KIP::Kind_NullAllowed);
        m_Document->m_IPRangeStart = IP(start, KIP::Kind_NullAllowed);
        m_Document->m_IPRangeEnd = IP(end, KIP::Kind_NullAllowed);
    }

    /** A device of the system online at an address ("" for none). */
    NetworkModelDevice::Ptr AddDevice(const char* name, const char* address, int type = 78, const char* system = "Show")
    {
        // The count of devices plus one makes the identities differ even when the names are equal,
        // as the test with two devices of one name needs.
        auto base = networktest::MakeRemoteApp(
            networktest::MakeIdentity(name, 2, (uint32_t) type, (uint8_t) (m_Environment.online.size() + 1)));
        CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app(static_cast<CNM::RemoteApp*>(base.get()));
        // Removes whatever accesses the helper put in, so that an empty address really yields a
        // device without one.
        app->m_Accesses.clear();
        if (*address != 0)
        {
            uint32_t value = IP(address).GetIP32();
            app->m_Accesses.push_back({ nullptr,
                                        CNM::IPAddress((uint8_t) (value >> 24), (uint8_t) (value >> 16),
                                                       (uint8_t) (value >> 8), (uint8_t) value),
                                        10201 });
        }
        NetworkModelDevice::Ptr device(new NetworkModelDevice(app));
        device->SetSystemName(system);
        m_Environment.online.add(device);
        return device;
    }

    // Adds a fixed address to the document without bringing a device online, which is how the
    // tests represent a device that is absent.
    void AddEntry(const char* name, const char* address)
    {
        auto* entry = new KDeviceInstance(m_Document.get(), name);
        entry->m_Address = IP(address);
        m_Document->m_DeviceInstances.Add(entry);
    }

    /** Opens the popup, as the scenario's message does. */
    void Show()
    {
        // The document goes in first so that the page opens over it. The loop run delivers what
        // opening has posted, and Evaluate then settles the footer.
        m_Popup->OnSystemDataChange(m_Document);
        PopupManager::ShowPopup(m_Popup.get());
        m_Loop.RunFor(20);
        m_Popup->Evaluate();
        ASSERT_NE(DevicesPage(), nullptr);
    }

    /** Resets the open page from the document, as a document change does. */
    void Reset()
    {
        // The popup stays open and keeps its page, so references to the list and the toolbar
        // remain usable. Edits that were not applied are lost.
        m_Popup->OnSystemDataChange(m_Document);
        m_Popup->Evaluate();
    }

    Page* DevicesPage() const { return m_Popup->DevicesPage(); }
    Devices& List() const { return DevicesPage()->GetDevices(); }
    Devices::SecondToolbar& Toolbar() const { return List().m_Toolbar; }
    juce::String Stored(const char* name) const { return List().GetStoredAddress(name); }
    Row* RowAt(int index) const { return List().GetRow(index); }

    /** The user types an address into a row and leaves the field. */
    void Type(int row, const char* address)
    {
        auto* item = RowAt(row);
        ASSERT_NE(item, nullptr);
        // Sets the address and reports it as leaving the field would. The row's check is done on
        // return, but the footer needs a separate Evaluate.
        item->m_AddressEditor.SetIP(IP(address));
        item->OnChange(&item->m_AddressEditor);
    }

    /** The user edits a toolbar field and leaves it. */
    void Edit(KIPEditorWithLabel& field, const char* address)
    {
        field.editor.SetIP(IP(address, field.editor.kind));
        Toolbar().OnChange(&field);
    }

    juce::StringArray MarkedFields() const
    {
        juce::StringArray marked;
        auto& t = Toolbar();
        // The order here is the order in the joined text that the toolbar test expects, with the
        // prefix last, as in "network,prefix".
        const std::pair<const char*, KIPEditorWithLabel*> fields[] = { { "network", &t.m_NetworkAddress },
                                                                       { "gateway", &t.m_Gateway },
                                                                       { "start", &t.m_RangeStart },
                                                                       { "end", &t.m_RangeEnd } };
        for (auto& [name, field] : fields)
            if (field->editor.errorHighlight)
                marked.add(name);
        // The prefix is a choice and not an address field, so it has a flag of its own instead of
        // the editor's highlight.
        if (t.m_bPrefixMarked)
            marked.add("prefix");
        return marked;
    }

    juce::Component m_Main;
    std::unique_ptr<PopupManager> m_Manager;
    SystemFile::Ptr m_Document;
    TestEnvironment m_Environment;
    std::unique_ptr<TestPopup> m_Popup;
};
} // namespace

TEST_F(PageDevicesTest, ProposalKeepsFreeAddressesAndHandsOutTheRange)
{
    struct Case
    {
        const char* what;
        const char* gateway;
        const char* start;
        const char* end;
        std::vector<std::pair<const char*, const char*>> devices; // name, current address
        std::vector<std::pair<const char*, const char*>> entries; // the document's entries
        std::vector<const char*> expected;                        // stored per device, in order
        bool rangeTooShort;
    };
    const Case cases[] = {
        { "a held address goes to the device looked at last",
          "192.168.1.1",
          "192.168.1.2",
          "192.168.1.254",
          { { "A", "192.168.1.10" }, { "B", "192.168.1.10" }, { "C", "10.0.0.5" } },
          {},
          { "192.168.1.2", "192.168.1.10", "192.168.1.3" },
          false },
        { "the gateway is skipped",
          "192.168.1.2",
          "192.168.1.1",
          "192.168.1.254",
          { { "A", "192.168.1.10" }, { "B", "192.168.1.10" }, { "C", "10.0.0.5" } },
          {},
          { "192.168.1.1", "192.168.1.10", "192.168.1.3" },
          false },
        { "the range runs out",
          "192.168.1.1",
          "192.168.1.2",
          "192.168.1.3",
          { { "A", "10.0.0.1" }, { "B", "10.0.0.2" }, { "C", "10.0.0.3" } },
          {},
          { "192.168.1.2", "192.168.1.3", "10.0.0.3" },
          true },
        { "an address written as another text is still taken",
          "192.168.1.1",
          "192.168.1.2",
          "192.168.1.254",
          { { "A", "10.0.0.1" } },
          { { "Away", "192.168.1.002" } },
          { "192.168.1.3" },
          false },
        { "an offline device keeps its fixed address",
          "192.168.1.1",
          "192.168.1.2",
          "192.168.1.254",
          { { "A", "10.0.0.1" }, { "B", "192.168.1.2" } },
          { { "Away", "192.168.1.3" } },
          { "192.168.1.4", "192.168.1.2" },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Environment.online.clear();
        // Pings of an earlier case would otherwise satisfy the check at the end of this one, as
        // several cases expect the same addresses.
        m_Environment.pinged.clear();
        m_Document->m_DeviceInstances.Clear();
        SetNetwork("192.168.1.0", "255.255.255.0", c.gateway, c.start, c.end);
        for (auto& [name, address] : c.devices)
            AddDevice(name, address);
        for (auto& [name, address] : c.entries)
            AddEntry(name, address);
        // Only the first case opens the popup. The later ones go through a reset of the open page,
        // so both ways into the proposal are covered.
        if (DevicesPage() == nullptr)
            Show();
        else
            Reset();

        for (size_t i = 0; i < c.devices.size(); ++i)
            EXPECT_EQ(Stored(c.devices[i].first), c.expected[i]) << c.devices[i].first;
        EXPECT_EQ(Toolbar().m_ErrorLabel.getText() == "IP range too short", c.rangeTooShort);
        // The toolbar grows from 70 to 105 to make room for its error label.
        EXPECT_EQ(Toolbar().getHeight(), c.rangeTooShort ? 105 : 70);
        // When the range was sufficient, each proposed address must also have been pinged, since
        // another host might already be using it.
        if (! c.rangeTooShort)
            for (auto* expected : c.expected)
                EXPECT_TRUE(m_Environment.pinged.contains(expected)) << expected;
    }
}

TEST_F(PageDevicesTest, TwoDevicesOfOneNameBlockApply)
{
    AddDevice("Twin", "192.168.1.10");
    AddDevice("Twin", "192.168.1.11");
    AddDevice("Solo", "192.168.1.12");
    Show();

    ASSERT_EQ(List().GetNumRows(), 3);
    // Both holders of the name are marked although their addresses differ: the stored address is
    // looked up by name, so one name cannot stand for two devices.
    EXPECT_EQ(RowAt(0)->GetErrorText(), "Two devices announce the name \"Twin\"");
    EXPECT_EQ(RowAt(1)->GetErrorText(), "Two devices announce the name \"Twin\"");
    EXPECT_FALSE(RowAt(2)->HasError()) << RowAt(2)->GetErrorText();
    EXPECT_FALSE(DevicesPage()->CanSwitchToAnotherContext());
    // The footer follows the rows' errors only after an evaluation.
    m_Popup->Evaluate();
    EXPECT_FALSE(m_Popup->IsFooterButtonEnabled(1));
}

TEST_F(PageDevicesTest, ApplyWritesTheNetworkAndTheListedAndAbsentDevices)
{
    AddEntry("Away", "192.168.1.50");
    AddDevice("A", "10.0.0.1");
    AddDevice("B", "192.168.1.7");
    Show();
    Edit(Toolbar().m_Gateway, "192.168.1.254");
    ASSERT_TRUE(DevicesPage()->m_bChanged);
    // Typed after the gateway edit, because that edit proposes all addresses again from the
    // devices' current ones and B would return to 192.168.1.7.
    Type(1, "192.168.1.9");
    m_Popup->Evaluate();
    EXPECT_TRUE(m_Popup->IsFooterButtonEnabled(1));

    ASSERT_TRUE(DevicesPage()->ApplyChanges());
    EXPECT_EQ(m_Document->m_Gateway.ToString(), "192.168.1.254");
    // The stored gateway must keep the kind that permits a null address, or a later choice of no
    // gateway would count as an error.
    EXPECT_EQ(m_Document->m_Gateway.kind, KIP::Kind_NullAllowed);
    juce::StringArray entries;
    for (int i = 0; i < m_Document->m_DeviceInstances.GetCount(); ++i)
    {
        auto* entry = m_Document->m_DeviceInstances.GetItem(i);
        entries.add(entry->GetInternalName() + "=" + entry->m_Address.ToString());
    }
    // The gateway change proposed again from the devices' current addresses: A gets the first free one.
    EXPECT_EQ(entries.joinIntoString(" "), "A=192.168.1.2 B=192.168.1.9 Away=192.168.1.50");

    // Fixed addresses off: the flag is written and the list emptied.
    List().OnTitleBar_ButtonClick(Devices::ManualModeButtonId);
    // Switching to automatic hides the toolbar at once; the document changes only with the
    // ApplyChanges that follows.
    EXPECT_FALSE(Toolbar().isVisible());
    ASSERT_TRUE(DevicesPage()->ApplyChanges());
    EXPECT_FALSE(m_Document->m_ManualIPForDevices);
    EXPECT_EQ(m_Document->m_DeviceInstances.GetCount(), 0);
}

TEST_F(PageDevicesTest, ToolbarChecksTheNetwork)
{
    // Twenty devices without addresses: enough to make a /28 with its 14 usable hosts too small,
    // while the /24 with 254 has ample room.
    for (int i = 0; i < 20; ++i)
        AddDevice(("D" + juce::String(i)).toRawUTF8(), "");
    Show();
    EXPECT_FALSE(Toolbar().m_bError) << Toolbar().m_ErrorLabel.getText();
    ASSERT_NE(Toolbar().m_PrefixItems, nullptr);
    ASSERT_EQ(Toolbar().m_PrefixItems->size(), 7);
    EXPECT_EQ(Toolbar().m_PrefixItems->getFirst()->displayText, "/24 (usable hosts: 254)");
    EXPECT_EQ(Toolbar().m_PrefixItems->getLast()->displayText, "/30 (usable hosts: 2)");

    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* text;
        const char* marked;
    };
    auto& t = Toolbar();
    const Case cases[] = {
        { "network .4 allows /30 only",
          [&] {
              m_Document->m_NetworkAddress = IP("192.168.1.4");
              Reset();
          },
          "You must select a prefix to set a proper network mask", "prefix" },
        { "low bits set", [&] { Edit(t.m_NetworkAddress, "192.168.1.1"); },
          "Invalid network address, the two less significant bits must be 0", "network" },
        { "null network", [&] { Edit(t.m_NetworkAddress, "0.0.0.0"); },
          "No prefix is possible for the given network address", "network,prefix" },
        { "prefix too long for the devices",
          [&] {
              t.m_Prefix.SetID(28);
              t.OnChange(&t.m_Prefix);
          },
          "Wrong prefix, not enough usable hosts compared to the number of devices to configure", "prefix" },
        { "gateway on the broadcast address", [&] { Edit(t.m_Gateway, "192.168.1.255"); },
          "The broadcast address is an invalid selection", "gateway" },
        { "gateway outside", [&] { Edit(t.m_Gateway, "192.168.2.1"); },
          "Default gateway not matching the network address", "gateway" },
        { "range from the network address", [&] { Edit(t.m_RangeStart, "192.168.1.0"); },
          "IP Range Start can't be equal to the network address", "start" },
        { "range end below its start", [&] { Edit(t.m_RangeEnd, "192.168.1.1"); },
          "IP Range End must be higher than IP Range Start", "end" },
        { "range ending on the broadcast address", [&] { Edit(t.m_RangeEnd, "192.168.1.255"); },
          "IP Range End can't be the broadcast address", "end" },
        { "no gateway is fine", [&] { Edit(t.m_Gateway, "0.0.0.0"); }, "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Undoes the case that writes into the document itself; the reset then discards the edits
        // that the other cases made in the toolbar.
        m_Document->m_NetworkAddress = IP("192.168.1.0");
        Reset();
        // A case that began with an error left over would prove nothing, so the test stops here if
        // the toolbar is not back to normal.
        ASSERT_FALSE(t.m_bError) << t.m_ErrorLabel.getText();
        c.act();
        EXPECT_EQ(t.m_ErrorLabel.getText(), c.text);
        // The text is empty exactly when no error is expected, so its first character also decides
        // the height and whether the page may be left.
        EXPECT_EQ(t.m_bError, *c.text != 0);
        EXPECT_EQ(t.getHeight(), *c.text != 0 ? 105 : 70);
        EXPECT_EQ(MarkedFields().joinIntoString(","), c.marked);
        EXPECT_EQ(DevicesPage()->CanSwitchToAnotherContext(), *c.text == 0);
    }

    // The /28 choice set the range and left the rows' addresses alone.
    Reset();
    const auto before = Stored("D19");
    t.m_Prefix.SetID(28);
    t.OnChange(&t.m_Prefix);
    EXPECT_EQ(t.m_RangeStart.editor.GetIP().ToString(), "192.168.1.1");
    EXPECT_EQ(t.m_RangeEnd.editor.GetIP().ToString(), "192.168.1.14");
    EXPECT_EQ(Stored("D19"), before);

    // Switched off, the toolbar is hidden, unchecked and small.
    List().SetManualIPMode(false);
    EXPECT_FALSE(t.isVisible());
    // An error from a hidden toolbar could not be corrected by the user, so switching off has to
    // clear it too.
    EXPECT_FALSE(t.m_bError);
    EXPECT_EQ(t.getHeight(), 70);
}

TEST_F(PageDevicesTest, RowChecksAndPings)
{
    AddDevice("A", "192.168.1.10");
    AddDevice("B", "192.168.1.11");
    Show();
    ASSERT_EQ(List().GetNumRows(), 2);
    EXPECT_EQ(Stored("A"), "192.168.1.10");
    EXPECT_FALSE(List().AnyRowInError());

    // Another row's address: both rows show it.
    Type(1, "192.168.1.10");
    EXPECT_EQ(RowAt(0)->GetErrorText(), "IP already used by another device on the network");
    EXPECT_EQ(RowAt(1)->GetErrorText(), "IP already used by another device on the network");

    // An address some other host answers, once the answer is in.
    Type(1, "192.168.1.20");
    // The address is free as far as the list knows, so the row shows no error while its ping is
    // still without an answer.
    EXPECT_FALSE(RowAt(1)->HasError());
    EXPECT_TRUE(m_Environment.pinged.contains("192.168.1.20"));
    m_Environment.answering.insert("192.168.1.20");
    // Takes the place of the notification that an answer has arrived; the list then asks the
    // environment again about its rows' addresses.
    List().changeListenerCallback(nullptr);
    EXPECT_EQ(RowAt(1)->GetErrorText(), "This IP is in use");
    // An answered address is reported as text only, and the editor itself stays unmarked.
    EXPECT_FALSE(RowAt(1)->m_AddressEditor.errorHighlight);

    // The device's own address answers too, but that is the device.
    m_Environment.answering.insert("192.168.1.11");
    Type(1, "192.168.1.11");
    List().changeListenerCallback(nullptr);
    EXPECT_FALSE(RowAt(1)->HasError()) << RowAt(1)->GetErrorText();

    Type(1, "10.1.1.1");
    EXPECT_EQ(RowAt(1)->GetErrorText(), "Not matching the network configuration");
    EXPECT_FALSE(DevicesPage()->CanSwitchToAnotherContext());
}

TEST_F(PageDevicesTest, ADeviceWithoutAddress)
{
    AddDevice("Mute", "");
    // In automatic mode nothing is proposed, so the row shows what the device itself reports: no
    // address, which is an error that holds the page.
    m_Document->m_ManualIPForDevices = false;
    Show();
    ASSERT_EQ(List().GetNumRows(), 1);
    EXPECT_EQ(RowAt(0)->m_AddressEditor.GetIP().ToString(), "0.0.0.0");
    EXPECT_EQ(RowAt(0)->GetErrorText(), "Invalid Null address");
    EXPECT_FALSE(DevicesPage()->CanSwitchToAnotherContext());
    EXPECT_EQ(RowAt(0)->m_Help.GetHelpId(), 8007);

    List().SetManualIPMode(true);
    // Switching on runs the proposal. The device has no address to keep, so it receives the first
    // one of the range, and the error disappears.
    EXPECT_EQ(Stored("Mute"), "192.168.1.2");
    EXPECT_EQ(RowAt(0)->m_AddressEditor.GetIP().ToString(), "192.168.1.2");
    EXPECT_FALSE(RowAt(0)->HasError()) << RowAt(0)->GetErrorText();
    EXPECT_EQ(RowAt(0)->m_Help.GetHelpId(), 8016);
}

TEST_F(PageDevicesTest, OnlyTheSystemsDevicesAndTheOnesToBeAdded)
{
    AddDevice("Mine", "192.168.1.2");
    AddDevice("Theirs", "192.168.1.3", 78, "Tour");
    // The device is in another system and outside the network, so it is not listed until it is
    // named explicitly below.
    auto newcomer = AddDevice("New", "10.9.9.9", 79, "Other");
    Show();
    ASSERT_EQ(List().GetNumRows(), 1);
    EXPECT_EQ(RowAt(0)->m_NameLabel.getText(), "Mine");
    // The popup is closed first, since the devices to be added are set before it is opened again.
    m_Manager->GetView().Pop();

    // Devices to be added: only the newcomer is a row, the toolbar cannot be edited, and APPLY is ready at once.
    m_Popup->ConfigureForDevicesMissingFixedIP({ newcomer->GetInstanceID() });
    Show();
    ASSERT_EQ(List().GetNumRows(), 1);
    EXPECT_EQ(RowAt(0)->m_NameLabel.getText(), "New");
    EXPECT_FALSE(Toolbar().isEnabled());
    // Mine is not a row in this mode, yet its address counts as taken. The .3 of Theirs does not,
    // because that device belongs to another system.
    EXPECT_EQ(Stored("New"), "192.168.1.3"); // .2 is Mine's
    // No edit was made: the proposal for the new device is reason enough for APPLY to be
    // available.
    EXPECT_TRUE(m_Popup->IsFooterButtonEnabled(1));
}

/** A picture to look at: rows with errors under the toolbar with its error label
    (screenshots/tool/advnet-devices-page.png). */
TEST_F(PageDevicesTest, PictureOfThePage)
{
    AddDevice("Beltpack 1", "192.168.1.10", 78);
    AddDevice("Speaker 2", "192.168.1.11", 77);
    AddDevice("Desk 3", "192.168.1.12", 80);
    AddDevice("Wall 4", "192.168.1.13", 79);
    Show();
    Type(1, "192.168.1.10");
    // The broadcast address of the /24 as the end of the range brings up the toolbar's error
    // label, so the picture shows the taller toolbar.
    Edit(Toolbar().m_RangeEnd, "192.168.1.255");
    // Set before the address is typed; the callback after it then makes the last row report that
    // the address is in use.
    m_Environment.answering.insert("192.168.1.40");
    Type(3, "192.168.1.40");
    List().changeListenerCallback(nullptr);
    m_Loop.RunFor(300);
    const auto image = m_Main.createComponentSnapshot(m_Main.getLocalBounds());
    const auto file = testsupport::ScreenshotFolder("tool").getChildFile("advnet-devices-page.png");
    // A juce::FileOutputStream appends to an existing file, so the previous picture has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
}

/** The user types a whole address into one row's host field in the window, key by key on the X server. The
    dots must not carry the rest of the address into the next rows: each of those is another device's address. */
TEST_F(PageDevicesTest, AnAddressTypedIntoOneRowStaysInThatRow)
{
    advnettest::ShowAsWindow(m_Loop, m_Main);
    const char* const names[] = { "A", "B", "C", "D" };
    // All four lie in the network and differ, so the proposal keeps them and any later change in
    // rows B to D must come from the typing.
    const char* const addresses[] = { "192.168.1.10", "192.168.1.11", "192.168.1.12", "192.168.1.13" };
    for (int i = 0; i < 4; ++i)
        AddDevice(names[i], addresses[i]);
    Show();
    ASSERT_EQ(List().GetNumRows(), 4);

    // Under the /24 mask only the last field is editable: the one the user clicks into.
    auto& editor = RowAt(0)->m_AddressEditor;
    // The first three octets are fixed by the mask, which leaves the whole typed text to arrive in
    // this one field.
    auto* hostField = editor.fields[3];
    ASSERT_TRUE(hostField->isEnabled());
    hostField->grabKeyboardFocus();
    // The focus arrives asynchronously; keys sent earlier could go to another component.
    ASSERT_TRUE(m_Loop.RunUntil([hostField] { return hostField->hasKeyboardFocus(false); }, 10000));

    ASSERT_TRUE(advnettest::TypeOnXServer(m_Loop, "192.168.5.5")) << "the X server took no key";
    // The argument true includes the child fields, so the focus may be in any field of this
    // address but not in another row.
    EXPECT_TRUE(editor.hasKeyboardFocus(true)) << "the focus stays in the address typed into";

    // Leaving the field makes the editor report its content. The rows are checked afterwards, when
    // a stray change would have been stored.
    juce::Component::unfocusAllComponents();
    m_Loop.RunFor(50);
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ(Stored(names[i]), addresses[i]) << names[i];
        EXPECT_EQ(RowAt(i)->m_AddressEditor.GetIP().ToString(), addresses[i]) << names[i];
    }
    // What did land in the row is no octet: the row says so and holds APPLY back.
    EXPECT_TRUE(RowAt(0)->HasError());
    EXPECT_FALSE(DevicesPage()->CanSwitchToAnotherContext());
}
