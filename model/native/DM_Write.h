#pragma once

#include "foundation/KJSONUtils.h"
#include "model/native/DM_H.h"

/** Writer shorthands: append a member under the short key of a tag. */
namespace DM_Write
{
using Value = DM_H::Value;
using Allocator = DM_H::Allocator;

template <typename V>
inline void put(Value& object, DM_Tag tag, const V& value, Allocator& allocator)
{
    KJSONUtils::JSONUtils::addMember(object, DM_H::key(tag), value, allocator);
}

/** An enumeration member: the short text of the value's row. The texts of the tables are constants, so the
    member refers to its text rather than copying it, as it does to its key. */
inline void putEnum(Value& object, DM_Tag tag, uint32_t value, const DM_H::xrefitem* table, Allocator& allocator)
{
    object.AddMember(rapidjson::StringRef(DM_H::key(tag)), rapidjson::StringRef(DM_H::enumToText(value, table)),
                     allocator);
}

inline Value& putObject(Value& object, DM_Tag tag, Allocator& allocator)
{
    return KJSONUtils::JSONUtils::addObject(object, DM_H::key(tag), allocator);
}

inline Value& putArray(Value& object, DM_Tag tag, Allocator& allocator)
{
    return KJSONUtils::JSONUtils::addArray(object, DM_H::key(tag), allocator);
}

/** Appends a fresh object to an array and returns it for filling. */
inline Value& pushObject(Value& array, Allocator& allocator)
{
    array.PushBack(Value(rapidjson::kObjectType), allocator);
    return array[array.Size() - 1];
}

/** The name of a referenced record, or the empty text. */
template <typename Record>
inline std::string nameOf(const Record* record)
{
    return record != nullptr ? record->name : std::string();
}
} // namespace DM_Write
