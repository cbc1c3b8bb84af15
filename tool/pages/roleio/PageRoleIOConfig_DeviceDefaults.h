#pragma once

#include "tool/pages/SectionSelector.h"
#include "tool/pages/roleio/DeviceConfigPageEntries.h"

/** A device-defaults entry: the device kind's icon, without plus button or count. Message thread. */
class PageRoleIOConfig_DeviceDefaultsItem : public SectionSelector_Item
{
public:
    PageRoleIOConfig_DeviceDefaultsItem(int entry, int deviceKind, int imageId, int selectedImageId);
    ~PageRoleIOConfig_DeviceDefaultsItem() override;

    void OnSystemConfigDataChange(SystemFile::Ptr system) override;

    static constexpr int HelpId = 5300;

private:
    SystemFile::Ptr m_SystemFile;

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_DeviceDefaultsItem)
};

/** The "DEVICE DEFAULTS" selector (shown by the page in the developer working modes only); its entries are
    shown by device kind. Message thread. */
class PageRoleIOConfig_DeviceDefaults : public SectionSelector
{
public:
    explicit PageRoleIOConfig_DeviceDefaults(SectionSelector::Listener* listener);
    ~PageRoleIOConfig_DeviceDefaults() override;

protected:
    bool _DetermineItemVisibility(SectionSelector_Item* item) override;

private:
    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_DeviceDefaults)
};
