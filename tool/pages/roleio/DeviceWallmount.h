#pragma once

#include "tool/pages/roleio/DeviceTwoKeyPicture.h"

/** The front panel of the desktop/wallmount station on the KEY SETS page: keys 0 and 1 in the main view, 0 to 3 (talk
    keys, then call buttons) in the alternate view. Message thread. */
class DeviceWallmount : public DeviceTwoKeyPicture
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user selected a key or switched the view; the picture's state is already updated. */
        virtual void OnDeviceButton() = 0;
    };

    explicit DeviceWallmount(Listener& listener);

private:
    Listener& m_Listener;

    JUCE_DECLARE_NON_COPYABLE(DeviceWallmount)
};
