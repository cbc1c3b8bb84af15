/*
 * Builds the two-key KEY SETS page around a DeviceWallmount picture, which is what makes the
 * static cast in GetPicture valid.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role_KeySets_WMBeltpack.h"

PageRoleIOConfig_PanelEditor_Role_KeySets_WMBeltpack::PageRoleIOConfig_PanelEditor_Role_KeySets_WMBeltpack()
    : PageRoleIOConfig_PanelEditor_Role_KeySets_TwoKey(
        [](DeviceTwoKeyPicture::Listener& listener) -> std::unique_ptr<DeviceTwoKeyPicture> {
            return std::make_unique<DeviceWallmount>(listener);
        },
        false, PictureHeight)
{
}
