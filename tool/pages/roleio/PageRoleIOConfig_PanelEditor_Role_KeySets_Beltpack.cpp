/*
 * Sets up the shared two-key page for a beltpack by passing it a picture factory, the beltpack
 * flag and the picture height.
 */
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Role_KeySets_Beltpack.h"

PageRoleIOConfig_PanelEditor_Role_KeySets_Beltpack::PageRoleIOConfig_PanelEditor_Role_KeySets_Beltpack()
    : PageRoleIOConfig_PanelEditor_Role_KeySets_TwoKey(
        [](DeviceTwoKeyPicture::Listener& listener) -> std::unique_ptr<DeviceTwoKeyPicture> {
            // GetPicture casts the base's picture to DeviceBeltpack without a check, so the
            // factory has to create that type.
            return std::make_unique<DeviceBeltpack>(listener);
        },
        true, PictureHeight)
{
}
