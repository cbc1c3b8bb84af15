#pragma once

#include "foundation/MessageBaseClass.h"

/** Asks for the developer export of the document as C source; no payload, so at most one is pending. */
class MainMenuMessage_ExportToCFile : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x1013;

    MainMenuMessage_ExportToCFile() : MessageBaseClass(0, TypeId, "MainMenuMessage_ExportToCFile") {}
};
