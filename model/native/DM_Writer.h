#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/KIP.h"
#include "model/native/DM_H.h"

/** Takes a document's values as the model writes them, in document order: a save can write them out as they
    come instead of building a tree of values first (see DM_TreeWriter for the tree). The put calls and
    beginObject and beginArray add a member, under the short key of the tag, to the innermost open object;
    beginElement opens an object as the next element of the innermost open array; end closes the innermost
    object or array. */
class DM_Writer
{
public:
    virtual ~DM_Writer() = default;

    virtual void put(DM_Tag tag, bool value) = 0;
    virtual void put(DM_Tag tag, int32_t value) = 0;
    virtual void put(DM_Tag tag, uint32_t value) = 0;
    virtual void put(DM_Tag tag, const char* text) = 0;
    virtual void put(DM_Tag tag, const std::string& text) = 0;
    virtual void put(DM_Tag tag, const KIP& address) = 0;
    virtual void put(DM_Tag tag, const std::vector<std::string>& texts) = 0;

    /** A text that outlives the document, as the enumeration texts: a tree refers to it instead of copying it. */
    virtual void putConstant(DM_Tag tag, const char* text) = 0;

    /** An enumeration member: the short text of the value's row. */
    void putEnum(DM_Tag tag, uint32_t value, const DM_H::xrefitem* table)
    {
        putConstant(tag, DM_H::enumToText(value, table));
    }

    virtual void beginObject(DM_Tag tag) = 0;
    virtual void beginArray(DM_Tag tag) = 0;
    virtual void beginElement() = 0;
    virtual void end() = 0;
};
