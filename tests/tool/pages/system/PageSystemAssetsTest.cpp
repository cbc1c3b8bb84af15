// The system assets page: adding within the limits and selecting what was added, the hint of an empty list, the
// rename rules, deleting with and without Control, the kinds offered and listed per option and working mode,
// and the selection shared by the selector and the list.
#include "tests/tool/pages/system/SystemPagesFixture.h"
#include "tool/pages/system/PageSystemAssets.h"
#include "tool/pages/system/PageSystemAssets_AssetListItem.h"

namespace
{
class SystemAssetsTest : public systempagestest::SystemPageTest<PageSystemAssets>
{
protected:
    explicit SystemAssetsTest(WorkingMode mode = WM_HardProduction) : SystemPageTest(mode) {}

    PageSystemAssets_AssetList& List() { return m_Page->GetList(); }

    PageSystemAssets_AssetSelectorItem& Entry(int dataType)
    {
        auto& selector = m_Page->GetSelector();
        auto* entry =
            dynamic_cast<PageSystemAssets_AssetSelectorItem*>(selector.GetItems()[selector.FindEntryIndex(dataType)]);
        EXPECT_NE(entry, nullptr);
        return *entry;
    }

    /** A click on a kind's plus button, and the document's notice of what it added. */
    void Add(int dataType)
    {
        auto* plus = Entry(dataType).GetPlusButton();
        ASSERT_NE(plus, nullptr);
        const int asked = m_Asker.asked.size();
        plus->_NotifyClicked(plus);
        if (m_Asker.asked.size() == asked) // a refused add changes nothing, so no notice comes
            Settle();
    }

    /** The row component showing that row of the list. */
    PageSystemAssets_AssetListItem& Row(int row)
    {
        auto* holder = List().GetList().content.GetPlaceHolders()[row];
        auto* item = holder != nullptr ? dynamic_cast<PageSystemAssets_AssetListItem*>(holder->component) : nullptr;
        EXPECT_NE(item, nullptr) << row;
        return *item;
    }

    /** The names of the rows, in order. */
    juce::StringArray Names()
    {
        juce::StringArray names;
        for (int row = 0; row < List().getListBoxItemCount(); ++row)
            names.add(List()._GetAsset(row)->GetInternalName());
        return names;
    }

    juce::String SelectedName()
    {
        auto asset = List()._GetAsset(List().GetList().content.m_SelectedIndex);
        return asset != nullptr ? asset->GetInternalName() : juce::String("-");
    }

