/*
 * Shows how many I/O settings a device kind has on one side, front or back, and adds a new one on
 * request. The constructor looks up kind, side and icons in a table by entry value; a document
 * update then refreshes the count, and the plus button adds a setting to the same list and selects
 * it on the page.
 */
#include "tool/pages/roleio/PageRoleIOConfig_DeviceIOSettingItem.h"

#include "tool/pages/roleio/DeviceConfigPageEntries.h"
#include "tool/pages/roleio/PageRoleIOConfig.h"

namespace
{
struct IOEntry
{
    int entry;
    int deviceKind;
    bool front;
    int imageId;
    int selectedImageId;
};

constexpr IOEntry kIOEntries[] = {
    { DCPE_SpeakerStationFrontIOSettings, DeviceType_SpeakerStation, true, 12293, 12294 },
    { DCPE_SpeakerStationBackIOSettings, DeviceType_SpeakerStation, false, 12295, 12296 },
    { DCPE_WallmountFrontIOSettings, DeviceType_Wallmount, true, 12309, 12310 },
    { DCPE_WallmountBackIOSettings, DeviceType_Wallmount, false, 12311, 12312 },
    { DCPE_BeltpackIOSettings, DeviceType_Beltpack, true, 12290, 12291 },
    { DCPE_WirelessIOSettings, DeviceType_KWLAN, true, 12306, 12307 },
};

// An entry missing from the table falls back to the first row, the speaker-station front, so the
// reference is always valid.
const IOEntry& FindIOEntry(int entry)
{
    for (const auto& candidate : kIOEntries)
        if (candidate.entry == entry)
            return candidate;
    return kIOEntries[0];
}

bool IsFrontEntry(int entry)
{
    return FindIOEntry(entry).front;
}

bool HasBackSettings(int deviceKind)
{
    return IsSpeakerStationDeviceType(deviceKind) || deviceKind == DeviceType_Wallmount;
}
} // namespace

// The help id is needed before m_Front is set, so the side is looked up once for the base class
// and again in the body.
PageRoleIOConfig_DeviceIOSettingItem::PageRoleIOConfig_DeviceIOSettingItem(int entry)
    : SectionSelector_Item(IsFrontEntry(entry) ? FrontHelpId : BackHelpId, entry)
{
    const auto& info = FindIOEntry(entry);
    m_DeviceKind = info.deviceKind;
    m_Front = info.front;
    SetupPlusButton(0, this);
    SetupCount();
    SetupIcon(info.imageId, info.selectedImageId);
    setWantsKeyboardFocus(true);
}

PageRoleIOConfig_DeviceIOSettingItem::~PageRoleIOConfig_DeviceIOSettingItem() = default;

void PageRoleIOConfig_DeviceIOSettingItem::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    if (m_SystemFile == nullptr)
        return;

    // A missing list counts as 0. The text stays empty only for a back entry whose kind has no
    // back settings.
    juce::String text;
    if (m_Front)
    {
        const auto* list = m_SystemFile->GetIOSettingsFrontList(m_DeviceKind);
        text = juce::String(list != nullptr ? list->GetCount() : 0);
    }
    else if (HasBackSettings(m_DeviceKind))
    {
        const auto* list = m_SystemFile->GetIOSettingsBackList(m_DeviceKind);
        text = juce::String(list != nullptr ? list->GetCount() : 0);
    }

    if (auto* count = GetCount())
    {
        count->text = text;
        count->_SetArrangement(count->getWidth());
        count->repaint();
    }
}

void PageRoleIOConfig_DeviceIOSettingItem::buttonClicked(KButtonBase*)
{
    if (m_SystemFile == nullptr)
        return;
    // The document may tell the page about the new setting synchronously: keep what we need.
    SystemFile::Ptr system = m_SystemFile;
    // The new setting's name is the key for selecting it. If the item is not inside the page, the
    // setting is still added but nothing is selected.
    const juce::String name =
        m_Front ? system->AddNewIOSettingsFront(m_DeviceKind) : system->AddNewIOSettingsBack(m_DeviceKind);
    if (auto* page = findParentComponentOfClass<PageRoleIOConfig>())
        page->GetPanelList().SelectItem(name);
}
