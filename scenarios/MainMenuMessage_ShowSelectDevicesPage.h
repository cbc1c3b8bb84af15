#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to select the device-selection page; no payload. */
class MainMenuMessage_ShowSelectDevicesPage : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1005;

    MainMenuMessage_ShowSelectDevicesPage() : MessageBaseClass(0, TypeId, "MainMenuMessage_ShowSelectDevicesPage") {}
};
