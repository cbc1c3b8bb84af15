#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks for a support-request bundle; no payload, so at most one is pending. */
class MainMenuMessage_SupportRequest : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1014;

    MainMenuMessage_SupportRequest() : MessageBaseClass(0, TypeId, "MainMenuMessage_SupportRequest") {}
};