    juce::Array<int> OfferedKinds()
    {
        juce::Array<int> kinds;
        for (auto* item : m_Page->GetSelector().GetItems())
            if (item->isVisible() && item->GetEntryID() >= 0)
                kinds.add(item->GetEntryID());
        return kinds;
    }
};

TEST_F(SystemAssetsTest, AddingSelectsTheNewAssetUpToTheLimit)
{
    auto system = MakeDocument({ DeviceType_Beltpack });
    Show(system);
    EXPECT_TRUE(List().GetHint().isVisible());
    EXPECT_FALSE(List().GetList().isVisible());
    EXPECT_EQ(Entry(DT_Channel).GetCount()->text, "0/32");

    Add(DT_Channel);
    EXPECT_FALSE(List().GetHint().isVisible());
    EXPECT_TRUE(List().GetList().isVisible());
    EXPECT_EQ(SelectedName(), "Channel|1");
    EXPECT_EQ(Entry(DT_Channel).GetCount()->text, "1/32");

    // A free number in between is taken first.
    system->m_Partylines.Add(new KPartyline(system.get(), "Channel|3"));
    Settle();
    Add(DT_Channel);
    EXPECT_EQ(SelectedName(), "Channel|2");

    Add(DT_TTMGroup);
    Add(DT_TTMGroup);
    EXPECT_EQ(SelectedName(), "TTM 2");
    EXPECT_EQ(Entry(DT_TTMGroup).GetCount()->text, "2/2");
    EXPECT_EQ(Names(), juce::StringArray({ "Channel|1", "Channel|3", "Channel|2", "TTM 1", "TTM 2" }));

    // Beyond the limit: the document says so and nothing is added or selected anew.
    List().GetList().SetSelected(0);
    Add(DT_TTMGroup);
    EXPECT_EQ(system->m_TTMGroups.GetCount(), 2);
    ASSERT_EQ(m_Asker.asked.size(), 1);
    EXPECT_EQ(m_Asker.asked[0], "3|Asset limit reached|The System is designed to support up to 2 Talk To Many.");
    EXPECT_EQ(SelectedName(), "Channel|1");

    // A loaded document above the limit refuses too, and counts what it holds.
    system->m_TTMGroups.Add(new KTTMGroup(system.get(), "Third"));
    Settle();
    EXPECT_EQ(Entry(DT_TTMGroup).GetCount()->text, "3/2");
    Add(DT_TTMGroup);
    EXPECT_EQ(system->m_TTMGroups.GetCount(), 3);
    EXPECT_EQ(m_Asker.asked.size(), 2);
}

TEST_F(SystemAssetsTest, RenameRules)
{
    struct Case
    {
        const char* name;
        int row; // 0 "Channel|1", 1 "TTM 1"
        const char* typed;
        const char* stored;  // the name afterwards
        const char* message; // the error shown, if any
        const char* shown;   // what the editor shows afterwards
    };
    const Case cases[] = {
        { "empty", 0, "  ", "Channel|1", "2|Name error|The name can't be empty", "  " },
        { "TTA for a group", 1, "tTa", "TTM 1", "2|Name error|The name 'TTA' is reserved", "tTa" },
        { "TTA for a channel", 0, "TTA", "TTA", nullptr, "TTA" },
        { "own display form", 0, "Channel 1", "Channel|1", "2|Name error|The name 'Channel 1' already exists",
          "Channel|1" },
        { "another asset's name", 0, "Talk", "Channel|1", "2|Name error|The name 'Talk' already exists", "Channel|1" },
        { "case change", 0, "CHANNEL|1", "CHANNEL|1", nullptr, "CHANNEL|1" },
        { "trailing lines and bars", 0, "Desk|| |", "Desk", nullptr, "Desk" },
        { "unchanged", 0, "Channel|1 ", "Channel|1", nullptr, "Channel|1" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Asker.asked.clear();
        auto system = MakeDocument({});
        system->AddNewAsset(DT_Channel);
        system->m_Partylines.Add(new KPartyline(system.get(), "Talk"));
        system->AddNewAsset(DT_TTMGroup);
        system->ClearModifiedFlag();
        Show(system);
        ASSERT_EQ(Names(), juce::StringArray({ "Channel|1", "Talk", "TTM 1" }));
        const int row = c.row == 0 ? 0 : 2;

        auto& editor = Row(row).GetEditor();
        editor.value = c.typed;
        Row(row).OnChange(&editor);
        Settle();
        EXPECT_EQ(List()._GetAsset(row)->GetInternalName(), c.stored);
        EXPECT_EQ(m_Asker.asked.joinIntoString("/"), c.message != nullptr ? c.message : "");
        if (c.message == nullptr || juce::String(c.message).contains("exists"))
        {
            EXPECT_EQ(Row(row).GetEditor().value, c.shown);
        }
    }
}

TEST_F(SystemAssetsTest, DeletingAsksUnlessControlIsHeld)
{
    auto system = MakeDocument({});
    for (int i = 0; i < 3; ++i)
        system->AddNewAsset(DT_Channel);
    Show(system);
    m_Asker.answer = 1; // "No, cancel"
    auto& button = Row(1).GetDeleteButton();
    button._NotifyClicked(&button);
    ASSERT_EQ(m_Asker.asked.size(), 1);
    EXPECT_EQ(m_Asker.asked[0], "1|Deleting an item|Do you really want to delete the item 'Channel 2' ?");
    EXPECT_EQ(system->m_Partylines.GetCount(), 3);

    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::ctrlModifier);
    auto& again = Row(1).GetDeleteButton();
    again._NotifyClicked(&again);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    EXPECT_EQ(m_Asker.asked.size(), 1) << "no question with Control held";
    Settle();
    EXPECT_EQ(Names(), juce::StringArray({ "Channel|1", "Channel|3" }));
}

TEST_F(SystemAssetsTest, KindsOfferedAndListedFollowTheOptions)
{
    struct Case
    {
        const char* name;
        bool speakerStations;
        std::initializer_list<int> options;
        juce::Array<int> offered;
        juce::StringArray listed;
    };
    const Case cases[] = {
        { "beltpacks only", false, { 2, 5 }, { 0, 4 }, { "Channel|1", "TTM 1", "Program|1", "PA 1", "Control|1" } },
        { "speaker stations without options", true, {}, { 0, 4, 2 }, { "Channel|1", "TTM 1", "PA 1" } },
        { "analog inputs", true, { 2 }, { 0, 4, 1, 2 }, { "Channel|1", "TTM 1", "Program|1", "PA 1" } },
        { "GP outputs", true, { 5 }, { 0, 4, 2, 3 }, { "Channel|1", "TTM 1", "PA 1", "Control|1" } },
        // Controls added with the connect option alone are listed, so that they can be renamed and deleted.
        { "connect only", true, { 6 }, { 0, 4, 2, 3 }, { "Channel|1", "TTM 1", "PA 1", "Control|1" } },
        { "second connect bit", true, { 8 }, { 0, 4, 2, 3 }, { "Channel|1", "TTM 1", "PA 1", "Control|1" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto system = MakeDocument({});
        system->SetUsingDevice(DeviceType_SpeakerStation, c.speakerStations);
        for (int dataType : { DT_Channel, DT_TTMGroup, DT_ProgramInput, DT_PublicAddress, DT_Control })
            system->AddNewAsset(dataType);
        for (int option : c.options)
            system->m_SpeakerStationOptions[option] = true;
        Show(system);
        EXPECT_EQ(OfferedKinds(), c.offered);
        EXPECT_EQ(Names(), c.listed);
        // The separator always shows.
        EXPECT_TRUE(m_Page->GetSelector().GetItems()[3]->isVisible());
    }
}

TEST_F(SystemAssetsTest, SelectorAndListFollowEachOther)
{
    auto system = MakeDocument({ DeviceType_SpeakerStation });
    for (int i = 0; i < 32; ++i)
        system->AddNewAsset(DT_Channel);
    system->AddNewAsset(DT_PublicAddress);
    Show(system);
    auto& selector = m_Page->GetSelector();
    // Activation chose Channel and its first asset.
    EXPECT_EQ(selector.GetSelectedItem()->GetEntryID(), (int) DT_Channel);
    EXPECT_EQ(SelectedName(), "Channel|1");

    // The Public Address entry scrolls the list to the first public address and selects it.
    auto& list = List().GetList();
    const int entry = selector.FindEntryIndex(DT_PublicAddress);
    selector.SelectIndex(entry, false, true);
    EXPECT_EQ(SelectedName(), "PA 1");
    const auto bounds = list.content.GetPlaceHolders()[32]->bounds;
    EXPECT_GT(list.getViewPositionY(), 0);
    EXPECT_EQ(list.getViewPositionY() + list.getViewHeight(), bounds.getBottom());

    // Selecting a channel in the list selects its entry without moving the list.
    const int view = list.getViewPositionY();
    list.SetSelected(31);
    EXPECT_EQ(selector.GetSelectedItem()->GetEntryID(), (int) DT_Channel);
    EXPECT_EQ(list.getViewPositionY(), view);

    // Taken over by another instance: nothing can be changed here.
    system->m_ControlledElsewhere = true;
    system->TriggerChangeNotification();
    Settle();
    EXPECT_FALSE(selector.isEnabled());
    EXPECT_FALSE(List().isEnabled());
}

TEST_F(SystemAssetsTest, ProgramInputsOfOtherTypesAreMarkedInProduction)
{
    auto system = MakeDocument({ DeviceType_SpeakerStation });
    system->m_SpeakerStationOptions[SystemFile::UseAnalogInputs] = true;
    system->AddNewAsset(DT_ProgramInput);
    system->AddNewAsset(DT_ProgramInput);
    system->m_ProgramSources.GetItem(1)->SetProgramSourceType(system.get(), KProgramSource::TypeAES67);
    system->AddNewAsset(DT_TTMGroup);
    system->m_TTMGroups.GetItem(0)->m_TalkToAll = true;
    Show(system);
    ASSERT_EQ(Names(), juce::StringArray({ "TTM 1", "Program|1", "Program|2" }));
    EXPECT_FALSE(Row(1).IsInvalid());
    EXPECT_TRUE(Row(2).IsInvalid());
    EXPECT_EQ(Row(2).getTooltip(), "Invalid Program Input type");
    EXPECT_FALSE(Row(2).GetEditor().isEnabled());
    EXPECT_FALSE(Row(0).GetEditor().isEnabled()) << "the talk-to-all group keeps its name";

    SetWorkingMode(WM_Development);
    m_Page->OnSystemConfigDataChange();
    EXPECT_FALSE(Row(2).IsInvalid());
    EXPECT_TRUE(Row(2).GetEditor().isEnabled());
}

TEST_F(SystemAssetsTest, Layout)
{
    auto system = MakeDocument({});
    system->AddNewAsset(DT_Channel);
    Show(system);
    // The main component is 1400 wide: the section column is (1400 - 542) / 2 = 429.
    auto& selector = m_Page->GetSelector();
    EXPECT_EQ(selector.getBounds(), juce::Rectangle<int>(7, 7, 419, 24 + 2 * 70 + 24));
    EXPECT_EQ(List().getBounds(), juce::Rectangle<int>(7 + 419 + 7, 7, 1386 - 419 - 7, 836));
    auto& row = Row(0);
    EXPECT_EQ(row.GetIcon().getBounds(), juce::Rectangle<int>(25, 22, 25, 25));
    EXPECT_EQ(row.GetDeleteButton().getBounds(), juce::Rectangle<int>(row.getWidth() - 50, 22, 25, 25));
    EXPECT_GE(row.GetEditor().getX(), 75);
}
} // namespace
