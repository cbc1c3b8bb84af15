/*
 * Stacks the selectors in a scrolled column and lets at most one entry be chosen across them; that
 * entry decides whether the item list or the defaults editor fills the space beside it. A choice
 * arrives in OnSectionSelectorChange, which clears the other selectors and swaps the panels. A
 * document change is handed to selectors, list and editor first, and then _UpdateVisibility
 * settles which selectors show and lays the page out again. Leaving the page asks the base class
 * and then, if content is to be checked, looks for unassigned wireless users.
 */
#include "tool/pages/roleio/PageRoleIOConfig.h"

#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/MessageBaseClass.h"
#include "foundation/QuestionAsker.h"
#include "tool/pages/PageIDs.h"
#include "tool/pages/WorkingModeNow.h"
#include "tool/pages/look/MyLayoutManager.h"
#include "tool/pages/roleio/PageRoleIOConfig_DeviceDefaults.h"
#include "tool/pages/roleio/PageRoleIOConfig_DeviceIOSettings.h"
#include "tool/pages/roleio/PageRoleIOConfig_DeviceRoles.h"
#include "tool/pages/roleio/PageRoleIOConfig_InterconnectPatches.h"
#include "widgets/popups/PopupInfo.h"

namespace
{
// Kept free between the viewport and the page start: a page start of 250 leaves the viewport 240
// wide.
constexpr int kColumnMargin = 10;
// Before the first layout of the main window the layout manager has no page start yet.
constexpr int kFallbackColumnWidth = 300;

// Decides between the item list and the hint to select devices; the wireless kind does not count
// here.
bool UsesAnyDeviceFamily(const SystemFile& system)
{
    return system.IsUsingDevice(DeviceType_Beltpack) || system.IsUsingDevice(DeviceType_Wallmount)
           || system.IsUsingDevice(DeviceType_SpeakerStation);
}

struct DefaultsEntry
{
    int entry;
    int deviceKind;
    int imageId;
    int selectedImageId;
};

// The items are added in table order, the same family order as in kRoleListEntries.
constexpr DefaultsEntry kDefaultsEntries[] = {
    { DCPE_SpeakerStationDefaults, DeviceType_SpeakerStation, 12293, 12294 },
    { DCPE_WallmountDefaults, DeviceType_Wallmount, 12309, 12310 },
    { DCPE_BeltpackDefaults, DeviceType_Beltpack, 12290, 12291 },
    { DCPE_WirelessDefaults, DeviceType_KWLAN, 12306, 12307 },
};

// The order matters beyond display: the first visible entry is the one _SelectFirstRolesEntry
// opens.
constexpr int kRoleListEntries[] = { DCPE_SpeakerStationRoles, DCPE_WallmountRoles, DCPE_BeltpackRoles,
                                     DCPE_WirelessRoles };
constexpr int kInterconnectType = 1;
} // namespace

const char* const PageRoleIOConfig::MissingUserText = "- Wireless User";
const char* const PageRoleIOConfig::MissingUsersText = "- Wireless Users";
const char* const PageRoleIOConfig::MustBeAssignedText = " must be assigned to at least one Role and I/O Settings";

PageRoleIOConfig::PageRoleIOConfig(SelectorFactory ioSettingsSelector)
    : PageBase(PageID_RoleAndIOConfiguration), MessageHandler({ MainMenuMessage_WorkingModeChanged::TypeId })
{
    addAndMakeVisible(m_PanelList);
    addChildComponent(m_DefaultEditor);

    auto roles = std::make_unique<PageRoleIOConfig_DeviceRoles>(this);
    roles->SetTitle(juce::translate("DEVICE ROLES"));
    for (int entry : kRoleListEntries)
        roles->AddItem(new PageRoleIOConfig_DeviceRoleItem(entry));

    std::unique_ptr<SectionSelector> ioSettings =
        ioSettingsSelector ? ioSettingsSelector(this) : std::make_unique<PageRoleIOConfig_DeviceIOSettings>(this);

    auto patches = std::make_unique<PageRoleIOConfig_InterconnectPatches>(this);
    patches->SetTitle(juce::translate("MORVEK CONNECT PATCHES"));
    patches->AddItem(new PageRoleIOConfig_InterconnectPatchItem(PageRoleIOConfig_InterconnectPatchItem::HelpId,
                                                                DCPE_InterconnectPatches, DeviceType_SpeakerStation,
                                                                kInterconnectType));

    auto defaults = std::make_unique<PageRoleIOConfig_DeviceDefaults>(this);
    defaults->SetTitle(juce::translate("DEVICE DEFAULTS"));
    for (const auto& entry : kDefaultsEntries)
        defaults->AddItem(new PageRoleIOConfig_DeviceDefaultsItem(entry.entry, entry.deviceKind, entry.imageId,
                                                                  entry.selectedImageId));

    // The order of this list gives each selector its SelectorIndex slot, and release() hands
    // ownership to m_Selectors.
    for (auto* selector :
         { static_cast<SectionSelector*>(roles.release()), ioSettings.release(),
           static_cast<SectionSelector*>(patches.release()), static_cast<SectionSelector*>(defaults.release()) })
    {
        // A null selector is stored as well, to hold its slot. Skipping it would move the patches
        // from slot 2 to slot 1.
        m_Selectors.add(selector);
        if (selector == nullptr)
            continue;
        // The constructor of every selector already listens to the mouse of all its children, so a press on
        // an entry's plus button selects that entry too.
        selector->setVisible(true);
        m_SelectorColumn.addAndMakeVisible(selector);
    }

    // The column is a member, so the viewport must not delete it.
    m_Viewport.setViewedComponent(&m_SelectorColumn, false);
    m_Viewport.setScrollBarsShown(true, false);
    addAndMakeVisible(m_Viewport);
    // With the list visible, the _UpdateVisibility call below does not select a roles entry during
    // construction.
    m_PanelList.setVisible(true);
    _UpdateVisibility();
}

