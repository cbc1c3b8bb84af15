#include "document/SystemFileJSON.h"

void ParseDocumentText(const juce::MemoryBlock& bytes, rapidjson::Document& json)
{
    auto* text = static_cast<const char*>(bytes.getData());
    auto length = bytes.getSize();
    if (length >= 3 && (juce::uint8) text[0] == 0xEF && (juce::uint8) text[1] == 0xBB && (juce::uint8) text[2] == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    json.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text != nullptr ? text : "",
                                                                                       length);
}
