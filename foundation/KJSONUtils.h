#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>
#include <rapidjson/document.h>

#include "foundation/KIP.h"

namespace KJSONUtils
{

/**
    Adds typed members to a JSON object while a document is written.

    Every helper appends the member after the existing ones without looking for
    one of the same name. The member NAME IS KEPT BY REFERENCE, not copied: pass
    only texts that outlive the document (string constants, key tables). Values
    that are texts are copied into the allocator.
*/
class JSONUtils
{
public:
    using Value = rapidjson::GenericValue<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>>;
    using Allocator = rapidjson::MemoryPoolAllocator<>;

    static void addMember(Value& object, const char* name, const char* text, Allocator& allocator);
    static void addMember(Value& object, const char* name, bool value, Allocator& allocator);
    static void addMember(Value& object, const char* name, uint32_t value, Allocator& allocator);
    static void addMember(Value& object, const char* name, int32_t value, Allocator& allocator);
    static void addMember(Value& object, const char* name, const std::string& text, Allocator& allocator);
    static void addMember(Value& object, const char* name, const KIP& address, Allocator& allocator);
    static void addMember(Value& object, const char* name, const std::vector<std::string>& texts, Allocator& allocator);

    /** The stored form of an address: the dotted IPv4 text, cut at 15 bytes. Returns its length. */
    static size_t addressText(const KIP& address, char (&text)[15]);

    /** Appends an empty object and returns it for filling. */
    static Value& addObject(Value& object, const char* name, Allocator& allocator);

    /** Appends an empty array and returns it for filling. */
    static Value& addArray(Value& object, const char* name, Allocator& allocator);

    JSONUtils() = delete;
};

} // namespace KJSONUtils
