#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks for a new document (the unsaved-changes question comes first); no payload, so at most one is pending. */
class MainMenuMessage_NewFile : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x100a;

    MainMenuMessage_NewFile() : MessageBaseClass(0, TypeId, "MainMenuMessage_NewFile") {}
};
