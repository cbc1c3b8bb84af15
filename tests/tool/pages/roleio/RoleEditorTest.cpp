// The role editor: its page bar, the page that stays chosen across roles, the key-set slot shown for the role's
// kind, the expected height per kind and page, and the item list laying the editor out again after a page change.
#include "tests/support/Screenshots.h"
#include "tests/tool/pages/roleio/RoleEditorFixture.h"
#include "tool/pages/roleio/DeviceConfigPageEntries.h"
#include "widgets/buttons/SVGButton.h"

namespace
{
using roleiotest::RoleEditorTest;
using Editor = PageRoleIOConfig_PanelEditor_Role;

/** Stands in for a key-set editor: a component holding a key grid of a few rows. */
struct FakeKeySets : juce::Component
{
    // The rows all go into column 0 of a two-column grid, so the row count alone makes one fake
    // taller than another. The size is set by hand because no parent lays the grid out, and its
    // width of 800 is the width the height test asks with.
    explicit FakeKeySets(int rows)
    {
        grid.ClearLayout(2);
        for (int i = 0; i < rows; ++i)
            grid.AddCellToColumn(0, cells.add(new KSliderGridCell(nullptr, "Key", "dB", -63, -12, 0, 0, 0)), 1);
        addAndMakeVisible(grid);
        grid.setSize(800, 400);
    }
    // The grid holds plain pointers to cells that the array owns, so its layout is cleared while
    // those cells still exist.
    ~FakeKeySets() override { grid.ClearLayout(1); }

    // Declared before the grid and so destroyed after it: members go in reverse order, and the
    // grid must not outlive the cells it points to.
    juce::OwnedArray<KSliderGridCell> cells;
    KGrid grid;
};

class RoleEditorPageTest : public RoleEditorTest
{
protected:
    // The fakes are members of this class and die before the inherited m_Editor does. Unplugging
    // them here keeps the editor from holding pointers to destroyed components.
    ~RoleEditorPageTest() override
    {
        for (int type : { DeviceType_Beltpack, DeviceType_Wallmount, DeviceType_SpeakerStation, DeviceType_KWLAN })
            m_Editor.SetKeySetEditor(type, nullptr, nullptr);
    }

    // Plugs in one fake per device kind, each with the grid whose height the editor may ask for.
    // Tests that need a kind without a key-set editor skip this call or take one out again by
    // passing null pointers.
    void PlugKeySets()
    {
        m_Editor.SetKeySetEditor(DeviceType_Beltpack, &m_Beltpack, &m_Beltpack.grid);
        m_Editor.SetKeySetEditor(DeviceType_Wallmount, &m_Wallmount, &m_Wallmount.grid);
        m_Editor.SetKeySetEditor(DeviceType_SpeakerStation, &m_Speaker, &m_Speaker.grid);
        m_Editor.SetKeySetEditor(DeviceType_KWLAN, &m_Wireless, &m_Wireless.grid);
    }

    /** The kinds whose key-set editor is visible. */
    juce::Array<int> VisibleKeySets()
    {
        // The kinds come out in the fixed order of the loop, and a kind without an editor is left
        // out. isVisible() reads the component's own flag, so this works although no window is
        // open.
        juce::Array<int> kinds;
        for (int type : { DeviceType_Beltpack, DeviceType_Wallmount, DeviceType_SpeakerStation, DeviceType_KWLAN })
            if (auto* editor = m_Editor.GetKeySetEditor(type); editor != nullptr && editor->isVisible())
                kinds.add(type);
        return kinds;
    }

    void ClickPage(int id)
    {
        auto& bar = m_Editor.GetPageBar();
        bar.buttonClicked(bar.GetButtons()[id - 1]);
    }

    // The row counts differ per kind, so a height taken from the wrong kind's grid does not match
    // by chance.
    FakeKeySets m_Beltpack { 2 }, m_Wallmount { 3 }, m_Speaker { 4 }, m_Wireless { 5 };
};

TEST_F(RoleEditorPageTest, PageBarStartsOnSettings)
{
    auto& bar = m_Editor.GetPageBar();
    // An assertion that stops the test, because the next lines index the buttons and use the cast
    // result without a check.
    ASSERT_EQ(bar.GetButtons().size(), 2);
    EXPECT_EQ(dynamic_cast<SVGButton*>(bar.GetButtons()[0])->GetCaption(), "SETTINGS");
    EXPECT_EQ(dynamic_cast<SVGButton*>(bar.GetButtons()[1])->GetCaption(), "KEY SETS");
    EXPECT_EQ(bar.GetSelectedID(), Editor::PI_Settings);
    EXPECT_TRUE(Grid().isVisible());
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(0, 0, 1000, 42));
    // The grid takes what the bar leaves of the editor: it starts at 42 and is 700 - 42 = 658
    // pixels high.
    EXPECT_EQ(Grid().getBounds(), juce::Rectangle<int>(0, 42, 1000, 658));
    juce::String reason = "untouched";
    EXPECT_TRUE(m_Editor.CanBeDeactivated(reason));
    // The editor agrees to be left and must not write into the caller's reason when it does.
    EXPECT_EQ(reason, "untouched");
}

