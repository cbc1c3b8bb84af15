// Arbitrary bytes through the parser, the model's reader and its writer: nothing may crash,
// leak or read out of bounds, whatever the document holds.
#include <cstddef>
#include <cstdint>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "model/native/EDM_ExtendedRLNSystem.h"

namespace
{
std::string readAndWrite(EDM_ExtendedRLNSystem& system, const rapidjson::Value& root)
{
    system.readFrom(DM_FandorRLNSystem::maskAll, root);

    rapidjson::Document out(rapidjson::kObjectType);
    system.writeTo(out, out.GetAllocator());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    out.Accept(writer);
    return buffer.GetString();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rapidjson::Document doc;
    // Iterative parsing: deep nesting in the input must not exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(data), size);
    if (doc.HasParseError() || ! doc.IsObject())
        return 0;

    EDM_ExtendedRLNSystem system;
    const auto first = readAndWrite(system, doc);

    // What the model wrote must read again; the second pass exercises the writer's own output.
    rapidjson::Document again;
    again.Parse<rapidjson::kParseIterativeFlag>(first.c_str(), first.size());
    if (again.HasParseError() || ! again.IsObject())
        __builtin_trap();
    readAndWrite(system, again);
    return 0;
}
