// The quick parse of a document's text against the careful one: it takes ordinary documents, refuses what only
// the careful parse may judge, and what it takes it reads into the very same values.
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "document/SystemFileJSON.h"

namespace
{
constexpr unsigned carefulFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

std::string Written(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string Nested(int depth)
{
    return "{\"x\":" + std::string((size_t) depth - 1, '[') + std::string((size_t) depth - 1, ']') + "}";
}

juce::MemoryBlock Bytes(const std::string& text)
{
    return juce::MemoryBlock(text.data(), text.size());
}
} // namespace

TEST(JSONParseTest, TheQuickParseReadsWhatTheCarefulParseReadsOrLeavesItToIt)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool quick; // whether the quick parse takes it
    };
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        { "plain", R"({"cfgName":"Plain","chs":[{"name":"Channel|1","type":"PL"}],"n":-12,"d":1.5,"b":true,"z":null})",
          true },
        { "beyond ASCII", "{\"cfgName\":\"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xA4\"}", true },
        { "escapes and brackets in strings", R"({"a":"[{\"}]\\","b":"\u00e9\n\t\/","c":"\ud83c\udfa4"})", true },
        { "long strings", "{\"name\":\"" + std::string(300, 'n') + "\",\"" + std::string(40, 'k') + "\":1}", true },
        { "byte-order mark", bom + R"({"cfgName":"X"})", true },
        { "nested as deep as the quick parse goes", Nested(128), true },
        { "nested deeper", Nested(129), false },
        { "very deep", std::string(100000, '['), false },
        { "a zero byte after the root", std::string("{\"a\":1}\0{", 9), true },
        { "empty", "", false },
        { "syntax", R"({"cfgName": "X",})", false },
        { "text behind", R"({"cfgName": "X"} {})", false },
        { "lone surrogate", R"({"cfgName": "\ud800"})", false },
        { "invalid byte", "{\"cfgName\":\"\xFF\"}", false },
        { "overlong form", "{\"cfgName\":\"\xC0\x80\"}", false },
        { "encoded surrogate", "{\"cfgName\":\"\xED\xA0\x80\"}", false },
        { "beyond U+10FFFF", "{\"cfgName\":\"\xF4\x90\x80\x80\"}", false },
        { "cut sequence", "{\"cfgName\":\"A\xE2\x82\"}", false },
        { "bad byte outside strings", "{\"a\":1\xC3\xA9}", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto bytes = Bytes(c.text);
        const auto body = c.text.rfind(bom, 0) == 0 ? c.text.substr(bom.size()) : c.text;

        // The careful parse, from the text and in place in a copy, as the load does it.
        rapidjson::Document careful;
        careful.Parse<carefulFlags>(body.data(), body.size());
        std::string copy = c.text;
        rapidjson::Document inPlace;
        ParseDocumentTextInPlace(copy.data(), copy.size(), inPlace);
        ASSERT_EQ(careful.HasParseError(), inPlace.HasParseError());

        rapidjson::Document quick;
        EXPECT_EQ(ParseDocumentTextQuickly(bytes, quick), c.quick);
        if (c.quick)
        {
            ASSERT_FALSE(careful.HasParseError());
            EXPECT_EQ(Written(quick), Written(careful));
            EXPECT_EQ(Written(quick), Written(inPlace));
        }

        // Whichever way it goes, the parse that the tool calls answers as the careful one, refusals included.
        rapidjson::Document parsed;
        ParseDocumentText(bytes, parsed);
        ASSERT_EQ(parsed.HasParseError(), careful.HasParseError());
        if (careful.HasParseError())
        {
            EXPECT_EQ(parsed.GetParseError(), careful.GetParseError());
            EXPECT_EQ(parsed.GetErrorOffset(), careful.GetErrorOffset());
        }
        else
        {
            EXPECT_EQ(Written(parsed), Written(careful));
        }
    }
}
