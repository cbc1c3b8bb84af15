// The asset multicast page of the advanced network settings popup over documents made in the test: the rows'
// checks and what they do to APPLY, what the page writes into the document, the addresses shown while the
// document derives them, the switch, and the lists. The page only writes the document: nothing is sent.
#include "tests/support/Screenshots.h"
#include "tests/support/X11TestDisplay.h"
#include "tests/tool/header/ShellFixture.h"
#include "tests/tool/pages/advnet/XServerTyping.h"
#include "tests/tool/pages/advnet/StandInDevicesPage.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageAssets.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageAssets_Item.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices.h"
#include "widgets/popups/PopupManager.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
// Drives the real popup and its assets page over a SystemFile that each test fills, and compares
// what the rows show with what ends up in the document. Add puts assets into the document, Show
// hands it to the popup and opens it, Type and ClickSwitch stand in for the user, and
// StoredAddress reads the result back. Error and footer state reaches APPLY through
// TestPopup::Evaluate, so a test that calls the popup or page directly has to run it before
// looking. Derived recomputes the automatic addresses as expected values. The X11 display is
// obtained at namespace scope, ahead of the tests.
const auto* const s_Display = testsupport::X11TestDisplay();

using Popup = PopupAdvancedNetworkSettings;
using Page = PopupAdvancedNetworkSettings_PageAssets;
using Row = PopupAdvancedNetworkSettings_PageAssets_Item;
using Devices = PopupAdvancedNetworkSettings_PageDevices_Devices;

/** No devices online and no host answering: the real devices page only lends its address column. */
class NoDevices : public Devices::Environment
{
public:
    // With no active devices the real devices page has no rows to fill, so its layout can be used
    // without depending on the network the test runs in.
    juce::Array<CNM::InstanceID> GetActiveNetworkDevices() override { return {}; }
    NetworkModelDevice::Ptr FindDevice(const CNM::InstanceID&) override { return nullptr; }
    void SortDevices(juce::ReferenceCountedArray<NetworkModelDevice>&) override {}
    void Ping(const juce::String&) override {}
    bool IsAnswered(const juce::String&) override { return false; }
};

/** The popup with its evaluation run by the test, a stand-in device page (or the real one without devices)
    and the assets page. */
class TestPopup : public Popup
{
public:
    // The environment is kept by reference and passed on as a plain pointer, so it has to outlive
    // the popup. The fixture declares m_NoDevices before m_Popup for that order.
    explicit TestPopup(NoDevices& environment)
    {
        // The factory runs when the popup builds its pages, not in this constructor. It captures
        // this so that m_RealDevicesPage is read at that later moment.
        SetPageFactory(
            [this, &environment](Popup& popup, int index) -> std::unique_ptr<PopupAdvancedNetworkSettings_BasePage> {
                if (index == Page_Assets)
                    return std::make_unique<Page>(popup);
                // Other indexes get no page. The tests rely on the resulting positions: the
                // devices page at 0 and the assets page at 1 of GetPages.
                if (index != Page_Devices)
                    return nullptr;
                if (! m_RealDevicesPage)
                    return std::make_unique<advnettest::StandInDevicesPage>(popup);
                auto page = std::make_unique<PopupAdvancedNetworkSettings_PageDevices>(popup);
                // The environment is set before the popup receives the page, so the page is
                // already cut off from the real network when it is first filled.
                page->GetDevices().SetEnvironment(&environment);
                return page;
            });
    }
    void Evaluate()
    {
        // Runs only if an evaluation was asked for since the last call. A change that forgets to
        // ask therefore leaves the footer as it was, and the test's check of APPLY fails.
        if (m_Due)
            timerCallback();
        // Cleared after the callback, so a request raised while the callback runs is dropped and
        // not kept for the next Evaluate.
        m_Due = false;
    }

    // Has to be set before Show, because the factory reads it while the pages are being created.
    bool m_RealDevicesPage = false;

protected:
    // Notes the request in place of starting a timer, which lets the test decide when the
    // evaluation happens and keeps timing out of the results.
    void _StartEvaluationTimer() override { m_Due = true; }
    std::optional<CNM::NetworkInterfaceList> _GetHostInterfaces() override { return std::nullopt; }
    juce::String _StartSynchronisation() override { return {}; }

private:
    bool m_Due = false;
};

