// The item list and the editor frame of the role and I/O settings page: what each entry lists, renaming,
// deleting and duplicating through the rows, "SET DEFAULT", the layout of rows and frame, the selection that the
// plus buttons make, and the frame's check of its item at every rebuild.
#include "tests/support/Screenshots.h"
#include "tests/tool/pages/roleio/RoleIOFixture.h"
#include "tool/pages/roleio/PageRoleIOConfig_DeviceRoles.h"
#include "tool/pages/roleio/PageRoleIOConfig_InterconnectPatches.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelListItem.h"

namespace
{
using roleiotest::RoleIOTest;
using SI = PageRoleIOConfig::SelectorIndex;
using Frame = PageRoleIOConfig_PanelEditor;

// Reaches the list, its rows and the editor frame through the page and drives them by calling
// their handlers directly. Rows are looked up again at every use, because a rebuild or another
// entry can replace them.
class PanelListTest : public RoleIOTest
{
protected:
    // The modifier state is a static of JUCE, shared by the whole process: a Control key left set
    // by one test would make the next one delete without asking.
    ~PanelListTest() override { juce::ModifierKeys::currentModifiers = juce::ModifierKeys(); }

    /** Every family, the wireless app and the connect option. */
    SystemFile::Ptr MakeFullDocument()
    {
        // The wireless entries and the patch entry need speaker stations, so all three families
        // are switched on along with both options.
        auto system = MakeDocument(true, true, true, { SystemFile::UseMorvekConnect, SystemFile::UseWirelessApp });
        system->m_SystemName = "Arena";
        // The wireless lists start empty: one item each, as the other kinds get when switched on.
        if (system->GetRoleList(DeviceType_KWLAN)->GetCount() == 0)
            system->AddNewRole(DeviceType_KWLAN);
        // Added only when the list is empty, so each front list has an item for the tests that
        // work on the first row.
        if (system->GetIOSettingsFrontList(DeviceType_KWLAN)->GetCount() == 0)
            system->AddNewIOSettingsFront(DeviceType_KWLAN);
        return system;
    }

    PageRoleIOConfig_PanelList& List() { return m_Page->GetPanelList(); }
    Frame& EditorFrame() { return List().GetEditorFrame(); }

    /** Shows the document with the entry chosen. */
    void ShowEntry(SystemFile::Ptr system, int entry)
    {
        // The order matters: showing the document activates an entry of the page's own choice, so
        // the wanted entry is set afterwards. It goes straight to the list and leaves the
        // selectors as they are.
        Show(system);
        List().SetRoleIOEntry(entry);
    }

    PageRoleIOConfig_PanelListItem* Row(int index)
    {
        // Gives null when there is no holder at that index or when it holds something other than a
        // list row, so a caller can tell a missing row from a wrong one only by the row count.
        const auto& holders = List().GetList().content.GetPlaceHolders();
        return holders[index] != nullptr ? dynamic_cast<PageRoleIOConfig_PanelListItem*>(holders[index]->component)
                                         : nullptr;
    }

    juce::StringArray Names(const juce::Array<KDataListBaseItem*>& items)
    {
        juce::StringArray names;
        for (auto* item : items)
            names.add(item->GetInternalName());
        return names;
    }

    // Works for the different list types of roles, settings and patches, since it only needs
    // iteration and GetInternalName. A null list gives no names, the same as an empty one.
    template <class List>
    juce::StringArray Names(const List* list)
    {
        juce::StringArray names;
        if (list != nullptr)
            for (auto* item : *list)
                names.add(item->GetInternalName());
        return names;
    }

    juce::StringArray RowNames()
    {
        juce::StringArray names;
        // Asks for as many rows as the list claims to have. A row without a component is left out
        // and one without an editor gets a marker text, so both turn up as a difference when the
        // names are compared.
        for (int i = 0; i < List().getListBoxItemCount(); ++i)
            if (auto* row = Row(i))
                names.add(row->GetNameEditor() != nullptr ? row->GetNameEditor()->value : "<no editor>");
        return names;
    }

    /** A commit of the row's name editor with that text. */
    void Rename(int row, const juce::String& text)
    {
        // Sets the text and calls the change handler that a finished edit would call; no key
        // presses are involved. The row must exist and have a name editor.
        auto* editor = Row(row)->GetNameEditor();
        editor->value = text;
        Row(row)->OnChange(editor);
    }

    void MoveMouseOver(PageRoleIOConfig_PanelListItem& row)
    {
        const auto now = juce::Time::getCurrentTime();
        // Calls the row's own handler with the row as both the event's component and its origin,
        // so the real pointer does not have to move. The buttons of a row appear only through
        // this.
        row.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), { 5.0f, 5.0f }, {}, 0.0f,
                                       0.0f, 0.0f, 0.0f, 0.0f, &row, &row, now, { 5.0f, 5.0f }, now, 0, false));
    }
};

