/*
 * Supplies the wallmount station's grid positions and pictures to the shared two-key panel, and
 * forwards its presses.
 */
#include "tool/pages/roleio/DeviceWallmount.h"

#include "tool/pages/roleio/DevicePictureImages.h"

namespace
{
// Fractions of the drawn picture on a 391 x 192 grid.
const DeviceTwoKeyPicture::Geometry kWallmountGeometry {
    391.0f,
    192.0f,
    DevicePictureImages::WallmountMain,
    DevicePictureImages::WallmountAlternate,
    75.0f,
    263.0f,
    32.0f,
    44.0f,
    51.0f,
    303.0f,
    88.0f,
    28.0f,
    264.0f,
    136.0f,
    44.0f,
    24.0f,
    true,
    144.0f,
    193.0f,
    42.0f,
    46.0f,
    70.0f,
    34.0f,
    77.0f,
};
} // namespace

// The callback reads m_Listener only when a press runs it; the member is bound after the base
// constructor returns.
DeviceWallmount::DeviceWallmount(Listener& listener)
    : DeviceTwoKeyPicture("DeviceWallmount", kWallmountGeometry, [this] { m_Listener.OnDeviceButton(); }),
      m_Listener(listener)
{
}