/** The address the document derives for the n-th second octet in a system of that name. */
juce::String Derived(int second, const juce::String& systemName)
{
    // Octets for the default system name, which is matched without regard to upper and lower case.
    // Any other name replaces both with values from the hash below.
    int third = 187, fourth = 201;
    if (! systemName.equalsIgnoreCase("factory default configuration"))
    {
        // Unsigned 32-bit arithmetic, so a long name wraps around in a defined way instead of
        // overflowing.
        juce::uint32 h = 0;
        for (auto p = systemName.getCharPointer(); ! p.isEmpty(); ++p)
            h = 31u * h + (juce::uint32) *p;
        // The hash is folded down to two octets. For "Show" h is 0x00274F1D: the third octet is
        // 0x00 ^ 0x4F = 79 and the fourth is 0x1D ^ 0x27 = 58, so Derived(253, "Show") gives
        // 239.253.79.58.
        third = (int) (((h >> 24) ^ (h >> 8)) & 0xFF);
        fourth = (int) ((h ^ (h >> 16)) & 0xFF);
    }
    return "239." + juce::String(second) + "." + juce::String(third) + "." + juce::String(fourth);
}

// One asset to create: kind is a DT_ value that selects the branch in Add, and an empty address
// means that none has been assigned yet.
struct Asset
{
    int kind;
    const char* name;
    const char* address;
};

class PageAssetsTest : public shelltest::ShellTest
{
protected:
    PageAssetsTest()
    {
        m_Main.setSize(1280, 800);
        // The manager works on m_Main, which is declared first and so exists for as long as the
        // manager does.
        m_Manager = std::make_unique<PopupManager>(&m_Main);
        m_Document = new SystemFile();
        // The name matters beyond display: it feeds the hash behind the automatic addresses.
        m_Document->m_SystemName = "Show";
        m_Popup = std::make_unique<TestPopup>(m_NoDevices);
    }

    ~PageAssetsTest() override
    {
        // The manager goes first because ShowPopup gave it a plain pointer to the popup that
        // m_Popup owns. Plain member destruction, in reverse order of declaration, would destroy
        // the popup while the manager still exists.
        m_Manager.reset();
        m_Popup.reset();
        m_Document = nullptr;
    }

    /** Appends an asset to the document; a program input is one of the system's own devices unless told. */
    KDataListBaseItem* Add(const Asset& asset, int programType = KProgramSource::TypeKorvane)
    {
        auto& d = *m_Document;
        // Each branch pairs the item class with the list it belongs to. The pointer is returned so
        // that a test can read the item again after the page has applied; programType is used by
        // the last branch alone.
        switch (asset.kind)
        {
            case DT_Channel:
            {
                auto* item = new KPartyline(&d, asset.name);
                item->m_MulticastAddress = asset.address;
                d.m_Partylines.Add(item);
                return item;
            }
            case DT_PublicAddress:
            {
                auto* item = new KPublicAddress(&d, asset.name);
                item->m_MulticastAddress = asset.address;
                d.m_PublicAddresses.Add(item);
                return item;
            }
            case DT_TTMGroup:
            {
                auto* item = new KTTMGroup(&d, asset.name);
                item->m_MulticastAddress = asset.address;
                d.m_TTMGroups.Add(item);
                return item;
            }
            default:
            {
                auto* item = new KProgramSource(&d, asset.name);
                item->m_SourceType = programType;
                item->m_MulticastAddress = asset.address;
                d.m_ProgramSources.Add(item);
                return item;
            }
        }
    }

    /** Opens the popup, as the scenario's message does. */
    void Show()
    {
        // The document is handed over before the popup opens, so the page comes up over the test's
        // assets. The loop then runs briefly to deliver what opening has posted, and Evaluate
        // settles the errors and the footer.
        m_Popup->OnSystemDataChange(m_Document);
        PopupManager::ShowPopup(m_Popup.get());
        m_Loop.RunFor(20);
        m_Popup->Evaluate();
        // A fatal failure here leaves Show only; the calling test carries on.
        ASSERT_NE(Assets(), nullptr);
    }

