#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks the main component to go back to the previous page and open the save-as popup; no payload, so at
    most one is pending. */
class MainMenuMessage_BackToPreviousPageAndShowSaveAsDialog : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1004;

    MainMenuMessage_BackToPreviousPageAndShowSaveAsDialog()
        : MessageBaseClass(0, TypeId, "MainMenuMessage_BackToPreviousPageAndShowSaveAsDialog")
    {
    }
};
