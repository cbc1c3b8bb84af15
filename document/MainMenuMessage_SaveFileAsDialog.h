#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to show the save-as popup for the current document; no payload. */
class MainMenuMessage_SaveFileAsDialog : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x100E;

    MainMenuMessage_SaveFileAsDialog() : MessageBaseClass(0, TypeId, "MainMenuMessage_SaveFileAsDialog") {}
};
