#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to let the user choose a help file; no payload, so at most one is pending. */
class MainMenuMessage_SelectCustomHelpFile : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1015;

    MainMenuMessage_SelectCustomHelpFile() : MessageBaseClass(0, TypeId, "MainMenuMessage_SelectCustomHelpFile") {}
};
