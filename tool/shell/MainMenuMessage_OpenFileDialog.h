#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to show the system-file chooser (after the unsaved-changes question); no payload, so at most one is pending. */
class MainMenuMessage_OpenFileDialog : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x100c;

    MainMenuMessage_OpenFileDialog() : MessageBaseClass(0, TypeId, "MainMenuMessage_OpenFileDialog") {}
};
