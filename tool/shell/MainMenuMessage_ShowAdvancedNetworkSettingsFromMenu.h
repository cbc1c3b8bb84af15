#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to show the advanced network settings, as the main menu does; no payload, so at most one is pending. */
class MainMenuMessage_ShowAdvancedNetworkSettingsFromMenu : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1006;

    MainMenuMessage_ShowAdvancedNetworkSettingsFromMenu()
        : MessageBaseClass(0, TypeId, "MainMenuMessage_ShowAdvancedNetworkSettingsFromMenu")
    {
    }
};