    Page* Assets() const
    {
        const auto& pages = m_Popup->GetPages();
        // The size check comes first because the popup has no pages before it is shown; callers
        // then get null instead of an access out of range.
        return pages.size() > 1 ? dynamic_cast<Page*>(pages[1]) : nullptr;
    }

    // Needs the popup to be open, since the page is used without a null check. Kinds beyond the
    // three named ones lead to the program input list, as they do in Add and StoredAddress.
    PopupAdvancedNetworkSettings_PageAssets_List& ListOf(int kind) const
    {
        switch (kind)
        {
            case DT_Channel: return Assets()->m_Partylines;
            case DT_PublicAddress: return Assets()->m_PublicAnnouncements;
            case DT_TTMGroup: return Assets()->m_TTM;
            default: return Assets()->m_PgmsFromKorvaneDevices;
        }
    }

    // Looks only in the list of the given kind, so a channel and a group that are both called
    // "Stage" stay apart. The first match wins, and null means that the page has no such row.
    Row* RowOf(int kind, const juce::String& name) const
    {
        auto& list = ListOf(kind);
        for (int i = 0; i < list.GetAssets().size(); ++i)
            if (list.GetAssets()[i]->GetInternalName() == name)
                return list.GetRow(i);
        return nullptr;
    }

    /** The user types an address into a row and leaves the field. */
    void Type(int kind, const char* name, const char* text)
    {
        auto* row = RowOf(kind, name);
        ASSERT_NE(row, nullptr);
        KIP address(KIP::Kind_Multicast);
        address.SetFromString(text);
        row->m_AddressEditor.SetIP(address);
        // The callback that leaving the field would cause is called directly. The row checks its
        // address there, and the evaluation afterwards carries the result to APPLY.
        row->OnChange(&row->m_AddressEditor);
        m_Popup->Evaluate();
    }

    void ClickSwitch()
    {
        // Goes straight to the title bar's handler with the switch's id, so no mouse position or
        // layout is involved.
        Assets()->OnTitleBar_ButtonClick(Page::ManualModeButtonId);
        m_Popup->Evaluate();
    }

    // Button 1 of the footer is APPLY. Its state is that of the last evaluation, not of the last
    // edit.
    bool ApplyEnabled() const { return m_Popup->IsFooterButtonEnabled(1); }

    // Reads the document and not the editor, which lets the tests tell a written address from one
    // that is merely shown. The casts rely on GetItemType matching the class that Add created.
    static juce::String StoredAddress(const KDataListBaseItem& item)
    {
        switch (item.GetItemType())
        {
            case DT_Channel: return static_cast<const KPartyline&>(item).m_MulticastAddress;
            case DT_PublicAddress: return static_cast<const KPublicAddress&>(item).m_MulticastAddress;
            case DT_TTMGroup: return static_cast<const KTTMGroup&>(item).m_MulticastAddress;
            default: return static_cast<const KProgramSource&>(item).m_MulticastAddress;
        }
    }

    juce::Component m_Main;
    std::unique_ptr<PopupManager> m_Manager;
    SystemFile::Ptr m_Document;
    NoDevices m_NoDevices;
    std::unique_ptr<TestPopup> m_Popup;
};
} // namespace

