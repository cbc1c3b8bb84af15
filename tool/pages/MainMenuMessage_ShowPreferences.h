#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to show the preferences; no payload, so at most one is pending. */
class MainMenuMessage_ShowPreferences : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1008;

    MainMenuMessage_ShowPreferences() : MessageBaseClass(0, TypeId, "MainMenuMessage_ShowPreferences") {}
};
