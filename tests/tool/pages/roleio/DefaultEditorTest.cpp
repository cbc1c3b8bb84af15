// The device-defaults grids: the fixed cells of each kind, one level cell per partyline, values limited to the
// sliders' range without touching the document, edits written back, and no pile-up of cells over many loads.
#include "foundation/ItemIdentity.h"
#include "model/config/KBeltpackDefault.h"
#include "model/config/KWLANDefault.h"
#include "tests/tool/pages/roleio/RoleIOFixture.h"

namespace
{
using roleiotest::RoleIOTest;

/** The cells laid out in one column of a grid. */
juce::Array<KGridCell*> CellsInColumn(KGrid& grid, int column)
{
    // Goes from top to bottom and leaves out empty rows, so an index in the result is not a row
    // number.
    juce::Array<KGridCell*> cells;
    for (int row = 0; row < grid.GetRowCount(); ++row)
        if (auto* cell = grid.GetCellAt(row, column))
            cells.add(cell);
    return cells;
}

juce::StringArray CaptionsOf(const juce::Array<KGridCell*>& cells)
{
    // Sliders give their caption and ticks a fixed "[tick]"; cells of other types are left out, so
    // the result can be shorter than the input.
    juce::StringArray captions;
    for (auto* cell : cells)
        if (auto* slider = dynamic_cast<KSliderGridCell*>(cell))
            captions.add(slider->slider.captionLabel.text);
        else if (dynamic_cast<KTickButtonGridCell*>(cell) != nullptr)
            captions.add("[tick]");
    return captions;
}

class DefaultEditorTest : public RoleIOTest
{
protected:
    DefaultEditorTest() : RoleIOTest(WM_Development) {}

    SystemFile::Ptr MakeDocumentWithPartylines(int count)
    {
        // Replaces whatever partylines the fixture brings with PL1, PL2 and so on. Their position
        // in the list is also the index of their fader in the default items and of their cell in
        // the grid.
        auto system = MakeDocument(true, true, true, { 7 });
        // Deletes from the end so that the remaining indices stay valid.
        for (int i = system->m_Partylines.GetCount(); --i >= 0;)
            system->DeleteDataListItem(system->m_Partylines.GetItem(i), true);
        EXPECT_EQ(system->m_Partylines.GetCount(), 0);
        for (int i = 0; i < count; ++i)
            system->m_Partylines.Add(new KPartyline(system.get(), "PL" + juce::String(i + 1)));
        return system;
    }

    PageRoleIOConfig_DefaultEditor& Editor() { return m_Page->GetDefaultEditor(); }
};

// Column 0 holds the cells fixed by the kind of device, column 1 one slider per partyline. The
// comparisons cover order as well as presence.
TEST_F(DefaultEditorTest, FixedCellsPerKindAndOneLevelPerPartyline)
{
    auto system = MakeDocumentWithPartylines(3);

    struct Case
    {
        int kind;
        WorkingMode mode;
        juce::StringArray fixed;
    };
    // KWLAN stands here twice because its cells also depend on the working mode: in WM_Test the
    // sidetone fader is missing.
    const Case cases[] = {
        { DeviceType_Beltpack,
          WM_Development,
          { "Master Output", "Sidetone Fader", "Program Fader", "Buzzer Fader", "[tick]" } },
        { DeviceType_Wallmount,
          WM_Development,
          { "Master Output Speaker", "Master Output Headset", "Sidetone Fader", "Program Fader", "Buzzer Fader",
            "[tick]" } },
        { DeviceType_SpeakerStation,
          WM_Development,
          { "Master Output Speaker", "Master Output Headset", "Master Output Ext Speaker 1",
            "Master Output Ext Speaker 2", "Sidetone Fader", "Program Fader", "Buzzer Fader" } },
        { DeviceType_KWLAN, WM_Development, { "Sidetone Fader", "Program Fader", "Buzzer Fader" } },
        { DeviceType_KWLAN, WM_Test, { "Program Fader", "Buzzer Fader" } },
    };

    juce::StringArray partylines;
    // The expected captions are derived from the internal names the same way for every kind, so
    // they need no column in the table.
    for (auto* partyline : system->m_Partylines)
        partylines.add(ItemIdentity::GetDisplayName(partyline->GetInternalName()));

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.kind) + " in mode " + juce::String((int) c.mode));
        // The mode has to be set before Show, as the cells are chosen while the grid is filled.
        SetWorkingMode(c.mode);
        Show(system);
        auto& grid = Editor().GetEditor(c.kind);
        EXPECT_EQ(grid.GetColumnCount(), 2);
        EXPECT_EQ(CaptionsOf(CellsInColumn(grid, 0)), c.fixed);
        EXPECT_EQ(CaptionsOf(CellsInColumn(grid, 1)), partylines);
        for (auto* cell : grid.GetFaderCells())
            EXPECT_EQ(cell->slider.helpHandler.GetHelpId(), PageRoleIOConfig_DefaultEditor_Base::FaderHelpId);
    }
}