TEST_F(PageAssetsTest, RowChecksHoldApplyBackAndOnlyValidAddressesAreWritten)
{
    const juce::String taken = juce::translate(Page::Texts::UsedByAnother);
    const juce::String notMulticast = KIP::GetErrorString(KIP::Error_NotMulticast);
    const juce::String noAddress = KIP::GetErrorString(KIP::Error_InvalidNull);
    struct Typed
    {
        int kind;
        const char* name;
        const char* text;
    };
    // The vectors shown, errors and written run parallel to assets and are indexed together, so
    // each needs exactly one entry per asset.
    struct Case
    {
        const char* what;
        bool fixed;
        std::vector<Asset> assets;
        bool editDevices;
        std::optional<Typed> typed;
        std::vector<juce::String> shown;  // per asset, what its row shows ("@n": the derived 239.n address)
        std::vector<juce::String> errors; // per asset
        bool applyEnabled;
        std::vector<juce::String> written; // per asset, after the page applied
    };
    const Case cases[] = {
        { "a channel and a group of one name keep their own addresses",
          true,
          { { DT_Channel, "Stage", "239.1.1.1" }, { DT_TTMGroup, "Stage", "239.1.1.2" } },
          false,
          Typed { DT_Channel, "Stage", "239.1.1.9" },
          { "239.1.1.9", "239.1.1.2" },
          { "", "" },
          true,
          { "239.1.1.9", "239.1.1.2" } },
        { "the group's address typed into the channel of its name is taken",
          true,
          { { DT_Channel, "Stage", "239.1.1.1" }, { DT_TTMGroup, "Stage", "239.1.1.2" } },
          false,
          Typed { DT_Channel, "Stage", "239.1.1.2" },
          { "239.1.1.2", "239.1.1.2" },
          { taken, "" },
          false,
          { "239.1.1.1", "239.1.1.2" } },
        { "an address written with other digits is the same address",
          true,
          { { DT_Channel, "A", "239.1.1.1" }, { DT_PublicAddress, "B", "239.1.1.3" } },
          false,
          Typed { DT_PublicAddress, "B", "239.001.1.01" },
          { "239.1.1.1", "239.001.1.01" },
          { "", taken },
          false,
          { "239.1.1.1", "239.1.1.3" } },
        { "two assets loaded on one address: moving one clears both",
          true,
          { { DT_Channel, "A", "239.1.1.1" }, { DT_PublicAddress, "B", "239.1.1.1" } },
          false,
          Typed { DT_PublicAddress, "B", "239.1.1.7" },
          { "239.1.1.1", "239.1.1.7" },
          { "", "" },
          true,
          { "239.1.1.1", "239.1.1.7" } },
        { "a unicast address is not kept",
          true,
          { { DT_Channel, "A", "239.1.1.1" } },
          false,
          Typed { DT_Channel, "A", "10.0.0.1" },
          { "10.0.0.1" },
          { notMulticast },
          false,
          { "239.1.1.1" } },
        { "a fixed asset added since the last build must be given an address, device edits wait",
          true,
          { { DT_Channel, "A", "239.1.1.1" }, { DT_Channel, "New", "" } },
          true,
          std::nullopt,
          { "239.1.1.1", "0.0.0.0" },
          { "", noAddress },
          false,
          { "239.1.1.1", "" } },
        { "the fixed asset added since the last build takes the address typed",
          true,
          { { DT_Channel, "A", "239.1.1.1" }, { DT_Channel, "New", "" } },
          true,
          Typed { DT_Channel, "New", "239.1.1.5" },
          { "239.1.1.1", "239.1.1.5" },
          { "", "" },
          true,
          { "239.1.1.1", "239.1.1.5" } },
        { "automatic: an asset added since the last build shows its derived address and holds nothing back",
          false,
          { { DT_Channel, "A", "" }, { DT_TTMGroup, "A", "" }, { DT_Channel, "New", "" } },
          true,
          std::nullopt,
          { "@253", "@20", "@252" },
          { "", "", "" },
          true,
          { "@253", "@20", "@252" } },
    };

    // An entry such as "@253" becomes Derived(253, name), other text passes unchanged. The name is
    // read at the time of the call because every case replaces the document.
    const auto resolve = [this](const juce::String& text) {
        return text.startsWith("@") ? Derived(text.substring(1).getIntValue(), m_Document->m_SystemName) : text;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new document per case, so that assets, addresses and the modified flag of the previous
        // case cannot influence this one.
        m_Document = new SystemFile();
        m_Document->m_SystemName = "Show";
        m_Document->m_ManualIPForAssets = c.fixed;
        juce::Array<KDataListBaseItem*> items;
        for (const auto& asset : c.assets)
            items.add(Add(asset));
        Show();
        if (c.editDevices)
        {
            // An edit on the other page gives the popup something to apply without touching an
            // asset row. It shows that an error on the assets page also blocks the changes of the
            // devices page.
            dynamic_cast<advnettest::StandInDevicesPage*>(m_Popup->GetPages()[0])->Edit("192.168.1.0");
            m_Popup->Evaluate();
        }
        if (c.typed.has_value())
            Type(c.typed->kind, c.typed->name, c.typed->text);

        bool anyError = false;
        for (int i = 0; i < items.size(); ++i)
        {
            auto* row = RowOf(c.assets[(size_t) i].kind, c.assets[(size_t) i].name);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->m_AddressEditor.GetIP().ToString(), resolve(c.shown[(size_t) i])) << i;
            EXPECT_EQ(row->GetErrorText(), c.errors[(size_t) i]) << i;
            EXPECT_EQ(row->isEnabled(), c.fixed) << i;
            anyError = anyError || row->HasError();
        }
        // Leaving the page depends on the rows' errors alone, whether or not anything was changed.
        EXPECT_EQ(Assets()->CanSwitchToAnotherContext(), ! anyError);
        EXPECT_EQ(ApplyEnabled(), c.applyEnabled);

        // Called past the disabled button on purpose. The page then still succeeds and marks the
        // document modified, but a row in error leaves its stored address alone: the unicast case
        // keeps 239.1.1.1.
        EXPECT_TRUE(Assets()->ApplyChanges());
        EXPECT_TRUE(m_Document->IsModified());
        EXPECT_EQ(m_Document->m_ManualIPForAssets, c.fixed);
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(StoredAddress(*items[i]), resolve(c.written[(size_t) i])) << i;

        // The popup is taken down so that the next case opens it afresh through Show, and the loop
        // gets time to finish the closing.
        m_Manager->GetView().Pop();
        m_Loop.RunFor(20);
    }
}