TEST_F(RoleEditorPageTest, KeySetsStaySelectedAcrossRolesAndShowTheRolesKind)
{
    PlugKeySets();
    auto system = MakeRoleDocument();
    Open(system, DeviceType_Beltpack);
    // SETTINGS is still the chosen page, so plugged editors stay hidden even though the role's
    // kind has one.
    EXPECT_TRUE(VisibleKeySets().isEmpty());

    m_Editor.SetSelectedPageID(Editor::PI_KeySets);
    EXPECT_FALSE(Grid().isVisible());
    EXPECT_EQ(VisibleKeySets(), juce::Array<int>({ DeviceType_Beltpack }));

    // Only the role changes here. The page choice has to survive, while the visible key-set editor
    // moves from the beltpack's to the speaker station's.
    m_Editor.Set(FirstRole(*system, DeviceType_SpeakerStation).get());
    EXPECT_EQ(m_Editor.GetPageBar().GetSelectedID(), Editor::PI_KeySets);
    EXPECT_EQ(VisibleKeySets(), juce::Array<int>({ DeviceType_SpeakerStation }));
    // The key-set editor covers the same rectangle as the hidden settings grid, so the grid's
    // bounds must be kept up to date while it is hidden.
    EXPECT_EQ(m_Editor.GetKeySetEditor(DeviceType_SpeakerStation)->getBounds(), Grid().getBounds());

    Reload();
    EXPECT_EQ(VisibleKeySets(), juce::Array<int>({ DeviceType_SpeakerStation }));

    // An item that is no role empties the editor: KEY SETS then shows nothing.
    m_Editor.Set(system->GetIOSettingsFrontList(DeviceType_Beltpack)->GetItem(0));
    EXPECT_EQ(m_Editor.GetRole(), nullptr);
    EXPECT_TRUE(VisibleKeySets().isEmpty());
    // An emptied grid still has one column, not zero.
    EXPECT_EQ(Grid().GetColumnCount(), 1);

    // The page is switched while no role is set; the next role must then open on SETTINGS with its
    // key sets hidden.
    m_Editor.SetSelectedPageID(Editor::PI_Settings);
    m_Editor.Set(FirstRole(*system, DeviceType_KWLAN).get());
    EXPECT_TRUE(Grid().isVisible());
    EXPECT_TRUE(VisibleKeySets().isEmpty());
}

TEST_F(RoleEditorPageTest, ExpectedHeightPerKindAndPage)
{
    PlugKeySets();
    auto system = MakeRoleDocument();
    for (int i = 0; i < 6; ++i)
        system->m_KWLANConfig.m_Users.Add(new KKWLANUser(system.get(), "User " + juce::String(i)));
    system->m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementStrict;
    const int bar = 46; // 42 and twice the 2-pixel margin

    // The expected KEY SETS height is the bar, a fixed picture height per kind and, where
    // gridCounts is set, the key grid. The wireless kind leaves its grid out: 46 + 420 = 466,
    // whatever its five rows need.
    struct Case
    {
        int deviceType;
        FakeKeySets* keySets;
        int picture;
        bool gridCounts;
    };
    const Case cases[] = {
        { DeviceType_Beltpack, &m_Beltpack, 210, true },
        { DeviceType_Wallmount, &m_Wallmount, 280, true },
        { DeviceType_SpeakerStation, &m_Speaker, 210, true },
        { DeviceType_KWLAN, &m_Wireless, 420, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.deviceType);
        // The page stays chosen across roles, so the KEY SETS choice of the previous round has to
        // be undone before the settings are measured.
        m_Editor.SetSelectedPageID(Editor::PI_Settings);
        Open(system, c.deviceType);
        const int settings = Grid().GetExpectedHeight(Grid().getWidth());
        EXPECT_GT(settings, 0);
        // The editor is asked with width 0 and still has to answer with the grid's height at the
        // width the grid really has.
        EXPECT_EQ(m_Editor.GetExpectedHeight(0), bar + settings);

        m_Editor.SetSelectedPageID(Editor::PI_KeySets);
        const int keyGrid = c.gridCounts ? c.keySets->grid.GetExpectedHeight(800) : 0;
        // Checked for the wireless kind too, so that its missing grid share comes from the rule
        // and not from a grid that is empty anyway.
        EXPECT_GT(c.keySets->grid.GetExpectedHeight(800), 0);
        EXPECT_EQ(m_Editor.GetExpectedHeight(0), bar + c.picture + keyGrid);
    }

    // Six users: the wireless grid is as tall as the user list (35 pixels a row).
    m_Editor.SetSelectedPageID(Editor::PI_Settings);
    Open(system, DeviceType_KWLAN);
    // Six rows of 35 make 210, so at least 46 + 210 = 256 pixels. It is a lower bound because the
    // other column or spacing may ask for more.
    EXPECT_GE(m_Editor.GetExpectedHeight(0), bar + 6 * 35);

    // Without a key-set editor of the kind, KEY SETS holds the bar alone.
    m_Editor.SetKeySetEditor(DeviceType_Beltpack, nullptr, nullptr);
    Open(system, DeviceType_Beltpack);
    m_Editor.SetSelectedPageID(Editor::PI_KeySets);
    EXPECT_EQ(m_Editor.GetExpectedHeight(0), bar);
}

