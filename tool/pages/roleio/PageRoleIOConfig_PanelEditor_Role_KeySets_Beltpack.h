#pragma once

#include "tool/pages/roleio/DeviceBeltpack.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role_KeySets_TwoKey.h"

/** The KEY SETS page of a beltpack role. Message thread. */
class PageRoleIOConfig_PanelEditor_Role_KeySets_Beltpack : public PageRoleIOConfig_PanelEditor_Role_KeySets_TwoKey
{
public:
    PageRoleIOConfig_PanelEditor_Role_KeySets_Beltpack();

    DeviceBeltpack& GetPicture() noexcept { return static_cast<DeviceBeltpack&>(GetTwoKeyPicture()); }

    static constexpr int PictureHeight = 210;
};