PageRoleIOConfig::~PageRoleIOConfig()
{
    // The selectors are deleted here while the column, viewport and panels still exist. Left to
    // member destruction they would go after all of those, since m_Selectors is declared first.
    m_Viewport.setViewedComponent(nullptr, false);
    m_Selectors.clear(true); // last to first
}

//==============================================================================
void PageRoleIOConfig::_UpdateVisibility()
{
    const auto& system = GetSystemFile();

    // Without a document the patches are shown; with one they need speaker stations in use and at
    // least one of the two connect options.
    if (auto* patches = m_Selectors[SI_InterconnectPatches])
        patches->setVisible(system == nullptr
                            || (system->IsUsingDevice(DeviceType_SpeakerStation)
                                && (system->GetSpeakerStationOption(SystemFile::UseMorvekConnect)
                                    || system->GetSpeakerStationOption(SystemFile::UseMorvekConnect2))));
    if (auto* defaults = m_Selectors[SI_DeviceDefaults])
        defaults->setVisible(WorkingModeNow() >= WM_Development);

    // Runs after the two visibility decisions above, because hidden selectors are passed over.
    for (auto* selector : m_Selectors)
        if (selector != nullptr && selector->isVisible())
            selector->UpdateVisibility();

    auto* defaults = m_Selectors[SI_DeviceDefaults];
    auto* roles = m_Selectors[SI_Roles];
    // Handles the defaults selector disappearing while its editor is open, for example when the
    // working mode falls below WM_Development: the list is hidden and no role is chosen, so the
    // selection moves to the roles. The visibility tests read each component's own flag and
    // therefore also work while the page is off screen.
    if ((defaults == nullptr || ! defaults->isVisible()) && ! m_PanelList.isVisible() && roles != nullptr
        && roles->m_SelectedIndex < 0)
        _SelectFirstRolesEntry();

    // Hidden selectors take no space, so the column has to be stacked again.
    resized();
}

void PageRoleIOConfig::_SelectFirstRolesEntry()
{
    auto* roles = m_Selectors[SI_Roles];
    if (roles == nullptr)
        return;

    // The first entry that is shown: a hidden entry (speaker stations not used) would open an unreachable list.
    int first = -1;
    for (int i = 0; i < roles->GetItems().size() && first < 0; ++i)
        if (roles->GetItems()[i]->isVisible())
            first = i;
    // With nothing to select, only a page that shows the defaults editor must go back to the list.
    if (first < 0 && m_PanelList.isVisible())
        return;
    roles->SelectIndex(first, true, true);
}

void PageRoleIOConfig::OnSectionSelectorChange(SectionSelector* selector)
{
    // Stays DCPE_None for a selector that is not in the array or has no selected item.
    int entry = DCPE_None;
    if (m_Selectors.contains(selector) && selector != nullptr)
        if (auto* item = selector->GetSelectedItem())
            entry = item->GetEntryID();

    // Choosing an I/O setting clears a chosen role, and so on; selectors without a selection are
    // left alone.
    for (auto* other : m_Selectors)
        if (other != nullptr && other != selector && other->m_SelectedIndex >= 0)
            other->SelectIndex(-1, false, false);

    // The panel is chosen by the entry's number, so list entries must stay below
    // DCPE_FirstDefaults and defaults entries at or above it.
    if (entry < DCPE_FirstDefaults)
    {
        m_PanelList.SetRoleIOEntry(entry);
        m_PanelList.setVisible(true);
        m_DefaultEditor.setVisible(false);
    }
    else
    {
        m_PanelList.setVisible(false);
        // The entry and title are set before the editor is shown, so it does not appear with the
        // previous title.
        m_DefaultEditor.m_SelectedEntry = entry;
        m_DefaultEditor._UpdateTitle();
        m_DefaultEditor.setVisible(true);
    }
}