TEST_F(RoleEditorPageTest, APageChangeLaysTheItemListOutAgain)
{
    auto system = MakeRoleDocument();
    Show(system);
    auto& list = m_Page->GetPanelList();
    list.SetRoleIOEntry(DCPE_BeltpackRoles);
    list.SelectItem(FirstRole(*system, DeviceType_Beltpack)->GetInternalName());
    auto& frame = list.GetEditorFrame();
    // Stops the test if another editor was opened for the entry, since everything below measures
    // the role editor.
    ASSERT_EQ(frame.GetCurrentEditor(), &frame.GetRoleEditor());
    auto& editor = frame.GetRoleEditor();
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.GetRole(), FirstRole(*system, DeviceType_Beltpack));
    // Kept by value as the height to compare with after the page change.
    const int settingsHeight = frame.getHeight();
    EXPECT_GT(editor.getHeight(), 46);

    // The first key of the role on a partyline: its grid then needs more room than the settings.
    FirstRole(*system, DeviceType_Beltpack)->GetKeyset(DT_BeltpackMainKeySet)->GetKey(0)->m_DestinationType =
        DT_Channel;
    editor.UpdateFromDocument();
    auto& bar = editor.GetPageBar();
    bar.buttonClicked(bar.GetButtons()[1]);
    // The new layout is waited for in the message loop instead of being expected right after the
    // click. The wait ends on a height that differs from the old one, so the two pages must not
    // happen to be equally high.
    ASSERT_TRUE(m_Loop.RunUntil([&frame, settingsHeight] { return frame.getHeight() != settingsHeight; }));
    // The frame adds its title to the editor's expected height, taken at the width the editor has
    // after the new layout.
    EXPECT_EQ(frame.getHeight(),
              PageRoleIOConfig_PanelEditor::TitleHeight + editor.GetExpectedHeight(editor.getWidth()));
    EXPECT_TRUE(editor.GetBeltpackKeySets().isVisible());
    EXPECT_EQ(bar.GetSelectedID(), Editor::PI_KeySets);
    EXPECT_FALSE(editor.GetSettings().isVisible());
}

TEST_F(RoleEditorPageTest, Pictures)
{
    // A wireless-app role with three users allowed on it, to look at: screenshots/tool/roleio-role-wireless.png.
    auto system = MakeRoleDocument();
    for (auto* name : { "Anna", "Ben", "Chris" })
        system->m_KWLANConfig.m_Users.Add(new KKWLANUser(system.get(), name));
    system->m_KWLANConfig.m_UserManagementType = KKWLANConfig::UserManagementStrict;
    auto role = FirstRole(*system, DeviceType_KWLAN);
    // Set before the page is shown, so the cell has to pick the selection up from the role. Ben
    // exists in the document but is not allowed, which tells the selection apart from the full
    // list.
    role->m_KWLANUsers = { "Anna", "Chris" };
    Show(system);
    auto& list = m_Page->GetPanelList();
    list.SetRoleIOEntry(DCPE_WirelessRoles);
    list.SelectItem(role->GetInternalName());
    m_Page->resized();
    EXPECT_EQ(list.GetEditorFrame().GetRoleEditor().GetSettings().GetAllowedUsersCell().GetSelectedInternalNames(),
              juce::StringArray({ "Anna", "Chris" }));

    const auto image = m_Page->createComponentSnapshot(m_Page->getLocalBounds());
    const auto out = testsupport::ScreenshotFolder("tool").getChildFile("roleio-role-wireless.png");
    // A juce::FileOutputStream appends to an existing file, so an older picture has to go first or
    // the new one would land behind it.
    out.deleteFile();
    juce::FileOutputStream stream(out);
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
}
} // namespace
