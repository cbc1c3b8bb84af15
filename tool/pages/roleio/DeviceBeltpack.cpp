/*
 * Supplies the beltpack's images and measures to the shared two-key picture and passes its button
 * callback on to the listener.
 */
#include "tool/pages/roleio/DeviceBeltpack.h"

#include "tool/pages/roleio/DevicePictureImages.h"

namespace
{
// Fractions of the drawn picture on a 253 x 127 grid.
const DeviceTwoKeyPicture::Geometry kGeometry {
    253.0f,
    127.0f,
    DevicePictureImages::BeltpackMain,
    DevicePictureImages::BeltpackAlternate,
    25.0f,
    198.0f,
    45.0f,
    35.0f,
    51.0f,
    180.0f,
    80.0f,
    27.0f,
    141.0f,
    4.0f,
    27.0f,
    16.0f,
    false,
    83.0f,
    128.0f,
    32.0f,
    43.0f,
    77.0f,
    37.0f,
    72.0f,
};
} // namespace

// The base is constructed before m_Listener is bound, so the callback must not run until
// construction is finished.
DeviceBeltpack::DeviceBeltpack(Listener& listener)
    : DeviceTwoKeyPicture("DeviceBeltpack", kGeometry, [this] { m_Listener.OnDeviceButton(); }), m_Listener(listener)
{
}
