#pragma once

#include "model/native/DM_Writer.h"

/** Takes a document's top level as the model writes it: a save can write each piece out and reuse its memory
    for the next, instead of building the whole tree first. Pieces come in document order, either written
    straight to writer() or handed over as values built with allocator(). The memory of a value handed over may
    be reused as soon as the call returns. */
class DM_Stream
{
public:
    virtual ~DM_Stream() = default;

    /** Where the document's members and the pieces written straight go. */
    virtual DM_Writer& writer() = 0;

    /** The allocator the values handed over are built with. */
    virtual DM_H::Allocator& allocator() = 0;

    /** Every member of the object, in order, as members of the writer's innermost open object. */
    virtual void writeMembers(DM_H::Value& object) = 0;

    /** The value as the next element of the writer's innermost open array. */
    virtual void writeElement(DM_H::Value& element) = 0;
};
