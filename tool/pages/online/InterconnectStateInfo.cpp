/*
 * Decodes a JSON text into a connection flag and lists of line codes. Decode stops at the first
 * level that does not fit and returns what it has by then, so the caller sees an empty or partly
 * filled state and no error.
 */
#include "tool/pages/online/InterconnectStateInfo.h"

#include "document/SystemFileJSON.h"

#include <cstring>

const char* const InterconnectStateInfo::statusStrings = "NC  WaitRx  Tx  ";

int InterconnectStateInfo::StatusCode(const juce::String& name)
{
    const std::string names(statusStrings);
    // "Tx" is found at 12, and 12 / 4 gives 3.
    const auto position = names.find(name.toStdString());
    return position == std::string::npos ? 0 : (int) (position / 4);
}

namespace
{
void ReadLines(const rapidjson::Value& object, const char* member, std::vector<int>& codes)
{
    const auto found = object.FindMember(member);
    if (found == object.MemberEnd() || ! found->value.IsArray())
        return;
    // An element that is no text still adds a 0, so the index of a code stays the index of its
    // line.
    for (const auto& element : found->value.GetArray())
        codes.push_back(element.IsString() ? InterconnectStateInfo::StatusCode(
                            juce::String::fromUTF8(element.GetString(), (int) element.GetStringLength()))
                                           : 0);
}
} // namespace

InterconnectStateInfo InterconnectStateInfo::Decode(const juce::String& text)
{
    InterconnectStateInfo state;
    const size_t size = text.getNumBytesAsUTF8();
    if (size == 0 || size > MaxTextBytes)
        return state;

    const juce::MemoryBlock bytes(text.toRawUTF8(), size);
    rapidjson::Document json;
    ParseDocumentText(bytes, json);
    if (json.HasParseError() || ! json.IsObject() || json.MemberCount() == 0)
        return state;

    // The first member alone is read; its name gives the type and its value the state.
    const auto& first = *json.MemberBegin();
    const auto name = juce::String::fromUTF8(first.name.GetString(), (int) first.name.GetStringLength());
    state.m_TypeName = name.substring(0, 1).toUpperCase() + name.substring(1);

    const auto& value = first.value;
    if (! value.IsObject())
        return state;
    const auto connected = value.FindMember("connected");
    // A JSON boolean is required: 1 or "true" counts as not connected.
    state.m_Connected = connected != value.MemberEnd() && connected->value.IsBool() && connected->value.GetBool();
    ReadLines(value, "rx", state.m_Rx);
    ReadLines(value, "tx", state.m_Tx);
    return state;
}
