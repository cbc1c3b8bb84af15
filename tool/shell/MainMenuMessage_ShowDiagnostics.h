#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to show the diagnostics window; no payload, so at most one is pending. */
class MainMenuMessage_ShowDiagnostics : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1019;

    MainMenuMessage_ShowDiagnostics() : MessageBaseClass(0, TypeId, "MainMenuMessage_ShowDiagnostics") {}
};
