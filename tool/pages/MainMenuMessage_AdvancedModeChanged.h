#pragma once

#include "foundation/MessageBaseClass.h"

/** The advanced mode setting was switched; no payload, so at most one is pending. */
class MainMenuMessage_AdvancedModeChanged : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x101b;

    MainMenuMessage_AdvancedModeChanged() : MessageBaseClass(0, TypeId, "MainMenuMessage_AdvancedModeChanged") {}
};