//==============================================================================
TEST_F(PanelListTest, EachEntryListsItsItemsUnderItsTitle)
{
    auto system = MakeFullDocument();
    system->AddNewRole(DeviceType_Beltpack);
    // The names of the two patches are written out in the table below, so the list must number the
    // second one "Connect Patch 2".
    system->AddNewInterconnectPatch(2); // the first came with the speaker stations

    struct Case
    {
        int entry;
        const char* title;
        juce::StringArray rows;
        int helpId;
        int displayType;
    };
    // The lists are of different types, so a generic lambda passes each pointer on to the template
    // above.
    const auto names = [&](auto* list) { return Names(list); };
    // The kinds behind the entries are 78 for beltpacks, 80 for desktop stations, 77 for speaker
    // stations and 255 for wireless. Roles and front settings have a default item and so a dot in
    // their rows; back settings and patches have none and use the plain line.
    const Case cases[] = {
        { 1, "BELTPACK ROLES", names(system->GetRoleList(78)), 5001, DT_OneLineWithDot },
        { 2, "DESKTOP / WALLMOUNT ROLES", names(system->GetRoleList(80)), 5001, DT_OneLineWithDot },
        { 3, "SPEAKERSTATION ROLES", names(system->GetRoleList(77)), 5001, DT_OneLineWithDot },
        { 4, "WIRELESS ROLES", names(system->GetRoleList(255)), 5001, DT_OneLineWithDot },
        { 6, "BELTPACK I/O SETTINGS", names(system->GetIOSettingsFrontList(78)), 5101, DT_OneLineWithDot },
        { 7, "DESKTOP / WALLMOUNT FRONT I/O SETTINGS", names(system->GetIOSettingsFrontList(80)), 5101,
          DT_OneLineWithDot },
        { 8, "SPEAKERSTATION FRONT I/O SETTINGS", names(system->GetIOSettingsFrontList(77)), 5101, DT_OneLineWithDot },
        { 9, "WIRELESS I/O SETTINGS", names(system->GetIOSettingsFrontList(255)), 5101, DT_OneLineWithDot },
        { 11, "DESKTOP / WALLMOUNT BACK I/O SETTINGS", names(system->GetIOSettingsBackList(80)), 5106, DT_OneLine },
        { 12, "SPEAKERSTATION BACK I/O SETTINGS", names(system->GetIOSettingsBackList(77)), 5106, DT_OneLine },
        { 14, "MORVEK CONNECT PATCH", { "Connect Patch", "Connect Patch 2" }, 5401, DT_OneLine },
    };
    // The expected rows come from the same document the list reads, so a fixed pair of names makes
    // sure that the comparison starts from real items.
    EXPECT_EQ(cases[0].rows, juce::StringArray({ "BP Role", "BP Role 2" })) << "the document's own roles";

    Show(system);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        // Two empty lists would be equal and prove nothing, so each entry must have at least one
        // item.
        ASSERT_FALSE(c.rows.isEmpty());
        List().SetRoleIOEntry(c.entry);
        EXPECT_EQ(List().GetTitle(), c.title);
        // Compares names and order: the rows have to follow the document's own order, not a sorted
        // one.
        EXPECT_EQ(RowNames(), c.rows);
        EXPECT_TRUE(List().GetList().isVisible());
        EXPECT_FALSE(List().GetHint().isVisible());
        for (int i = 0; i < c.rows.size(); ++i)
        {
            EXPECT_EQ(Row(i)->GetHelpId(), c.helpId);
            EXPECT_EQ(Row(i)->GetNameEditor()->displayType, c.displayType);
        }
    }
}

TEST_F(PanelListTest, EmptyListsAndNoEntryShowTheirHint)
{
    struct Case
    {
        int entry;
        const char* hint;
    };
    // Entries 3, 8, 12 and 14 are real ones whose lists are emptied below; -1 stands for no
    // choice, and 5 belongs to no list, so both get the general hint.
    const Case cases[] = {
        { 3, "Please create <b>Role</b> in the Device Roles list" },
        { 8, "Please create <b>Front I/O Setting</b> in the I/O Setting list" },
        { 12, "Please create <b>Back I/O Setting</b> in the I/O Setting list" },
        { 14, "Please create <b>Morvek Connect Patch</b> in the Morvek Connect Patch list" },
        { -1, "Please select entry from the <b>Device Roles or Device I/O Settings list</b>" },
        { 5, "Please select entry from the <b>Device Roles or Device I/O Settings list</b>" },
    };
    auto system = MakeFullDocument();
    // The four lists have different types, so they are cast to their common handle to fit into one
    // loop. Deleting the first item until the count is 0 avoids any index into a list that shrinks
    // meanwhile.
    for (auto* list :
         { (DataListHandle*) system->GetRoleList(77), (DataListHandle*) system->GetIOSettingsFrontList(77),
           (DataListHandle*) system->GetIOSettingsBackList(77), (DataListHandle*) &system->m_InterconnectPatches })
        while (list->GetCount() > 0)
            system->DeleteDataListItem(dynamic_cast<KDataListBaseItem*>(list->GetPointer(0)), true);
    Show(system);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entry);
        List().SetRoleIOEntry(c.entry);
        // No rows means no list, no frame and a visible hint. All are checked for each entry in
        // turn, so a part left over from the previous entry would show.
        EXPECT_EQ(List().getListBoxItemCount(), 0);
        EXPECT_TRUE(List().GetHint().isVisible());
        EXPECT_FALSE(List().GetList().isVisible());
        EXPECT_FALSE(EditorFrame().isVisible());
        EXPECT_EQ(List().GetHint().document.sourceText,
                  juce::String("<h1 style='text-align:center;'>") + c.hint + "</h1>");
    }
    // Entry -1 builds its title from the system name, here "Arena", while an unknown entry such as
    // 5 leaves the title alone. The steps are repeated in this order because only then is the kept
    // title known.
    List().SetRoleIOEntry(-1);
    EXPECT_EQ(List().GetTitle(), "Arena - ROLE & I/O SETTINGS");
    List().SetRoleIOEntry(5);
    EXPECT_EQ(List().GetTitle(), "Arena - ROLE & I/O SETTINGS") << "any other entry keeps the title";

    // Without a document entry -1 keeps whatever title there was.
    PageRoleIOConfig_PanelList alone;
    // This list never gets a document, so there is no system name to build a title from and the
    // one set by hand must survive.
    alone.SetTitle("KEPT");
    alone.SetRoleIOEntry(-1);
    EXPECT_EQ(alone.GetTitle(), "KEPT");
    EXPECT_TRUE(alone.GetHint().isVisible());
    EXPECT_EQ(alone.getListBoxItemCount(), 0);
}

