#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to go back to the built-in help; no payload, so at most one is pending. */
class MainMenuMessage_ResetToDefaultHelpFile : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1016;

    // The trailing blank is part of the name this message has always carried.
    MainMenuMessage_ResetToDefaultHelpFile() : MessageBaseClass(0, TypeId, "MainMenuMessage_ResetToDefaultHelpFile ") {}
};