TEST_F(PageAssetsTest, AutomaticAddressesAreWhatTheNextBuildWritesAndComputingThemWritesNothing)
{
    // Two spellings of the default name have to give the same fixed octets, while "Show" goes
    // through the hash.
    for (const char* systemName : { "Show", "factory default configuration", "Factory Default Configuration" })
    {
        SCOPED_TRACE(systemName);
        m_Document = new SystemFile();
        m_Document->m_SystemName = systemName;
        // Without this option the page leaves out the program input list, and RowOf would find no
        // row for the two program inputs.
        m_Document->m_SpeakerStationOptions[SystemFile::UseAnalogInputs] = true;
        juce::Array<KDataListBaseItem*> items;
        for (const Asset& asset : std::initializer_list<Asset> { { DT_Channel, "Ch 1", "" },
                                                                 { DT_Channel, "Ch 2", "" },
                                                                 { DT_PublicAddress, "PA 1", "" },
                                                                 { DT_PublicAddress, "PA 2", "" },
                                                                 { DT_TTMGroup, "Group 1", "" },
                                                                 { DT_TTMGroup, "Group 2", "" },
                                                                 { DT_ProgramInput, "Pgm 1", "" },
                                                                 { DT_ProgramInput, "Pgm 2", "" } })
            items.add(Add(asset));
        // Kept out of items because its type sets it apart: it must have no row, and the build
        // must leave its address as it is.
        auto* stream = Add({ DT_ProgramInput, "Stream", "239.9.9.9" }, KProgramSource::TypeAES67);
        // Taken after the assets were added and before the popup opens, so the later comparison
        // covers just what showing the page does.
        const bool modified = m_Document->IsModified();
        Show();

        // In the order of items. Channels count down from 253, while public addresses count up
        // from 30, groups from 20 and program inputs from 0.
        const juce::StringArray expected { Derived(253, systemName), Derived(252, systemName), Derived(30, systemName),
                                           Derived(31, systemName),  Derived(20, systemName),  Derived(21, systemName),
                                           Derived(0, systemName),   Derived(1, systemName) };
        if (juce::String(systemName).equalsIgnoreCase("factory default configuration"))
        {
            // A literal, so that at least one expected address does not rest on Derived itself.
            EXPECT_EQ(expected[0], "239.253.187.201");
        }
        for (int i = 0; i < items.size(); ++i)
        {
            auto* row = RowOf(items[i]->GetItemType(), items[i]->GetInternalName());
            ASSERT_NE(row, nullptr) << i;
            EXPECT_EQ(row->m_AddressEditor.GetIP().ToString(), expected[i]) << i;
            EXPECT_FALSE(row->HasError()) << i;
            EXPECT_TRUE(StoredAddress(*items[i]).isEmpty()) << i; // shown, not written
        }
        EXPECT_EQ(m_Document->IsModified(), modified);
        EXPECT_EQ(RowOf(DT_ProgramInput, "Stream"), nullptr); // a stream of another maker is not the system's

        // The addresses were still empty up to here, so what is stored afterwards comes from the
        // build and can be compared with what the page had shown.
        m_Document->BuildNativeDataModel(false);
        for (int i = 0; i < items.size(); ++i)
            EXPECT_EQ(StoredAddress(*items[i]), expected[i]) << i;
        EXPECT_EQ(StoredAddress(*stream), "239.9.9.9");

        m_Manager->GetView().Pop();
        m_Loop.RunFor(20);
    }
}

