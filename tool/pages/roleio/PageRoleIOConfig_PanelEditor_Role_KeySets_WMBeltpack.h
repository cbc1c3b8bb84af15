#pragma once

#include "tool/pages/roleio/DeviceWallmount.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role_KeySets_TwoKey.h"

/** The KEY SETS page of a desktop/wallmount role. Message thread. */
class PageRoleIOConfig_PanelEditor_Role_KeySets_WMBeltpack : public PageRoleIOConfig_PanelEditor_Role_KeySets_TwoKey
{
public:
    PageRoleIOConfig_PanelEditor_Role_KeySets_WMBeltpack();

    DeviceWallmount& GetPicture() noexcept { return static_cast<DeviceWallmount&>(GetTwoKeyPicture()); }

    static constexpr int PictureHeight = 280;
};
