#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to show the news popup; no payload, so at most one is pending. */
class MainMenuMessage_ShowNews : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1009;

    MainMenuMessage_ShowNews() : MessageBaseClass(0, TypeId, "MainMenuMessage_ShowNews") {}
};
