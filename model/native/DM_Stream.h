#pragma once

#include "model/native/DM_H.h"

/** Takes a document's top level piece by piece as the model writes it: a save can write each piece out and
    reuse its memory for the next, instead of building the whole tree first. Pieces come in document order.
    The memory of a piece handed over may be reused as soon as the call returns. */
class DM_Stream
{
public:
    virtual ~DM_Stream() = default;

    /** The allocator the pieces are built with. */
    virtual DM_H::Allocator& allocator() = 0;

    /** Every member of the object, in order, as members of the document. */
    virtual void writeMembers(DM_H::Value& object) = 0;

    /** A document member holding an array, whose elements follow one by one. */
    virtual void beginArray(DM_Tag tag) = 0;
    virtual void writeElement(DM_H::Value& element) = 0;
    virtual void endArray() = 0;
};