TEST_F(PageAssetsTest, SwitchListsAndHelpFollowTheMode)
{
    Add({ DT_Channel, "Stage", "" });
    Add({ DT_TTMGroup, "All", "" });
    auto* hidden = Add({ DT_ProgramInput, "Pgm 1", "" });
    auto* stream = Add({ DT_ProgramInput, "Stream", "239.9.9.9" }, KProgramSource::TypeAES67);
    // Keeps the program input list off the page although the document has such an input; that
    // input is the hidden item of the checks further down.
    m_Document->m_SpeakerStationOptions[SystemFile::UseAnalogInputs] = false;
    Show();
    auto& page = *Assets();

    // Only the lists in use, in their order; the one without assets closed.
    const juce::Array<StackableList*> shown { &page.m_Partylines, &page.m_PublicAnnouncements, &page.m_TTM };
    EXPECT_EQ(page.m_ListContainer.GetLists(), shown);
    EXPECT_TRUE(page.m_Partylines.IsOpen());
    EXPECT_FALSE(page.m_PublicAnnouncements.IsOpen());
    EXPECT_TRUE(page.m_TTM.IsOpen());

    // Fetches the rows anew on each call, so a row that the page may have rebuilt in between is
    // not used through an old pointer.
    const auto rows = [this] { return std::vector<Row*> { RowOf(DT_Channel, "Stage"), RowOf(DT_TTMGroup, "All") }; };
    const juce::String channelAddress = Derived(253, "Show");
    const juce::String groupAddress = Derived(20, "Show");
    for (auto* row : rows())
    {
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(row->isEnabled());
        EXPECT_EQ(row->m_Help.GetHelpId(), Row::HelpAutomatic);
    }
    juce::StringArray texts;
    // The call adds to the array. It has to stay empty here, because the same array is used again
    // below and must then hold the warning alone.
    page.GetConfirmationTextIfNeeded(texts);
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_FALSE(ApplyEnabled());

    // On: every row at once, the page changed; the addresses shown are what APPLY writes.
    ClickSwitch();
    EXPECT_TRUE(page.m_ListContainer.GetTitleBar().GetButtonToggleState(Page::ManualModeButtonId));
    for (auto* row : rows())
    {
        EXPECT_TRUE(row->isEnabled());
        EXPECT_EQ(row->m_Help.GetHelpId(), Row::HelpFixed);
        EXPECT_FALSE(row->HasError());
    }
    EXPECT_EQ(rows()[0]->m_AddressEditor.GetIP().ToString(), channelAddress);
    EXPECT_TRUE(ApplyEnabled());
    page.GetConfirmationTextIfNeeded(texts);
    EXPECT_EQ(texts, juce::StringArray(Page::Texts::Warning));

    // Off again: the rows keep their values, can no longer be edited and hold nothing back.
    Type(DT_Channel, "Stage", "239.50.0.1");
    ClickSwitch();
    for (auto* row : rows())
    {
        EXPECT_FALSE(row->isEnabled());
        EXPECT_EQ(row->m_Help.GetHelpId(), Row::HelpAutomatic);
    }
    // The value typed survives switching off and on again: the derived address does not replace
    // it, so APPLY later writes 239.50.0.1.
    EXPECT_EQ(rows()[0]->m_AddressEditor.GetIP().ToString(), "239.50.0.1");
    ClickSwitch();
    EXPECT_TRUE(ApplyEnabled());

    // The hidden program input is written all the same; another kind of program input never is.
    EXPECT_TRUE(page.ApplyChanges());
    EXPECT_TRUE(m_Document->m_ManualIPForAssets);
    EXPECT_EQ(m_Document->m_Partylines.GetItem(0)->m_MulticastAddress, "239.50.0.1");
    EXPECT_EQ(m_Document->m_TTMGroups.GetItem(0)->m_MulticastAddress, groupAddress);
    EXPECT_EQ(StoredAddress(*hidden), Derived(0, "Show"));
    EXPECT_EQ(StoredAddress(*stream), "239.9.9.9");

    // Reset with fixed addresses: the hidden program input without an address cannot be corrected, so it
    // holds nothing back; a shown one does.
    static_cast<KProgramSource*>(hidden)->m_MulticastAddress = "";
    // Handing over the same document again resets the open page from it. The popup is not closed,
    // which is why the reference page can still be used.
    m_Popup->OnSystemDataChange(m_Document);
    m_Popup->Evaluate();
    EXPECT_TRUE(page.CanSwitchToAnotherContext());
    m_Document->m_SpeakerStationOptions[SystemFile::UseAnalogInputs] = true;
    m_Popup->OnSystemDataChange(m_Document);
    m_Popup->Evaluate();
    ASSERT_EQ(page.m_ListContainer.GetLists().size(), 4);
    // The program inputs take the third place, ahead of the groups, and do not go to the end.
    EXPECT_EQ(page.m_ListContainer.GetLists()[2], &page.m_PgmsFromKorvaneDevices);
    EXPECT_FALSE(page.CanSwitchToAnotherContext());
    EXPECT_EQ(RowOf(DT_ProgramInput, "Pgm 1")->m_Help.GetHelpId(), Row::HelpFixed);
}

