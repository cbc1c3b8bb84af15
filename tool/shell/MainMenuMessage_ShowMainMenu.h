#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to show the main menu; no payload, so at most one is pending. */
class MainMenuMessage_ShowMainMenu : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1000;

    MainMenuMessage_ShowMainMenu() : MessageBaseClass(0, TypeId, "MainMenuMessage_ShowMainMenu") {}
};
