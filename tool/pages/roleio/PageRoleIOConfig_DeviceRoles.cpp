/*
 * Shows the number of roles per device kind, adds new roles and hides the kinds that the document
 * does not use. Each item takes its kind and icons from a table by entry value, refreshes its
 * count on a document update and uses the same kind when its plus button adds a role. The selector
 * re-evaluates its items when the working mode changes.
 */
#include "tool/pages/roleio/PageRoleIOConfig_DeviceRoles.h"

#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/MessageBaseClass.h"
#include "tool/pages/roleio/PageRoleIOConfig.h"

namespace
{
struct RoleEntry
{
    int deviceKind;
    int imageId;
    int selectedImageId;
};

// Indexed by the entry value minus 1.
constexpr RoleEntry kRoleEntries[] = {
    { DeviceType_Beltpack, 12290, 12291 },
    { DeviceType_Wallmount, 12309, 12310 },
    { DeviceType_SpeakerStation, 12293, 12294 },
    { DeviceType_KWLAN, 12306, 12307 },
};
} // namespace

PageRoleIOConfig_DeviceRoleItem::PageRoleIOConfig_DeviceRoleItem(int entry) : SectionSelector_Item(HelpId, entry)
{
    SetupPlusButton(0, this);
    SetupCount();
    // Entry 3 gives index 2, the speaker station. Values outside the table are clamped, so 0 gives
    // the first row and 9 the last.
    const int index = juce::jlimit(0, (int) std::size(kRoleEntries) - 1, entry - 1);
    m_DeviceKind = kRoleEntries[index].deviceKind;
    SetupIcon(kRoleEntries[index].imageId, kRoleEntries[index].selectedImageId);
    setWantsKeyboardFocus(true);
}

PageRoleIOConfig_DeviceRoleItem::~PageRoleIOConfig_DeviceRoleItem() = default;

void PageRoleIOConfig_DeviceRoleItem::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    if (m_SystemFile == nullptr)
        return;
    const auto* roles = m_SystemFile->GetRoleList(m_DeviceKind);
    if (auto* count = GetCount())
    {
        // A kind without a role list shows 0. The text is set before the arrangement is rebuilt
        // from it.
        count->text = juce::String(roles != nullptr ? roles->GetCount() : 0);
        count->_SetArrangement(count->getWidth());
        count->repaint();
    }
}

void PageRoleIOConfig_DeviceRoleItem::buttonClicked(KButtonBase*)
{
    if (m_SystemFile == nullptr)
        return;
    // The document may tell the page about the new role synchronously: keep what we need.
    SystemFile::Ptr system = m_SystemFile;
    // The local reference keeps the document alive during this call even if an update replaces
    // m_SystemFile meanwhile. The returned name then selects the new role, provided the item sits
    // inside the page.
    const juce::String name = system->AddNewRole(m_DeviceKind);
    if (auto* page = findParentComponentOfClass<PageRoleIOConfig>())
        page->GetPanelList().SelectItem(name);
}

//==============================================================================
PageRoleIOConfig_DeviceRoles::PageRoleIOConfig_DeviceRoles(SectionSelector::Listener* listener)
    : SectionSelector(listener), MessageHandler({ MainMenuMessage_WorkingModeChanged::TypeId })
{
}

PageRoleIOConfig_DeviceRoles::~PageRoleIOConfig_DeviceRoles() = default;

void PageRoleIOConfig_DeviceRoles::OnMessage(MessageBaseClass* message)
{
    if (message != nullptr && message->GetTypeId() == MainMenuMessage_WorkingModeChanged::TypeId)
        UpdateVisibility();
}

bool PageRoleIOConfig_DeviceRoles::_DetermineItemVisibility(SectionSelector_Item* item)
{
    return GetSystemFile() != nullptr && PageRoleIOConfig_IsDeviceKindUsed(*GetSystemFile(), item->GetDeviceKind());
}