/** A picture to look at: fixed addresses on, one row with a taken address, the switch over the devices
    page's address column (screenshots/tool/advnet-assets-page.png). */
TEST_F(PageAssetsTest, PictureOfThePage)
{
    // Set ahead of Show so that the factory builds the real devices page, whose address column is
    // compared below.
    m_Popup->m_RealDevicesPage = true;
    m_Document->m_ManualIPForAssets = true;
    m_Document->m_SpeakerStationOptions[SystemFile::UseAnalogInputs] = true;
    Add({ DT_Channel, "Production", "239.10.0.1" });
    Add({ DT_Channel, "Camera|Operators", "239.10.0.2" });
    Add({ DT_Channel, "Lights", "239.10.0.3" });
    Add({ DT_PublicAddress, "Foyer", "239.10.0.4" });
    Add({ DT_ProgramInput, "Program 1", "239.10.0.5" });
    Add({ DT_TTMGroup, "Production", "239.10.0.6" });
    Show();
    auto& bar = m_Popup->GetButtonBar();
    bar.SetSelectedID(2);
    // Selecting the button does not by itself count on a message being delivered; the popup's
    // listener is called directly to bring up the assets page, id 2.
    m_Popup->changeListenerCallback(&bar);
    ASSERT_TRUE(Assets()->isVisible());
    Type(DT_Channel, "Lights", "239.10.0.4");
    EXPECT_EQ(RowOf(DT_Channel, "Lights")->GetErrorText(), juce::translate(Page::Texts::UsedByAnother));
    EXPECT_FALSE(ApplyEnabled());
    m_Loop.RunFor(300);

    // The rows' address editors stand where the devices page puts its own.
    auto* devices = dynamic_cast<PopupAdvancedNetworkSettings_PageDevices*>(m_Popup->GetPages()[0]);
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(RowOf(DT_Channel, "Lights")->m_AddressEditor.getX(), devices->GetDevices().GetAddressColumnX());

    const auto image = m_Main.createComponentSnapshot(m_Main.getLocalBounds());
    const auto file = testsupport::ScreenshotFolder("tool").getChildFile("advnet-assets-page.png");
    // Deleted first because a juce::FileOutputStream appends to an existing file, which would
    // leave the old picture in front.
    file.deleteFile();
    juce::FileOutputStream out(file);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, out));
}

