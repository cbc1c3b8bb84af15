#pragma once

#include "foundation/MessageBaseClass.h"

/** The working mode changed (or is announced again); no payload, so at most one is pending. */
class MainMenuMessage_WorkingModeChanged : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x101a;

    MainMenuMessage_WorkingModeChanged() : MessageBaseClass(0, TypeId, "MainMenuMessage_WorkingModeChanged") {}
};