TEST_F(DefaultEditorTest, ValuesAreLimitedToTheRangeWithoutChangingTheDocument)
{
    auto system = MakeDocumentWithPartylines(2);
    auto* beltpack = dynamic_cast<KBeltpackDefault*>(system->GetDeviceDefaults(DeviceType_Beltpack).get());
    ASSERT_NE(beltpack, nullptr);
    // One value above the range, one below and one inside it. The sliders go from -63 to 0, so 10
    // is shown as 0, -80 as -63 and -20 as it is.
    beltpack->m_MasterOutputVolume = 10;
    beltpack->m_BuzzerFader = -80;
    beltpack->m_PartylineFaders[1] = -20;
    beltpack->m_ScreenFlipped = true;
    // Setting up may have marked the document, so the flag is cleared just before the load under
    // test.
    system->ClearModifiedFlag();

    Show(system);
    auto& grid = Editor().GetEditor(DeviceType_Beltpack);
    // The fixed sliders are numbered in caption order: for a beltpack 0 is the master output and 3
    // the buzzer.
    EXPECT_EQ(grid.GetFixedSliders()[0]->Get(), 0);
    EXPECT_EQ(grid.GetFixedSliders()[3]->Get(), -63);
    EXPECT_EQ(grid.GetFaderCells()[1]->Get(), -20);
    EXPECT_TRUE(grid.GetScreenFlippedCell()->GetButton().getToggleState());
    // The record still has 10, not the 0 on show: loading reads the item and writes nothing back.
    EXPECT_EQ(beltpack->m_MasterOutputVolume, 10);
    EXPECT_FALSE(system->IsModified());

    // An edit goes straight into the item; the tick stores the opposite of what it shows.
    grid.GetFaderCells()[0]->slider.valueSlider.SetValue(-30);
    // The value is put into the slider first, since OnChange reads it from the cell. The tick
    // needs no such step, as its stored flag is simply turned round from true to false.
    grid.OnChange(grid.GetFaderCells()[0]);
    grid.OnChange(grid.GetScreenFlippedCell());
    EXPECT_EQ(beltpack->m_PartylineFaders[0], -30);
    EXPECT_FALSE(beltpack->m_ScreenFlipped);
    EXPECT_TRUE(system->IsModified());
}

TEST_F(DefaultEditorTest, ManyUpdatesKeepOneCellPerPartyline)
{
    auto system = MakeDocumentWithPartylines(4);
    Show(system);
    auto& grid = Editor().GetEditor(DeviceType_SpeakerStation);
    // The number of child components after the first load is the measure for the later ones.
    const int children = grid.GetContent().getNumChildComponents();

    for (int i = 0; i < 100; ++i)
        Rebuild();

    EXPECT_EQ(grid.GetFaderCells().size(), 4);
    EXPECT_EQ(CellsInColumn(grid, 1).size(), 4);
    // Counting children finds what the grid's own lists cannot show: old cells that have left the
    // columns but are still attached to the content.
    EXPECT_EQ(grid.GetContent().getNumChildComponents(), children);

    // Without a document the grids are empty.
    m_Page->SetSystemFile(nullptr);
    // The document is taken away first and the rebuild then has to clear the cells. One empty
    // column remains, not none.
    Rebuild();
    EXPECT_EQ(grid.GetColumnCount(), 1);
    EXPECT_TRUE(CellsInColumn(grid, 0).isEmpty());
    EXPECT_TRUE(grid.GetFaderCells().isEmpty());
}

TEST_F(DefaultEditorTest, PartylinesBeyondTheFaderCountGetNoCell)
{
    // A document read from a file may hold more partylines than the items have faders.
    auto system = MakeDocumentWithPartylines(KDeviceDefaults::numPartylineFaders + 1);
    Show(system);
    EXPECT_EQ(Editor().GetEditor(DeviceType_KWLAN).GetFaderCells().size(), KDeviceDefaults::numPartylineFaders);
}
} // namespace