bool PageRoleIOConfig::IsSectionChangeAllowed(SectionSelector*)
{
    // Changing the entry only checks the open editor, not the wireless users.
    return CanSwitchToAnotherContext(false);
}

//==============================================================================
void PageRoleIOConfig::OnSystemConfigDataChange()
{
    const auto system = GetSystemFile();
    const bool heldElsewhere = system != nullptr && system->m_ControlledElsewhere;
    // Without a document the selectors are disabled but the list is not; a document controlled
    // elsewhere disables both.
    const bool selectorsEnabled = system != nullptr && ! heldElsewhere;

    for (auto* selector : m_Selectors)
        if (selector != nullptr)
        {
            selector->OnSystemConfigDataChange(system);
            selector->setEnabled(selectorsEnabled);
        }

    const bool sameDocument = m_PanelList.SetSystemFile(system);
    if (system != nullptr)
    {
        m_PanelList.GetEditorFrame().OnSystemConfigDataChange(system.get());
        // Setting the entry it already has makes the list follow the new data without changing the
        // user's choice.
        if (UsesAnyDeviceFamily(*system))
            m_PanelList.SetRoleIOEntry(m_PanelList.GetRoleIOEntry());
        else
        {
            m_PanelList.GetHint().SetDocument(juce::translate(PageRoleIOConfig_PanelList::SelectDevicesHint));
            m_PanelList.GetHint().setVisible(true);
            m_PanelList.GetList().setVisible(false);
            m_PanelList.SetSelectedRow(-1);
        }
    }
    else
    {
        m_PanelList.GetEditorFrame().OnSystemConfigDataChange(nullptr);
        m_PanelList.SetTitle({});
        m_PanelList.GetHint().setVisible(false);
        m_PanelList.GetList().setVisible(false);
        m_PanelList.SetSelectedRow(-1);
    }
    m_PanelList.setEnabled(! heldElsewhere);
    // Keeps the selected row within the new list: row 5 of a list that now has 3 items becomes row
    // 2, and an empty list gives -1, no selection.
    m_PanelList.SetSelectedRow(juce::jmin(m_PanelList.GetSelectedRow(), m_PanelList.getListBoxItemCount() - 1));
    // Another document: the editor frame loads the item at the kept row.
    if (! sameDocument)
        m_PanelList.AnnounceSelection();

    m_DefaultEditor.OnSystemConfigDataChange(system.get());
    _UpdateVisibility();
}

void PageRoleIOConfig::OnPageActivated()
{
    _UpdateVisibility();
    // A selection made earlier is kept when the page opens again, but one in a hidden selector
    // does not count.
    for (auto* selector : m_Selectors)
        if (selector != nullptr && selector->isVisible() && selector->m_SelectedIndex >= 0)
            return;
    if (auto* roles = m_Selectors[SI_Roles]; roles != nullptr && roles->m_SelectedIndex < 0)
        _SelectFirstRolesEntry();
}

void PageRoleIOConfig::OnPageDeactivated() {}

bool PageRoleIOConfig::IsEditorPreventingContextSwitch(juce::String& reason)
{
    // Only an editor the user can see may object; while the defaults editor has replaced the list,
    // the list's editor is not asked.
    if (! m_PanelList.isVisible() || ! m_PanelList.GetEditorFrame().isVisible())
        return false;
    auto* editor = m_PanelList.GetEditorFrame().GetCurrentEditor();
    return editor != nullptr && ! editor->CanBeDeactivated(reason);
}