//==============================================================================
TEST_F(PanelListTest, RenameStoresTheCleanedNameOrRefusesIt)
{
    struct Case
    {
        const char* name;
        juce::String typed;
        juce::String stored;  // the role's name afterwards
        juce::String message; // the one message shown, or empty
        bool modified;
    };
    // The order of cleaning shows in " Desk | ": the outer blanks go first, leaving "Desk |", then
    // the bars at the end, leaving "Desk " with its blank. A bar inside the name stays. Only the
    // cleaned text is checked: "||" becomes empty and is refused, and "SPST Role|" becomes the old
    // name, which is neither a clash nor a change.
    const Case cases[] = {
        { "blanks around", "  Front Desk  ", "Front Desk", "", true },
        { "trailing bars", "Front|Desk||", "Front|Desk", "", true },
        { "bars and blanks", " Desk | ", "Desk ", "", true },
        { "empty", "   ", "SPST Role", "2|Name error|The name can't be empty", false },
        { "only bars", "||", "SPST Role", "2|Name error|The name can't be empty", false },
        { "taken", "SPST Role 2", "SPST Role", "2|Name error|The name 'SPST Role 2' already exists", false },
        { "same name", "SPST Role|", "SPST Role", "", false },
        { "markup", "A<b>", "A<b>", "", true },
        { "taken markup", "Q&<x>", "SPST Role", "2|Name error|The name 'Q&amp;&lt;x&gt;' already exists", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh document for each case, since an accepted name would otherwise be the starting
        // name of the next one.
        auto system = MakeDocument(false, false, true);
        system->AddNewRole(DeviceType_SpeakerStation);
        system->AddNewRole(DeviceType_SpeakerStation);
        // The third role gets a name with markup characters, so the last case can clash with it
        // and show that the message escapes the name while the document stores it as typed.
        system->GetRoleList(77)->GetItem(2)->SetInternalName(system.get(), "Q&<x>");
        ASSERT_EQ(Names(system->GetRoleList(77)), juce::StringArray({ "SPST Role", "SPST Role 2", "Q&<x>" }));
        ShowEntry(system, 3);
        // Adding and renaming the roles above is set-up and may mark the document, so the flag is
        // cleared just before the step being measured.
        system->ClearModifiedFlag();
        m_Asker.asked.clear();

        Rename(0, c.typed);
        EXPECT_EQ(system->GetRoleList(77)->GetItem(0)->GetInternalName(), c.stored);
        EXPECT_EQ(m_Asker.asked.joinIntoString("\n"), c.message);
        // Only a name that is really stored may mark the document; a refused or unchanged one must
        // leave the flag clear.
        EXPECT_EQ(system->IsModified(), c.modified);
        if (c.message.isNotEmpty())
        {
            // On refusal the typed text must not stay in the editor, or the row would show a name
            // the role does not have.
            EXPECT_EQ(Row(0)->GetNameEditor()->value, "SPST Role") << "the field shows the kept name again";
        }
    }
}

TEST_F(PanelListTest, RenameMovesTheReferencesToTheRole)
{
    auto system = MakeDocument(true, false, false);
    auto* roles = system->GetRoleList(78);
    system->AddNewRole(78);
    // The key belongs to the second role and points at the first by name, so renaming row 0 has to
    // reach into another role to keep the link.
    auto* key = roles->GetItem(1)->m_KeySets[0]->GetKey(0);
    key->SetChannelIdentity(DT_FastRoleSwitch, "BP Role");
    ShowEntry(system, 1);

    Rename(0, "Crew");
    EXPECT_EQ(roles->GetItem(0)->GetInternalName(), "Crew");
    // Without this the key would still name "BP Role", which no longer exists.
    EXPECT_EQ(key->m_DestinationName, "Crew");
}

//==============================================================================
TEST_F(PanelListTest, DeleteAsksUnlessControlIsHeld)
{
    struct Case
    {
        const char* name;
        bool control;
        int answer; // 0 "Yes, delete it", 1 "No, cancel"
        bool asked, deleted;
    };
    // The third case sets the answer to "No, cancel" on purpose: the item is deleted all the same,
    // so the question cannot have been asked and answered.
    const Case cases[] = {
        { "refused", false, 1, true, false },
        { "confirmed", false, 0, true, true },
        { "control skips the question", true, 1, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto system = MakeDocument(false, false, true);
        system->AddNewRole(77);
        ShowEntry(system, 3);
        // The second row is selected first, which opens the frame; otherwise its closing at the
        // end would prove nothing.
        List().SelectItem("SPST Role 2");
        ASSERT_EQ(List().GetSelectedRow(), 1);
        ASSERT_TRUE(EditorFrame().isVisible());

        m_Asker.asked.clear();
        m_Asker.answer = c.answer;
        // The handler reads the modifier state while it runs, so it is set right before the press
        // and cleared right after it, before the loop runs again.
        juce::ModifierKeys::currentModifiers =
            c.control ? juce::ModifierKeys(juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys();
        Row(1)->buttonClicked(&Row(1)->GetDeleteButton());
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();

        EXPECT_EQ(m_Asker.asked.size(), c.asked ? 1 : 0);
        if (c.asked)
        {
            EXPECT_EQ(m_Asker.asked[0], "1|Deleting an item|Do you really want to delete the item 'SPST Role 2' ?");
        }
        // The list in the document is checked, not the rows, since the rows may be brought up to
        // date later.
        EXPECT_EQ(Names(system->GetRoleList(77)),
                  c.deleted ? juce::StringArray({ "SPST Role" }) : juce::StringArray({ "SPST Role", "SPST Role 2" }));
        // Either way the list then selects no row, which closes the frame.
        ASSERT_TRUE(m_Loop.RunUntil([&] { return List().GetSelectedRow() == -1; }));
        // The row is deselected after the press, not during it, so the frame can be checked only
        // once the loop has brought the selection to -1.
        EXPECT_FALSE(EditorFrame().isVisible());
    }
}

TEST_F(PanelListTest, TheOnlyItemOffersNoDeleteButtonUnderTheMouse)
{
    auto system = MakeDocument(false, false, true);
    ShowEntry(system, 3);
    // The rule under test depends on there being exactly one item, so a document starting with
    // more would make the checks meaningless.
    ASSERT_EQ(List().getListBoxItemCount(), 1);
    auto* row = Row(0);
    // Without the mouse on the row both buttons are hidden, whatever the number of items; the move
    // below is what brings up the allowed ones.
    EXPECT_FALSE(row->GetDeleteButton().isVisible());
    EXPECT_FALSE(row->GetDuplicateButton().isVisible());
    MoveMouseOver(*row);
    EXPECT_FALSE(row->GetDeleteButton().isVisible());
    // Duplicating is still offered for a single item, because it cannot leave the list empty as
    // deleting would.
    EXPECT_TRUE(row->GetDuplicateButton().isVisible());

    system->AddNewRole(77);
    // The added role gets its row only at a rebuild, and the mouse has to move over the rows again
    // after it.
    Rebuild();
    for (int i = 0; i < 2; ++i)
    {
        MoveMouseOver(*Row(i));
        EXPECT_TRUE(Row(i)->GetDeleteButton().isVisible()) << i;
        EXPECT_TRUE(Row(i)->GetDuplicateButton().isVisible()) << i;
    }
}

TEST_F(PanelListTest, ReturnSelectsTheRow)
{
    auto system = MakeDocument(false, false, true);
    system->AddNewRole(77);
    ShowEntry(system, 3);
    EXPECT_EQ(List().GetSelectedRow(), -1);
    // The return key is taken by the row and selects it, which also loads its item into the frame.
    // Another key, such as 'a' below, is reported as not handled, so it can go on to other
    // components.
    EXPECT_TRUE(Row(1)->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(List().GetSelectedRow(), 1);
    EXPECT_EQ(EditorFrame().GetItem(), system->GetRoleList(77)->GetItem(1));
    EXPECT_FALSE(Row(1)->keyPressed(juce::KeyPress('a')));
}

//==============================================================================
TEST_F(PanelListTest, DuplicatesTakeTheNextFreeNameAndAreSelected)
{
    struct Case
    {
        int entry;
        const char* copyName;
    };
    // The copy takes the source's name with the next free number. Each list holds one unnumbered
    // item at the start, so the copy is always number 2.
    const Case cases[] = {
        { 1, "BP Role 2" },           { 2, "DWM Role 2" },
        { 3, "SPST Role 2" },         { 4, "APP Role 2" },
        { 6, "BP IO Setting 2" },     { 7, "DWM F IO Setting 2" },
        { 8, "SPST F IO Setting 2" }, { 9, "APP IO Setting 2" },
        { 11, "DWM B IO Setting 2" }, { 12, "SPST B IO Setting 2" },
        { 14, "Connect Patch 2" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.entry);
        auto system = MakeFullDocument();
        ShowEntry(system, c.entry);
        // Exactly one row at the start makes the copy's name and its row, index 1, certain.
        ASSERT_EQ(List().getListBoxItemCount(), 1);
        // The item is fetched before the press and kept, so the frame can be compared with it
        // after the list has changed.
        const auto source = Row(0)->GetItem();
        const auto sourceName = source->GetInternalName();
        system->ClearModifiedFlag();

        Row(0)->buttonClicked(&Row(0)->GetDuplicateButton());
        EXPECT_EQ(List().getListBoxItemCount(), 2);
        // The copy is appended, selected and loaded into the frame in one go, without a rebuild in
        // between.
        EXPECT_EQ(List().GetSelectedRow(), 1);
        ASSERT_NE(EditorFrame().GetItem(), nullptr);
        EXPECT_EQ(EditorFrame().GetItem()->GetInternalName(), c.copyName);
        EXPECT_NE(EditorFrame().GetItem(), source);
        EXPECT_EQ(source->GetInternalName(), sourceName);
        EXPECT_TRUE(system->IsModified());
        // Patches have no default flag, so the cast gives null for them and the check is skipped.
        // For the other kinds the copy must not take over the flag, or a list could end up with
        // two defaults.
        if (auto* withDefault = dynamic_cast<KDataListItemWithDefault*>(EditorFrame().GetItem().get()))
        {
            EXPECT_FALSE(withDefault->IsDefault());
        }
    }
}

TEST_F(PanelListTest, DuplicatedFrontSettingEqualsItsSourceButForNameAndDefault)
{
    auto system = MakeFullDocument();
    // The two users are added in the order U1, U2, while the settings below list them as U2, U1: a
    // copy that was filled from the document's users instead of the source would have the other
    // order.
    system->m_KWLANConfig.m_Users.Add(new KKWLANUser(system.get(), "U1"));
    system->m_KWLANConfig.m_Users.Add(new KKWLANUser(system.get(), "U2"));

    for (int kind : { 78, 80, 77, 255 })
    {
        SCOPED_TRACE(kind);
        auto* list = system->GetIOSettingsFrontList(kind);
        KIOSettingsFront::Ptr source = list->GetItem(0);
        // The source is made the default explicitly, so that a copied flag would show up in the
        // copy.
        source->SetDefault(true);
        int n = 0;
        // Each microphone gets values of its own, counted from 1: the first has gain 4, threshold
        // -31, release time 1501 and limit -7, the second 5, -32, 1502 and -8. The switches are
        // turned over from what they were. A value left at its default or taken from another
        // microphone is therefore noticed.
        for (auto* mic : source->m_Mics)
        {
            ++n;
            mic->m_Electret = ! mic->m_Electret;
            mic->m_BandpassFilter = ! mic->m_BandpassFilter;
            mic->m_InputLimiter = ! mic->m_InputLimiter;
            mic->m_Gain = 3 + n;
            mic->m_VOXThreshold = -30 - n;
            mic->m_VOXReleaseTime = 1500 + n;
            mic->m_OutputLimit = -6 - n;
        }
        source->m_KWLANUsers = { "U2", "U1" };
        // Taken after the changes and compared at the end, so the copying may not alter the source
        // in anything the hash covers.
        const auto sourceHash = source->GetHash();

        // Maps the device kind to its front-settings entry: 78 to 6, 80 to 7, 77 to 8 and 255 to
        // 9.
        ShowEntry(system, kind == 78 ? 6 : kind == 80 ? 7 : kind == 77 ? 8 : 9);
        List().DuplicateItem(source.get());
        // Selecting the copy is part of duplicating, so the frame is the way to get hold of it.
        // The cast gives null if another kind of item is loaded.
        KIOSettingsFront::Ptr copy = dynamic_cast<KIOSettingsFront*>(EditorFrame().GetItem().get());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, source);
        EXPECT_FALSE(copy->IsDefault());
        EXPECT_TRUE(source->IsDefault());
        EXPECT_EQ(copy->GetDeviceType(), kind);
        EXPECT_EQ(copy->GetItemType(), source->GetItemType());
        // Fatal, because the loop below indexes both arrays with the same i.
        ASSERT_EQ(copy->m_Mics.size(), source->m_Mics.size());
        for (int i = 0; i < copy->m_Mics.size(); ++i)
        {
            EXPECT_TRUE(copy->m_Mics[i]->Compare(source->m_Mics[i].get())) << "mic " << i;
            EXPECT_EQ(copy->m_Mics[i]->m_OutputLimit, source->m_Mics[i]->m_OutputLimit);
        }
        EXPECT_EQ(copy->m_KWLANUsers, juce::StringArray({ "U2", "U1" }));
        EXPECT_EQ(source->GetHash(), sourceHash) << "the source is left as it was";
    }
}

TEST_F(PanelListTest, DuplicatedBackSettingEqualsItsSourceButForNameAndDefault)
{
    auto system = MakeFullDocument();
    system->SetUsingDevice(DeviceType_Wallmount, true);
    // Desktop and speaker stations are the kinds with a back-settings entry, 11 and 12.
    for (int kind : { 80, 77 })
    {
        SCOPED_TRACE(kind);
        KIOSettingsBack::Ptr source = system->GetIOSettingsBackList(kind)->GetItem(0);
        source->SetDefault(true);
        // Every group of fields gets values unlike one another, so a field that is missed or mixed
        // up in the copy makes the XML forms differ.
        for (auto* input : source->m_AnalogInputs)
        {
            input->m_BandpassFilter = true;
            input->m_Gain = 9;
            input->m_VOXThreshold = -20;
            input->m_VOXReleaseTime = 900;
            // The program source carries the input's own index, so two inputs exchanged in the
            // copy would not look alike.
            input->m_ProgramSource = "Prog " + juce::String(input->m_Index);
        }
        // The outputs take turns: the first is an external speaker, the second a PA output, the
        // third an external speaker again. Both forms of an output are thus copied wherever there
        // is more than one.
        int function = KAnalogOutput::FunctionExtSpeaker;
        for (auto* output : source->m_AnalogOutputs)
        {
            output->m_Function = function;
            function = function == KAnalogOutput::FunctionExtSpeaker ? KAnalogOutput::FunctionPAOut
                                                                     : KAnalogOutput::FunctionExtSpeaker;
            output->m_MasterVolume = -7.0f;
            output->m_OutputFader = -3.0f;
            output->m_ProgramFader = -20.0f;
            output->m_IFBDim = -9.0f;
            output->m_Channel = "PA 1";
            output->m_ProgramSource = "Prog 0";
            // A PA output keeps all the odd values set above. An external speaker keeps just its
            // master volume of -7, since the fields reset here are not part of its XML form and a
            // copy made through that form could not bring them along.
            if (output->m_Function != KAnalogOutput::FunctionPAOut)
            {
                // What the XML form carries for this function only.
                output->m_OutputFader = 0.0f;
                output->m_ProgramFader = -12.0f;
                output->m_IFBDim = -12.0f;
                output->m_Channel.clear();
                output->m_ProgramSource.clear();
            }
        }
        for (auto* gpi : source->m_GPIs)
        {
            gpi->m_Function = KGPI::FunctionCallPartyline;
            gpi->m_ActiveLow = true;
            gpi->m_ButtonIndex = 2;
            gpi->m_Channel = "PL 2";
        }
        for (auto* gpo : source->m_GPOs)
        {
            gpo->m_Function = KGPO::FunctionCall;
            gpo->m_ActiveLow = true;
            // An output in two-flag mode describes its channels by two flags, another one by
            // names, so each gets only the field its mode uses.
            if (gpo->m_TwoFlagMode)
                gpo->m_ChannelFlags = { true, false };
            else
                gpo->m_Channels = { "PL 1", "PL 3" };
        }
        // The interfaces carry both numbers and lists, with the two active-low switches set to
        // opposite values so that one cannot pass for the other.
        for (auto* itf : source->m_Interfaces)
        {
            itf->m_GPIFunction = 2;
            itf->m_GPIActiveLow = true;
            itf->m_GPOFunction = 1;
            itf->m_GPOActiveLow = false;
            itf->m_BandpassFilter = true;
            itf->m_SplitMode = true;
            itf->m_Gain = 4;
            itf->m_VOXThreshold = -40;
            itf->m_VOXReleaseTime = 700;
            itf->m_MasterVolume = -5;
            itf->m_OutputFader = -2;
            itf->m_ProgramFader = -30;
            itf->m_IFBDim = -8;
            itf->m_ProgramSource = "Prog 1";
            itf->m_Partylines = { "PL 1", "PL 2" };
        }

        ShowEntry(system, kind == 80 ? 11 : 12);
        List().DuplicateItem(source.get());
        KIOSettingsBack::Ptr copy = dynamic_cast<KIOSettingsBack*>(EditorFrame().GetItem().get());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, source);
        EXPECT_FALSE(copy->IsDefault());
        EXPECT_TRUE(source->IsDefault());

        // Field for field, through the complete XML form, with name and default flag aside.
        auto sourceXml = source->SaveToXml("s");
        // Both items are saved under the same tag name, so the root elements do not differ by
        // that.
        auto copyXml = copy->SaveToXml("s");
        for (auto* xml : { sourceXml.get(), copyXml.get() })
        {
            // Name and default flag are meant to differ, so they are taken out of both forms; all
            // that remains must be equal as text, order included.
            xml->removeAttribute("name");
            xml->removeAttribute("default");
        }
        EXPECT_EQ(copyXml->toString(), sourceXml->toString());
        ASSERT_EQ(copy->m_GPOs.size(), source->m_GPOs.size());
        for (int i = 0; i < copy->m_GPOs.size(); ++i)
        {
            // The flags are compared once more on the items themselves, so the check does not rest
            // on the XML form alone.
            EXPECT_EQ(copy->m_GPOs[i]->m_ChannelFlags, source->m_GPOs[i]->m_ChannelFlags) << "gpo " << i;
        }
        // The source is still the default here, so the copy gets the flag as well and a difference
        // in it cannot decide the content comparison.
        copy->SetDefault(true);
        EXPECT_TRUE(copy->CompareDLBICustomContent(source.get()));
    }
}

TEST_F(PanelListTest, DuplicatingLeavesTheReferencesWithTheSource)
{
    auto system = MakeDocument(true, false, true, { SystemFile::UseMorvekConnect });
    auto* roles = system->GetRoleList(78);
    system->AddNewRole(78);
    // The second role's key points at "BP Role". A rename would carry this reference along, but a
    // copy must not: the source still exists under that name.
    auto* key = roles->GetItem(1)->m_KeySets[0]->GetKey(0);
    key->SetChannelIdentity(DT_FastRoleSwitch, "BP Role");

    ShowEntry(system, 1);
    List().DuplicateItem(roles->GetItem(0));
    // "BP Role 2" is already taken, so the copy gets the next free number, 3, and goes to the end
    // of the list.
    EXPECT_EQ(Names(roles), juce::StringArray({ "BP Role", "BP Role 2", "BP Role 3" }));
    EXPECT_EQ(key->m_DestinationName, "BP Role");

    // A key that names the I/O setting in its destination, as a rename of the setting would find it.
    auto* settings = system->GetIOSettingsFrontList(78);
    // The key is in the first role, one place after the key used above, and names an I/O setting
    // instead of a role, so references of another destination type are covered too.
    auto* settingKey = roles->GetItem(0)->m_KeySets[0]->GetKey(1);
    settingKey->SetChannelIdentity(DT_BeltpackIOSettings, settings->GetItem(0)->GetInternalName());
    List().SetRoleIOEntry(6);
    List().DuplicateItem(settings->GetItem(0));
    EXPECT_EQ(Names(settings), juce::StringArray({ "BP IO Setting", "BP IO Setting 2" }));
    EXPECT_EQ(settingKey->m_DestinationName, "BP IO Setting");

    // Patches follow the same naming, though no key refers to one here; the test only makes sure
    // that the copy leaves the first patch's name alone.
    List().SetRoleIOEntry(14);
    List().DuplicateItem(system->m_InterconnectPatches.GetItem(0));
    EXPECT_EQ(Names(&system->m_InterconnectPatches), juce::StringArray({ "Connect Patch", "Connect Patch 2" }));
}

//==============================================================================
TEST_F(PanelListTest, FrameTitleEditorAndSetDefaultFollowTheItem)
{
    auto system = MakeFullDocument();
    // A bar in a name marks a line break for display, so the frame's one-line title must show a
    // blank in its place, in capitals.
    system->GetRoleList(255)->GetItem(0)->SetInternalName(system.get(), "Night|Crew");
    Show(system);

    List().SetRoleIOEntry(4);
    List().SelectItem("Night|Crew");
    EXPECT_TRUE(EditorFrame().isVisible());
    EXPECT_EQ(EditorFrame().GetTitle(), "NIGHT CREW");
    EXPECT_TRUE(EditorFrame().IsSetDefaultShown());
    // Roles of all kinds share one editor, found by its kind; the current editor must be that very
    // object.
    EXPECT_EQ(EditorFrame().GetCurrentEditor(), EditorFrame().GetEditor(Frame::EK_Role));

    List().SetRoleIOEntry(12);
    EXPECT_FALSE(EditorFrame().isVisible()) << "another entry starts without a selection";
    List().SelectItem(system->GetIOSettingsBackList(77)->GetItem(0)->GetInternalName());
    EXPECT_EQ(EditorFrame().GetTitle(), "SPST B IO SETTING");
    // "SET DEFAULT" belongs to items with a default flag: it shows for roles and front settings
    // and is hidden for back settings and patches.
    EXPECT_FALSE(EditorFrame().IsSetDefaultShown());

    List().SetRoleIOEntry(8);
    List().SelectItem("SPST F IO Setting");
    EXPECT_TRUE(EditorFrame().IsSetDefaultShown());

    List().SetRoleIOEntry(14);
    List().SelectItem("Connect Patch");
    EXPECT_FALSE(EditorFrame().IsSetDefaultShown());
    // The reference stays good across the steps below, because the frame keeps its patch editor
    // and only fills, empties, shows or hides it.
    auto& patchEditor = EditorFrame().GetInterconnectPatchEditor();
    EXPECT_EQ(EditorFrame().GetCurrentEditor(), &patchEditor);
    EXPECT_TRUE(patchEditor.isVisible());
    EXPECT_EQ(patchEditor.GetPatch().get(), system->m_InterconnectPatches.GetItem(0));
    EXPECT_EQ(patchEditor.getBounds(), EditorFrame().GetContentArea());

    // Another kind empties and hides the patch editor.
    List().SetRoleIOEntry(3);
    List().SelectItem("SPST Role");
    EXPECT_FALSE(patchEditor.isVisible());
    // Hiding is not enough: the editor must also let go of its patch, so that it does not hold on
    // to an item that is no longer on display.
    EXPECT_EQ(patchEditor.GetPatch(), nullptr);
    EXPECT_EQ(EditorFrame().GetTitle(), "SPST ROLE");
}

TEST_F(PanelListTest, SetDefaultMovesTheFlagAndMarksOnlyAChange)
{
    auto system = MakeDocument(false, false, true);
    system->AddNewRole(77);
    system->AddNewIOSettingsFront(77);
    // Entry 3 holds roles and entry 8 front settings, two item types that share the default flag.
    for (int entry : { 3, 8 })
    {
        SCOPED_TRACE(entry);
        ShowEntry(system, entry);
        auto* first = dynamic_cast<KDataListItemWithDefault*>(Row(0)->GetItem().get());
        auto* second = dynamic_cast<KDataListItemWithDefault*>(Row(1)->GetItem().get());
        // The flags are set by hand, so the start is known: the first item is the default and the
        // second is not.
        first->SetDefault(true);
        second->SetDefault(false);

        List().SelectItem(first->GetInternalName());
        // Cleared after the flags are set and the item is selected, so that only the button press
        // can mark the document.
        system->ClearModifiedFlag();
        EditorFrame().OnTitleBar_ButtonClick(Frame::SetDefaultButtonId);
        EXPECT_TRUE(first->IsDefault());
        EXPECT_FALSE(system->IsModified()) << "already the default";

        List().SelectItem(second->GetInternalName());
        EditorFrame().OnTitleBar_ButtonClick(Frame::SetDefaultButtonId);
        // One default per list: giving the flag to the second item has to take it from the first
        // in the same step.
        EXPECT_FALSE(first->IsDefault());
        EXPECT_TRUE(second->IsDefault());
        EXPECT_TRUE(system->IsModified());

        // The dots in the rows are drawn from the flags at a rebuild, so they are read only after
        // one.
        Rebuild();
        EXPECT_FALSE(Row(0)->GetNameEditor()->dot);
        EXPECT_TRUE(Row(1)->GetNameEditor()->dot);
    }
}

//==============================================================================
TEST_F(PanelListTest, RowsAndFrameShareTheHeight)
{
    auto system = MakeDocument(false, false, true, { SystemFile::UseMorvekConnect });
    // With the patch that comes with the connect option these two make three, few enough for a
    // single row of tiles.
    system->AddNewInterconnectPatch(1);
    system->AddNewInterconnectPatch(1);
    ShowEntry(system, 14);
    List().SelectItem("Connect Patch");
    const auto area = List().GetContentArea();
    // Tiles stand side by side in columns of fixed width, and the integer division drops a partial
    // column. With fewer than three columns the patches would need a second row and the 70 pixels
    // below would be wrong.
    const int columns = area.getWidth() / PageRoleIOConfig_PanelList::ColumnWidth;
    ASSERT_GE(columns, 3) << "three patches in one row";

    // A connect patch's editor with its twelve audio and twelve control lines is taller than the area: the rows
    // keep what they need, the frame takes the rest and its editor scrolls.
    auto& frame = EditorFrame();
    const int editorHeight = frame.GetInterconnectPatchEditor().GetExpectedHeight(area.getWidth());
    // 70 is one row of tiles and 24 the frame's title. This precondition makes sure that the
    // editor does not fit, so the checks below are about the frame being cut to the remaining
    // height.
    ASSERT_GE(70 + 24 + editorHeight, area.getHeight());
    EXPECT_EQ(List().GetList().getBounds(), area.withHeight(70));
    EXPECT_EQ(frame.getBounds(),
              juce::Rectangle<int>(area.getX(), area.getY() + 70, area.getWidth(), area.getHeight() - 70));

    // Too many rows: they get half the height, the frame the rest.
    for (int i = 0; i < 12 * columns; ++i)
        system->AddNewInterconnectPatch(1);
    // With at least three columns, 12 * columns + 3 patches fill 13 rows. That is more than half
    // the area, so the split moves from what the rows need to the middle.
    Rebuild();
    EXPECT_EQ(List().GetList().getBounds(), area.withHeight(area.getHeight() / 2));
    EXPECT_EQ(frame.getY(), area.getY() + area.getHeight() / 2);
    // The bottom is checked as well as the top because half of an odd height is rounded down: the
    // frame has to take the extra pixel.
    EXPECT_EQ(frame.getBottom(), area.getBottom());

    // Without a selection the rows take the whole area.
    List().SelectItem({});
    EXPECT_FALSE(frame.isVisible());
    // The closed frame gives back its share, so the list covers the area again even though it has
    // more rows than fit.
    EXPECT_EQ(List().GetList().getBounds(), area);

    // A role: the frame holds its title and the role editor.
    system->AddNewRole(77);
    // The new role must be in the rows before the entry changes; two roles still fit into one row
    // of 70 pixels.
    Rebuild();
    List().SetRoleIOEntry(3);
    List().SelectItem("SPST Role");
    EXPECT_EQ(List().GetList().getHeight(), 70);
    // A role's frame is only as high as its title plus the height the editor asks for at this
    // width, unlike the patch frame above, which was cut to what was left.
    EXPECT_EQ(frame.getHeight(), 24 + frame.GetRoleEditor().GetExpectedHeight(area.getWidth()));
}

//==============================================================================
TEST_F(PanelListTest, PlusButtonsAddAndSelect)
{
    auto system = MakeFullDocument();
    Show(system);

    auto& roles = Selector(SI::SI_Roles);
    for (auto* entry : roles.GetItems())
    {
        SCOPED_TRACE(entry->GetEntryID());
        // The click handler is called without a mouse press before it, so the entry has to be
        // chosen here; on the real page the press on the button does that.
        Choose(SI::SI_Roles, entry->GetEntryID());
        auto* item = dynamic_cast<PageRoleIOConfig_DeviceRoleItem*>(entry);
        item->buttonClicked(item->GetPlusButton());
        const auto* list = system->GetRoleList(entry->GetDeviceKind());
        // A new item goes to the end of its list, so the plus button has to select row count - 1
        // and load the same item into the frame.
        EXPECT_EQ(List().GetSelectedRow(), list->GetCount() - 1);
        EXPECT_EQ(EditorFrame().GetItem(), list->GetItem(list->GetCount() - 1));
        EXPECT_TRUE(EditorFrame().isVisible());
        Rebuild();
        // The rebuild makes the rows again, and the selection has to live through it instead of
        // falling back to -1.
        EXPECT_EQ(List().GetSelectedRow(), list->GetCount() - 1) << "the rebuild keeps the row";
    }

    auto& patches = Selector(SI::SI_InterconnectPatches);
    Choose(SI::SI_InterconnectPatches, 14);
    // The patch selector is asked for its first item, which is the one that carries the plus
    // button.
    auto* patchEntry = dynamic_cast<PageRoleIOConfig_InterconnectPatchItem*>(patches.GetItems()[0]);
    patchEntry->buttonClicked(patchEntry->GetPlusButton());
    const int lastPatch = system->m_InterconnectPatches.GetCount() - 1;
    EXPECT_EQ(List().GetSelectedRow(), lastPatch);
    EXPECT_EQ(EditorFrame().GetCurrentEditor(), &EditorFrame().GetInterconnectPatchEditor());
    Rebuild();
    // Compares the patch the editor works on with the document's last one, so the editor must
    // really have been loaded and not just shown.
    EXPECT_EQ(EditorFrame().GetInterconnectPatchEditor().GetPatch().get(),
              system->m_InterconnectPatches.GetItem(lastPatch));

    // I/O settings the document adds are selected the same way.
    Choose(SI::SI_IOSettings, 12);
    const auto back = system->AddNewIOSettingsBack(77);
    // AddNewIOSettingsBack returns the new setting's name, and the list is able to select it at
    // once, without a rebuild first.
    List().SelectItem(back);
    EXPECT_EQ(List().GetSelectedRow(), 1);
    EXPECT_EQ(EditorFrame().GetTitle(), back.toUpperCase());
    List().SelectItem("no such setting");
    // A name that is not found clears the selection instead of leaving the old row, which also
    // closes the frame.
    EXPECT_EQ(List().GetSelectedRow(), -1);
    EXPECT_FALSE(EditorFrame().isVisible());
}

//==============================================================================
TEST_F(PanelListTest, RebuildsKeepRefreshOrEmptyTheFrame)
{
    auto system = MakeDocument(false, false, true, { SystemFile::UseMorvekConnect });
    // The connect option brings the first patch, so with these two there are three and "Connect
    // Patch 2" is at index 1.
    system->AddNewInterconnectPatch(1);
    system->AddNewInterconnectPatch(2);
    ShowEntry(system, 14);
    List().SelectItem("Connect Patch 2");
    auto& patchEditor = EditorFrame().GetInterconnectPatchEditor();
    ASSERT_EQ(patchEditor.GetPatch().get(), system->m_InterconnectPatches.GetItem(1));

    // Held elsewhere: the editor stays but cannot be edited.
    system->m_ControlledElsewhere = true;
    Rebuild();
    EXPECT_TRUE(patchEditor.isVisible());
    // The content inside the editor is disabled rather than the patch being dropped, so it can
    // still be read while another place has control.
    EXPECT_FALSE(patchEditor.GetContent().isEnabled());
    system->m_ControlledElsewhere = false;
    Rebuild();
    EXPECT_TRUE(patchEditor.GetContent().isEnabled());
    // Neither rebuild may move the selection, since the rows themselves did not change.
    EXPECT_EQ(List().GetSelectedRow(), 1);

    // Deleted elsewhere: the frame empties at the next rebuild while the row stays selected.
    ASSERT_EQ(system->m_InterconnectPatches.GetCount(), 3);
    // Index 1 is the patch in the frame. After this the third patch moves up to index 1, so the
    // kept row 1 now stands for another item, which the frame does not take over by itself.
    system->DeleteDataListItem(system->m_InterconnectPatches.GetItem(1), true);
    Rebuild();
    EXPECT_EQ(patchEditor.GetPatch(), nullptr);
    EXPECT_EQ(EditorFrame().GetCurrentEditor(), nullptr);
    EXPECT_EQ(List().GetSelectedRow(), 1);

    // A row beyond the rows is limited to the last one, whose item the frame then shows.
    system->DeleteDataListItem(system->m_InterconnectPatches.GetItem(1), true);
    // One patch is left, so row 1 no longer exists and the selection is limited to row 0. This is
    // a change of row, which is why the frame loads an item again.
    Rebuild();
    EXPECT_EQ(List().GetSelectedRow(), 0);
    EXPECT_EQ(patchEditor.GetPatch().get(), system->m_InterconnectPatches.GetItem(0));

    // Another document: the item at the kept row is loaded.
    auto other = MakeDocument(false, false, true, { SystemFile::UseMorvekConnect });
    other->AddNewInterconnectPatch(2);
    // Only the document is exchanged and the entry stays at 14. Row 0 exists in both documents, so
    // the frame has to notice by the item, not by the row, that its patch belongs to the old one.
    m_Page->SetSystemFile(other);
    Rebuild();
    EXPECT_EQ(List().GetSelectedRow(), 0);
    EXPECT_EQ(patchEditor.GetPatch().get(), other->m_InterconnectPatches.GetItem(0));
    EXPECT_TRUE(EditorFrame().isVisible());
}

/** The page with a connect patch open and a role list with its frame, as the test lays them out
    (screenshots/tool/roleio-list-*.png). */
TEST_F(PanelListTest, Pictures)
{
    auto system = MakeDocument(true, false, true, { SystemFile::UseMorvekConnect, SystemFile::UseWirelessApp });
    system->m_SystemName = "Show";
    // The partylines give the patch and role editors names to show in the pictures.
    for (int i = 0; i < 3; ++i)
        system->m_Partylines.Add(new KPartyline(system.get(), "PL" + juce::String(i + 1)));
    // Together with the role the document starts with this makes five, so the indexes 2 and 3 used
    // below exist.
    for (int i = 0; i < 4; ++i)
        system->AddNewRole(77);
    // A name with a bar, so the picture shows how a row and the frame's title treat it.
    system->GetRoleList(77)->GetItem(2)->SetInternalName(system.get(), "Front|Desk");
    system->GetRoleList(77)->GetItem(3)->m_KeySets[0]->GetKey(0)->m_QuietMode = true;
    system->AddNewInterconnectPatch(1);
    system->AddNewInterconnectPatch(2);

    const std::pair<int, const char*> shots[] = { { 3, "roleio-list-roles.png" }, { 14, "roleio-list-patch.png" } };
    for (const auto& [entry, file] : shots)
    {
        Show(system);
        if (entry == 14)
            Choose(SI::SI_InterconnectPatches, entry);
        else
            Choose(SI::SI_Roles, entry);
        // The selection opens the frame; row 1 then gets the mouse, so its buttons are in the
        // picture too. Both documents' lists need at least two rows for that.
        List().SelectItem(entry == 14 ? "Connect Patch" : "Front|Desk");
        MoveMouseOver(*Row(1));
        // Lays the page out once more before the snapshot, so the bounds fit the selection just
        // made.
        m_Page->resized();
        const auto image = m_Page->createComponentSnapshot(m_Page->getLocalBounds());
        const auto out = testsupport::ScreenshotFolder("tool").getChildFile(file);
        // Removed first, because the stream would otherwise write after the end of an older
        // picture.
        out.deleteFile();
        juce::FileOutputStream stream(out);
        EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(image, stream));
    }
}
} // namespace
