#include "foundation/WebService.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <climits>
#include <vector>

namespace
{
constexpr int kConnectionTimeoutMs = 300000;
constexpr int kMaxRedirects = 5;

/** Builds the value of a JSON text as juce::JSON::parse would (objects as DynamicObjects in member order, a later
    equal name replacing the value, integers as int where they fit and as int64 otherwise), from the events of
    RapidJSON's iterative reader: no recursion, and a nesting deeper than the limit stops the read. */
class VarBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, VarBuilder>
{
public:
    explicit VarBuilder(int maxDepth) : m_MaxDepth(maxDepth) {}

    bool Null() { return _Add({}); }
    bool Bool(bool value) { return _Add(value); }
    bool Int(int value) { return _Add(value == INT_MIN ? juce::var((juce::int64) value) : juce::var(value)); }
    bool Uint(unsigned value)
    {
        return _Add(value <= INT_MAX ? juce::var((int) value) : juce::var((juce::int64) value));
    }
    bool Int64(int64_t value) { return _Add(juce::var((juce::int64) value)); }
    bool Uint64(uint64_t value) { return _Add(juce::var((juce::int64) value)); }
    bool Double(double value) { return _Add(value); }
    bool String(const char* text, rapidjson::SizeType length, bool) { return _Add(_Text(text, length)); }

    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        // A member without a name cannot be held (juce::JSON refuses it too): the text is no JSON to us.
        m_Open.back().name = _Text(text, length);
        return m_Open.back().name.isNotEmpty();
    }

    bool StartObject() { return _Open(juce::var(new juce::DynamicObject())); }
    bool EndObject(rapidjson::SizeType) { return _Close(); }
    bool StartArray() { return _Open(juce::var(juce::Array<juce::var>())); }
    bool EndArray(rapidjson::SizeType) { return _Close(); }

    bool IsTooDeep() const { return m_TooDeep; }
    const juce::var& GetResult() const { return m_Result; }

private:
    struct Container
    {
        juce::var value;
        juce::String name; // the member name waiting for its value, in an object
    };

    static juce::String _Text(const char* text, rapidjson::SizeType length)
    {
        return juce::String::fromUTF8(text, (int) length);
    }

    bool _Open(juce::var container)
    {
        if ((int) m_Open.size() >= m_MaxDepth)
        {
            m_TooDeep = true;
            return false;
        }
        m_Open.push_back({ std::move(container), {} });
        return true;
    }

    bool _Close()
    {
        auto closed = std::move(m_Open.back().value);
        m_Open.pop_back();
        return _Add(std::move(closed));
    }

    bool _Add(juce::var value)
    {
        if (m_Open.empty())
            m_Result = std::move(value);
        else if (auto* array = m_Open.back().value.getArray())
            array->add(std::move(value));
        else
            m_Open.back().value.getDynamicObject()->setProperty(m_Open.back().name, std::move(value));
        return true;
    }

    const int m_MaxDepth;
    std::vector<Container> m_Open;
    juce::var m_Result;
    bool m_TooDeep = false;
};

/** Reads a JSON text; false only when it nests too deeply. A text that is not JSON gives a void value, as
    juce::JSON::parse does; so does trailing text after the value. */
bool ParseJson(const juce::String& text, int maxDepth, juce::var& value)
{
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag
                               | rapidjson::kParseTrailingCommasFlag | rapidjson::kParseFullPrecisionFlag;
    rapidjson::MemoryStream stream(text.toRawUTF8(), text.getNumBytesAsUTF8());
    VarBuilder builder(maxDepth);
    rapidjson::Reader reader;
    const bool parsed = ! reader.Parse<flags>(stream, builder).IsError();

    if (builder.IsTooDeep())
        return false;
    value = parsed ? builder.GetResult() : juce::var();
    return true;
}

juce::String asText(const juce::var& value)
{
    if (value.isArray() || value.isObject())
        return juce::JSON::toString(value, true);
    return value.toString();
}

/** The members of a JSON object, each converted to text. */
juce::StringPairArray asPairs(const juce::var& object)
{
    juce::StringPairArray pairs(false);
    if (auto* dynamic = object.getDynamicObject())
        for (const auto& member : dynamic->getProperties())
            pairs.set(member.name.toString(), asText(member.value));
    return pairs;
}
} // namespace

