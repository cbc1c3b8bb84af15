/*
 * Shows how many connect patches the open document holds and lets the user add one from the
 * selector. A rebuild delivers the document to OnSystemConfigDataChange, which keeps it for later
 * clicks and refreshes the count; a click then adds a patch and hands its name to the page's item
 * list. Whether the entry shows depends on the document using its device kind.
 */
#include "tool/pages/roleio/PageRoleIOConfig_InterconnectPatches.h"

#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/MessageBaseClass.h"
#include "tool/pages/roleio/PageRoleIOConfig.h"

PageRoleIOConfig_InterconnectPatchItem::PageRoleIOConfig_InterconnectPatchItem(int helpId, int entry, int deviceKind,
                                                                               int interconnectType)
    : SectionSelector_Item(helpId, entry), m_InterconnectType(interconnectType)
{
    m_DeviceKind = deviceKind;
    SetupPlusButton(0, this);
    SetupCount();
    SetupIcon(12297, 12298);
    setWantsKeyboardFocus(true);
}

PageRoleIOConfig_InterconnectPatchItem::~PageRoleIOConfig_InterconnectPatchItem() = default;

void PageRoleIOConfig_InterconnectPatchItem::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    // Without a document the reference is cleared, so later clicks do nothing, while the count
    // keeps its last text.
    if (m_SystemFile == nullptr)
        return;
    if (auto* count = GetCount())
    {
        count->text = juce::String(m_SystemFile->m_InterconnectPatches.GetCount());
        count->_SetArrangement(count->getWidth());
        count->repaint();
    }
}

void PageRoleIOConfig_InterconnectPatchItem::buttonClicked(KButtonBase*)
{
    if (m_SystemFile == nullptr)
        return;
    // The local reference keeps the document alive during the add, even if a rebuild replaces
    // m_SystemFile meanwhile.
    SystemFile::Ptr system = m_SystemFile;
    const juce::String name = system->AddNewInterconnectPatch(m_InterconnectType);
    // Without a page above this item the patch is still added, just not selected.
    if (auto* page = findParentComponentOfClass<PageRoleIOConfig>())
        page->GetPanelList().SelectItem(name);
}

//==============================================================================
PageRoleIOConfig_InterconnectPatches::PageRoleIOConfig_InterconnectPatches(SectionSelector::Listener* listener)
    : SectionSelector(listener), MessageHandler({ MainMenuMessage_WorkingModeChanged::TypeId })
{
}

PageRoleIOConfig_InterconnectPatches::~PageRoleIOConfig_InterconnectPatches() = default;

void PageRoleIOConfig_InterconnectPatches::OnMessage(MessageBaseClass* message)
{
    if (message != nullptr && message->GetTypeId() == MainMenuMessage_WorkingModeChanged::TypeId)
        UpdateVisibility();
}

bool PageRoleIOConfig_InterconnectPatches::_DetermineItemVisibility(SectionSelector_Item* item)
{
    return GetSystemFile() != nullptr && PageRoleIOConfig_IsDeviceKindUsed(*GetSystemFile(), item->GetDeviceKind());
}
