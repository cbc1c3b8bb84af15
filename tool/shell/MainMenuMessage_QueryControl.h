#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks to claim control of the open system from the other tool instances; no payload, so at most one is pending. */
class MainMenuMessage_QueryControl : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1010;

    MainMenuMessage_QueryControl() : MessageBaseClass(0, TypeId, "MainMenuMessage_QueryControl") {}
};