juce::StringArray PageRoleIOConfig::_FindUnassignedWirelessUsers() const
{
    juce::StringArray missing;
    const auto& system = GetSystemFile();
    // Assignment is demanded only under strict user management; in other modes nothing is
    // reported.
    if (system == nullptr || system->m_KWLANConfig.m_UserManagementType != KKWLANConfig::UserManagementStrict)
        return missing;
    // Only while the wireless entries can be reached: otherwise the user could neither fix it nor leave.
    if (! PageRoleIOConfig_IsDeviceKindUsed(*system, DeviceType_KWLAN))
        return missing;

    const auto* roles = system->GetRoleList(DeviceType_KWLAN);
    const auto* settings = system->GetIOSettingsFrontList(DeviceType_KWLAN);
    for (const auto* user : system->m_KWLANConfig.m_Users)
    {
        const auto& name = user->GetInternalName();
        // A user needs both: one listed in a role but in no front I/O setting is still reported. A
        // null list counts as holding nobody, so every user is then missing.
        bool inRole = false, inSetting = false;
        if (roles != nullptr)
            for (const auto* role : *roles)
                inRole = inRole || role->m_KWLANUsers.contains(name, false);
        if (settings != nullptr)
            for (const auto* setting : *settings)
                inSetting = inSetting || setting->m_KWLANUsers.contains(name, false);
        if (! inRole || ! inSetting)
            missing.add(name);
    }
    return missing;
}

bool PageRoleIOConfig::CanSwitchToAnotherContext(bool checkContent)
{
    // A refusal by the base class stands and ends the check. IsSectionChangeAllowed passes false
    // for checkContent and so gets the base result alone.
    const bool allowed = PageBase::CanSwitchToAnotherContext(checkContent);
    if (! allowed || ! checkContent)
        return allowed;

    const auto missing = _FindUnassignedWirelessUsers();
    if (missing.isEmpty())
        return true;

    juce::StringArray quoted;
    for (const auto& name : missing)
        quoted.add("'" + PopupInfo::EscapeText(name) + "'");
    // One missing user U1 gives "- Wireless User 'U1' must be assigned ...", two give "- Wireless
    // Users 'U1', 'U2' must be assigned ...", before translation.
    const juce::String text = juce::translate(missing.size() > 1 ? MissingUsersText : MissingUserText) + " "
                              + quoted.joinIntoString(", ") + juce::translate(MustBeAssignedText);
    QuestionAsker::Message(QuestionAsker::IconWarning, juce::translate(InvalidActionTitle),
                           juce::translate(InvalidActionText) + text, "OK");
    return false;
}

void PageRoleIOConfig::OnMessage(MessageBaseClass* message)
{
    if (message != nullptr && message->GetTypeId() == MainMenuMessage_WorkingModeChanged::TypeId)
        _UpdateVisibility();
}

//==============================================================================
int PageRoleIOConfig::_GetSelectorColumnWidth() const
{
    // A default manager of another type, or none, fails the cast and leads to the fallback width,
    // as does a page start of 10 or less.
    if (auto* layout = dynamic_cast<MyLayoutManager*>(KLayoutManager::GetDefault()))
        if (layout->m_PageStart > kColumnMargin)
            return layout->m_PageStart;
    return kFallbackColumnWidth;
}

void PageRoleIOConfig::OnResized(juce::Rectangle<int> area)
{
    // The total height is needed before any width is set, because it tells whether the scroll bar
    // will take part of the column. Each visible selector adds its gap, the last one too: two of
    // height 100 make 214.
    int columnHeight = 0;
    for (auto* selector : m_Selectors)
        if (selector != nullptr && selector->isVisible())
            columnHeight += selector->GetExpectedHeight() + SelectorGap;

    const int viewportWidth = juce::jmax(0, _GetSelectorColumnWidth() - kColumnMargin);
    int columnWidth = viewportWidth;
    // At equal height the bar's width is already reserved, so the selectors do not reach under it.
    if (columnHeight >= area.getHeight())
        columnWidth -= m_Viewport.getScrollBarThickness();
    columnWidth = juce::jmax(0, columnWidth);

    int y = area.getY();
    for (auto* selector : m_Selectors)
        if (selector != nullptr && selector->isVisible())
        {
            const int height = selector->GetExpectedHeight();
            selector->setBounds(0, y, columnWidth, height);
            y += height + SelectorGap;
        }
    m_SelectorColumn.setSize(columnWidth, columnHeight);

    m_Viewport.setBounds(area.getX(), 0, viewportWidth, area.getHeight());

    // With the fallback width and an area starting at x = 0, the viewport is 290 wide and the
    // panels begin at 297. Both panels get the same bounds since they replace each other, and a
    // narrow window gives them width 0, not a negative one.
    const int listX = m_Viewport.getRight() + SelectorGap;
    const juce::Rectangle<int> listArea(listX, area.getY(), juce::jmax(0, area.getRight() - listX), area.getHeight());
    m_PanelList.setBounds(listArea);
    m_DefaultEditor.setBounds(listArea);
}
