/*
 * Builds JSON values of several types and appends them to an object. Each overload only prepares
 * its value; one helper does the appending and returns the stored member. Texts are copied into
 * the allocator, so the caller's strings may go away afterwards, but the allocator has to outlive
 * the values. Addresses are first written into a small fixed buffer.
 */
#include "foundation/KJSONUtils.h"

#include <algorithm>
#include <cstring>

namespace KJSONUtils
{

namespace
{
using Value = JSONUtils::Value;

// Returns the value inside the object, since AddMember moves the content out of the argument and
// leaves that null. The reference holds until the next member is appended to the same object,
// which may move the members in memory.
Value& appendMember(Value& object, const char* name, Value&& value, JSONUtils::Allocator& allocator)
{
    object.AddMember(rapidjson::StringRef(name), value, allocator);
    return (object.MemberEnd() - 1)->value;
}
} // namespace

void JSONUtils::addMember(Value& object, const char* name, const char* text, Allocator& allocator)
{
    // A null text is stored as an empty string, so the member is still present.
    appendMember(object, name, Value(text != nullptr ? text : "", allocator), allocator);
}

void JSONUtils::addMember(Value& object, const char* name, bool value, Allocator& allocator)
{
    appendMember(object, name, Value(value), allocator);
}

void JSONUtils::addMember(Value& object, const char* name, uint32_t value, Allocator& allocator)
{
    appendMember(object, name, Value((unsigned) value), allocator);
}

void JSONUtils::addMember(Value& object, const char* name, int32_t value, Allocator& allocator)
{
    appendMember(object, name, Value((int) value), allocator);
}

void JSONUtils::addMember(Value& object, const char* name, const std::string& text, Allocator& allocator)
{
    // The size is passed along, so zero bytes inside the text are kept.
    appendMember(object, name, Value(text.c_str(), (rapidjson::SizeType) text.size(), allocator), allocator);
}

size_t JSONUtils::addressText(const KIP& address, char (&text)[15])
{
    // The fields joined with dots, cut at the longest an IPv4 text can be. Made in place, as every address of a
    // saved document passes here.
    size_t length = 0;
    // Once the buffer is full, further pieces add 0 bytes. Four fields of "1234" give
    // "1234.1234.1234." and the last field is dropped.
    const auto append = [&](const char* bytes, size_t size) {
        const auto taken = std::min(size, sizeof(text) - length);
        std::memcpy(text + length, bytes, taken);
        length += taken;
    };
    // Goes by the fields present, without padding to four; an address without fields gives length
    // 0.
    for (int i = 0; i < address.fields.size(); ++i)
    {
        if (i > 0)
            append(".", 1);
        const auto& field = address.fields.getReference(i);
        append(field.toRawUTF8(), field.getNumBytesAsUTF8());
    }
    return length;
}

void JSONUtils::addMember(Value& object, const char* name, const KIP& address, Allocator& allocator)
{
    char text[15];
    const auto length = addressText(address, text);
    appendMember(object, name, Value(text, (rapidjson::SizeType) length, allocator), allocator);
}

void JSONUtils::addMember(Value& object, const char* name, const std::vector<std::string>& texts, Allocator& allocator)
{
    Value array(rapidjson::kArrayType);
    // Reserving once avoids regrowing, which would leave the outgrown blocks in the pool until it
    // is cleared.
    array.Reserve((rapidjson::SizeType) texts.size(), allocator);
    for (const auto& text : texts)
        array.PushBack(Value(text.c_str(), (rapidjson::SizeType) text.size(), allocator), allocator);
    appendMember(object, name, std::move(array), allocator);
}

Value& JSONUtils::addObject(Value& object, const char* name, Allocator& allocator)
{
    // Fill the returned object before adding another member to its parent, as that may invalidate
    // the reference.
    return appendMember(object, name, Value(rapidjson::kObjectType), allocator);
}

Value& JSONUtils::addArray(Value& object, const char* name, Allocator& allocator)
{
    // The same holds for the returned array.
    return appendMember(object, name, Value(rapidjson::kArrayType), allocator);
}

} // namespace KJSONUtils