/** Addresses typed key by key on the X server into a row of the page in its window: a rejected one holds APPLY
    back until it is mended, also when the user presses APPLY while still typing in the field. */
TEST_F(PageAssetsTest, ARejectedAddressHoldsApplyBackUntilMended)
{
    // Real key presses need a window that can take the keyboard focus, which the component without
    // a window used by the other tests cannot.
    advnettest::ShowAsWindow(m_Loop, m_Main);
    m_Document->m_ManualIPForAssets = true;
    auto* stage = Add({ DT_Channel, "Stage", "239.1.1.1" });
    auto* foyer = Add({ DT_Channel, "Foyer", "239.1.1.2" });
    Show();
    auto& bar = m_Popup->GetButtonBar();
    bar.SetSelectedID(2);
    m_Popup->changeListenerCallback(&bar);
    ASSERT_TRUE(Assets()->isShowing());

    /** Clicks into the first field of the row's address and types; leaves the field when told. */
    const auto typeInto = [this](const char* name, const char* text, bool leave) {
        // Typing begins in the first of the address fields; the dots in the text lead on to the
        // following ones.
        auto* field = RowOf(DT_Channel, name)->m_AddressEditor.fields[0];
        field->grabKeyboardFocus();
        // The X server grants the focus asynchronously, so the keys are sent only once the field
        // really has it.
        ASSERT_TRUE(m_Loop.RunUntil([field] { return field->hasKeyboardFocus(false); }, 10000));
        ASSERT_TRUE(advnettest::TypeOnXServer(m_Loop, text)) << "the X server took no key";
        // Losing the focus is what makes the editor report its address. Without it the row has not
        // yet checked what was typed.
        if (leave)
            juce::Component::unfocusAllComponents();
        m_Loop.RunFor(50);
        m_Popup->Evaluate();
    };
    const juce::String notMulticast = KIP::GetErrorString(KIP::Error_NotMulticast);

    // A good edit makes APPLY available.
    typeInto("Stage", "239.1.1.9", true);
    EXPECT_EQ(RowOf(DT_Channel, "Stage")->GetErrorText(), "");
    EXPECT_TRUE(ApplyEnabled());

    // A unicast address is rejected where it was typed, and APPLY goes.
    typeInto("Foyer", "10.253.81.46", true);
    EXPECT_EQ(RowOf(DT_Channel, "Foyer")->GetErrorText(), notMulticast);
    EXPECT_FALSE(ApplyEnabled());

    // Mended, APPLY comes back.
    typeInto("Foyer", "239.1.1.7", true);
    EXPECT_EQ(RowOf(DT_Channel, "Foyer")->GetErrorText(), "");
    EXPECT_TRUE(ApplyEnabled());

    // Still in the field when APPLY is pressed (10.1.1.7 so far, nothing reported yet): the address is
    // checked then, nothing is written, and the popup stays with the row's error on screen.
    typeInto("Foyer", "10", false);
    ASSERT_TRUE(ApplyEnabled()) << "nothing was reported while typing";
    auto& view = m_Manager->GetView();
    // triggerClick posts the click instead of running it at once, so the loop has to run before
    // the outcome can be checked.
    view.GetFooterButton(1)->triggerClick();
    m_Loop.RunFor(200);
    EXPECT_EQ(view.GetTopPage(), m_Popup.get()) << "the popup stays open";
    EXPECT_EQ(RowOf(DT_Channel, "Foyer")->GetErrorText(), notMulticast);
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_EQ(StoredAddress(*stage), "239.1.1.1");
    EXPECT_EQ(StoredAddress(*foyer), "239.1.1.2");
    EXPECT_TRUE(Assets()->isVisible());
}