bool WebService::_ProcessRequest(juce::URL url, const juce::StringPairArray& parameters,
                                 const juce::String& uploadParameterName, const juce::File& file,
                                 const juce::String& mimeType, juce::StringPairArray& resultPairs, juce::String& cookie,
                                 juce::Array<juce::StringPairArray>* listResults, int& code, juce::String& message)
{
    code = 0;
    message = {};

    auto request = url;
    for (int i = 0; i < parameters.size(); ++i)
        request = request.withParameter(parameters.getAllKeys()[i], parameters.getAllValues()[i]);
    if (uploadParameterName.isNotEmpty())
        request = request.withFileToUpload(uploadParameterName, file, mimeType);

    const juce::String extraHeaders = cookie.isNotEmpty() ? "Cookie: " + cookie : juce::String();
    juce::StringPairArray responseHeaders;
    int statusCode = 0;
    auto stream = request.createInputStream(juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inPostData)
                                                .withExtraHeaders(extraHeaders)
                                                .withConnectionTimeoutMs(kConnectionTimeoutMs)
                                                .withNumRedirectsToFollow(kMaxRedirects)
                                                .withResponseHeaders(&responseHeaders)
                                                .withStatusCode(&statusCode));
    if (stream == nullptr)
        return false;

    return ReadReply(*stream, statusCode, responseHeaders, resultPairs, cookie, listResults, code, message);
}

bool WebService::ReadReply(juce::InputStream& stream, int statusCode, const juce::StringPairArray& responseHeaders,
                           juce::StringPairArray& resultPairs, juce::String& cookie,
                           juce::Array<juce::StringPairArray>* listResults, int& code, juce::String& message)
{
    code = 0;
    message = {};

    // An error page is no success, whatever it is written in: a failed upload must not count as sent.
    if (statusCode < 200 || statusCode > 299)
        return false;

    // One byte more than allowed tells a reply at the cap from one beyond it; the rest is never read.
    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock(bytes, s_MaxReplyBytes + 1);
    if (bytes.getSize() > (size_t) s_MaxReplyBytes)
        return false;
    const auto body = juce::String::createStringFromData(bytes.getData(), (int) bytes.getSize());

    const auto contentType = responseHeaders["Content-Type"];
    if (contentType.contains("application/xml"))
    {
        m_LastXmlResponse = body;
        return true;
    }
    if (contentType.contains("application/json"))
    {
        cookie = responseHeaders["Set-Cookie"];
        return _ReadJsonReply(body, resultPairs, listResults, code, message);
    }
    return true;
}

bool WebService::_ReadJsonReply(const juce::String& body, juce::StringPairArray& resultPairs,
                                juce::Array<juce::StringPairArray>* listResults, int& code, juce::String& message)
{
    juce::var reply;
    if (! ParseJson(body, s_MaxJsonDepth, reply))
        return false;
    auto* object = reply.getDynamicObject();
    if (object == nullptr)
        return true;

    const auto codeText = object->hasProperty("code") ? asText(object->getProperty("code")) : juce::String();
    resultPairs.set("code", codeText);
    if (codeText != "0")
    {
        resultPairs.clear();
        code = codeText.getIntValue();
        message = object->hasProperty("message") ? asText(object->getProperty("message")) : juce::String();
        return false;
    }

    for (const auto& member : object->getProperties())
    {
        const auto name = member.name.toString();
        if (name == "code" || name == "message")
            continue;

        if (name == "data")
        {
            // A list result: each object of the array (or the one object) is one name/value set.
            if (listResults == nullptr)
            {
                resultPairs.clear();
                return false;
            }
            if (auto* items = member.value.getArray())
            {
                for (const auto& item : *items)
                    if (item.isObject())
                        listResults->add(asPairs(item));
            }
            else if (member.value.isObject())
            {
                listResults->add(asPairs(member.value));
            }
            continue;
        }

        if (member.value.isObject())
        {
            // Without a list there is nowhere to put a set of values; it is left out.
            if (listResults != nullptr)
                listResults->add(asPairs(member.value));
            continue;
        }

        resultPairs.set(name, asText(member.value));
    }
    return true;
}
