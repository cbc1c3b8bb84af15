#pragma once

#include "protocol/CNMBaseMsg.h"

namespace CNM
{

/** Turns received bytes back into a message of the right class: the one place that knows every
    message class of the catalogue, so the base class knows none of them. Any thread may call it;
    it holds no state. */
class MessageFactory
{
public:
    /** A new, empty message of the given type number (the low 12 bits of a type word); null for a
        number outside the catalogue. The caller owns the result. */
    static BaseMsg* CreateForType(int type);

    /** Creates the message coded at position, within payloadLength bytes; null when the bytes do
        not hold a known, well-formed message. The caller owns the result. */
    static BaseMsg* Deserialize(const MemoryBlock& block, int32_t& position, int32_t payloadLength);
};

} // namespace CNM
