#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks for the open document to be saved; no payload, so at most one is pending. */
class MainMenuMessage_SaveFile : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x100d;

    MainMenuMessage_SaveFile() : MessageBaseClass(0, TypeId, "MainMenuMessage_SaveFile") {}
};
