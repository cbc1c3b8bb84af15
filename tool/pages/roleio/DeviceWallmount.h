#pragma once

#include "tool/pages/roleio/DeviceTwoKeyPicture.h"

/** The front panel of the desktop/wallmount station on the KEY SETS page: keys 0 and 1 in the main view, 0 to 3 (talk
    keys, then call buttons) in the alternate view. Message thread. */
class DeviceWallmount : public DeviceTwoKeyPicture
{
public:
    using Listener = DeviceTwoKeyPicture::Listener;

    explicit DeviceWallmount(Listener& listener);

private:
    Listener& m_Listener;

    JUCE_DECLARE_NON_COPYABLE(DeviceWallmount)
};
