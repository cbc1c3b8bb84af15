#include "tool/pages/roleio/PageRoleIOConfig_PanelList.h"

#include "tool/pages/roleio/DeviceConfigPageEntries.h"

namespace
{
enum EntryKind
{
    Roles,
    FrontSettings,
    BackSettings,
    Patches
};

struct ListEntry
{
    int entry;
    const char* title;
    EntryKind kind;
    int deviceKind;
};

constexpr ListEntry kListEntries[] = {
    { DCPE_BeltpackRoles, "BELTPACK ROLES", Roles, DeviceType_Beltpack },
    { DCPE_WallmountRoles, "DESKTOP / WALLMOUNT ROLES", Roles, DeviceType_Wallmount },
    { DCPE_SpeakerStationRoles, "SPEAKERSTATION ROLES", Roles, DeviceType_SpeakerStation },
    { DCPE_WirelessRoles, "WIRELESS ROLES", Roles, DeviceType_KWLAN },
    { DCPE_BeltpackIOSettings, "BELTPACK I/O SETTINGS", FrontSettings, DeviceType_Beltpack },
    { DCPE_WallmountFrontIOSettings, "DESKTOP / WALLMOUNT FRONT I/O SETTINGS", FrontSettings, DeviceType_Wallmount },
    { DCPE_SpeakerStationFrontIOSettings, "SPEAKERSTATION FRONT I/O SETTINGS", FrontSettings,
      DeviceType_SpeakerStation },
    { DCPE_WirelessIOSettings, "WIRELESS I/O SETTINGS", FrontSettings, DeviceType_KWLAN },
    { DCPE_WallmountBackIOSettings, "DESKTOP / WALLMOUNT BACK I/O SETTINGS", BackSettings, DeviceType_Wallmount },
    { DCPE_SpeakerStationBackIOSettings, "SPEAKERSTATION BACK I/O SETTINGS", BackSettings, DeviceType_SpeakerStation },
    { DCPE_InterconnectPatches, "MORVEK CONNECT PATCH", Patches, 0 },
};

const char* const kHints[] = {
    "<h1 style='text-align:center;'>Please create <b>Role</b> in the Device Roles list</h1>",
    "<h1 style='text-align:center;'>Please create <b>Front I/O Setting</b> in the I/O Setting list</h1>",
    "<h1 style='text-align:center;'>Please create <b>Back I/O Setting</b> in the I/O Setting list</h1>",
    "<h1 style='text-align:center;'>Please create <b>Morvek Connect Patch</b> in the Morvek Connect Patch list</h1>",
};
const char* const kSelectionHint =
    "<h1 style='text-align:center;'>Please select entry from the <b>Device Roles or Device I/O Settings list</b></h1>";
constexpr const char* kPageTitleSuffix = " - ROLE & I/O SETTINGS";

const ListEntry* FindEntry(int entry)
{
    for (const auto& e : kListEntries)
        if (e.entry == entry)
            return &e;
    return nullptr;
}

template <class List>
void AddAll(juce::Array<KDataListBaseItem*>& items, const List* list)
{
    if (list != nullptr)
        for (auto* item : *list)
            items.add(item);
}
} // namespace

const char* const PageRoleIOConfig_PanelList::SelectDevicesHint =
    "<h1 style='text-align:center;'>Please select a device from the <b>SELECT DEVICES</b> page</h1>";

PageRoleIOConfig_PanelList::PageRoleIOConfig_PanelList() : Widget(juce::String(), 0)
{
    addAndMakeVisible(m_Hint);
    addChildComponent(m_List);
    addAndMakeVisible(m_EditorFrame);
}

PageRoleIOConfig_PanelList::~PageRoleIOConfig_PanelList() = default;

bool PageRoleIOConfig_PanelList::SetSystemFile(SystemFile::Ptr system)
{
    const bool same = system == m_SystemFile;
    m_SystemFile = std::move(system);
    return same;
}

void PageRoleIOConfig_PanelList::SetTitle(const juce::String& title)
{
    GetTitleBar().m_Title = title;
    GetTitleBar().repaint();
}

juce::Array<KDataListBaseItem*> PageRoleIOConfig_PanelList::GetEntryItems() const
{
    juce::Array<KDataListBaseItem*> items;
    const auto* entry = FindEntry(m_CurrentEntry);
    if (entry == nullptr || m_SystemFile == nullptr)
        return items;
    switch (entry->kind)
    {
        case Roles: AddAll(items, m_SystemFile->GetRoleList(entry->deviceKind)); break;
        case FrontSettings: AddAll(items, m_SystemFile->GetIOSettingsFrontList(entry->deviceKind)); break;
        case BackSettings: AddAll(items, m_SystemFile->GetIOSettingsBackList(entry->deviceKind)); break;
        case Patches: AddAll(items, &m_SystemFile->m_InterconnectPatches); break;
    }
    return items;
}

void PageRoleIOConfig_PanelList::SetRoleIOEntry(int entry)
{
    m_CurrentEntry = entry;
    const auto* listEntry = FindEntry(entry);

    if (listEntry != nullptr)
        SetTitle(juce::translate(listEntry->title));
    else if (entry == DCPE_None && m_SystemFile != nullptr)
        SetTitle(m_SystemFile->m_SystemName + juce::translate(kPageTitleSuffix));

    const int rowCount = GetEntryItems().size();
    if (m_SelectedRow >= rowCount)
        m_SelectedRow = rowCount - 1;

    m_Hint.SetDocument(juce::translate(listEntry != nullptr ? kHints[listEntry->kind] : kSelectionHint));
    m_Hint.setVisible(rowCount == 0);
    m_List.setVisible(rowCount > 0);
    resized();
}

void PageRoleIOConfig_PanelList::SelectItem(const juce::String& internalName)
{
    m_SelectedName = internalName;
    m_SelectedRow = -1;
    const auto items = GetEntryItems();
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->GetInternalName() == internalName)
            m_SelectedRow = i;
    SetRoleIOEntry(m_CurrentEntry);
}

void PageRoleIOConfig_PanelList::OnResized(juce::Rectangle<int> contentArea)
{
    m_Hint.setBounds(contentArea);
    m_List.setBounds(contentArea);
    m_EditorFrame.setBounds(contentArea.withTop(contentArea.getBottom()));
}
