/*
 * Offers one icon entry per set of device defaults and decides which entries are visible. The
 * selector shows an entry only while a document is present and uses the entry's device kind.
 */
#include "tool/pages/roleio/PageRoleIOConfig_DeviceDefaults.h"

PageRoleIOConfig_DeviceDefaultsItem::PageRoleIOConfig_DeviceDefaultsItem(int entry, int deviceKind, int imageId,
                                                                         int selectedImageId)
    : SectionSelector_Item(HelpId, entry)
{
    m_DeviceKind = deviceKind;
    SetupIcon(imageId, selectedImageId);
    setWantsKeyboardFocus(true);
}

PageRoleIOConfig_DeviceDefaultsItem::~PageRoleIOConfig_DeviceDefaultsItem() = default;

void PageRoleIOConfig_DeviceDefaultsItem::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
}

//==============================================================================
PageRoleIOConfig_DeviceDefaults::PageRoleIOConfig_DeviceDefaults(SectionSelector::Listener* listener)
    : SectionSelector(listener)
{
}

PageRoleIOConfig_DeviceDefaults::~PageRoleIOConfig_DeviceDefaults() = default;

// The null check must come first, since the document is dereferenced for the second test; without
// a document no entry is shown.
bool PageRoleIOConfig_DeviceDefaults::_DetermineItemVisibility(SectionSelector_Item* item)
{
    return GetSystemFile() != nullptr && PageRoleIOConfig_IsDeviceKindUsed(*GetSystemFile(), item->GetDeviceKind());
}
