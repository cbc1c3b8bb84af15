/*
 * Posts a form, optionally with a file, and sorts the reply into results for the caller.
 * _ProcessRequest builds the request and opens the stream, ReadReply checks status and size and
 * picks a treatment by content type, and _ReadJsonReply splits an object into a status code, plain
 * pairs and sets for the list. XML text stays in the object until the next XML reply. The return
 * value alone decides success, since a failure can also leave the code at 0.
 */
#include "foundation/WebService.h"

#include "foundation/ParseJson.h"

namespace
{
constexpr int kConnectionTimeoutMs = 300000;
constexpr int kMaxRedirects = 5;

// Arrays and objects become one-line JSON, because var's own toString does not give their content.
// The number 0 and the string "0" both come out as "0", so either form passes the code check.
juce::String asText(const juce::var& value)
{
    if (value.isArray() || value.isObject())
        return juce::JSON::toString(value, true);
    return value.toString();
}

/** The members of a JSON object, each converted to text. */
juce::StringPairArray asPairs(const juce::var& object)
{
    // False makes the names case-sensitive, so "Id" and "id" stay two entries.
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
    // Without a stream there is no reply to read: code stays 0 and message empty.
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
    // Matched as a part of the header, which may carry more, such as "application/json;
    // charset=utf-8".
    if (contentType.contains("application/xml"))
    {
        m_LastXmlResponse = body;
        return true;
    }
    if (contentType.contains("application/json"))
    {
        // Taken before the body is parsed, so the cookie changes even if the JSON then proves
        // unreadable or reports an error.
        cookie = responseHeaders["Set-Cookie"];
        return _ReadJsonReply(body, resultPairs, listResults, code, message);
    }
    // Other content types succeed on the status alone; the body is dropped and resultPairs stays
    // as it was.
    return true;
}

bool WebService::_ReadJsonReply(const juce::String& body, juce::StringPairArray& resultPairs,
                                juce::Array<juce::StringPairArray>* listResults, int& code, juce::String& message)
{
    juce::var reply;
    if (! ParseJson(body, s_MaxJsonDepth, reply))
        return false;
    auto* object = reply.getDynamicObject();
    // Valid JSON that is no object, such as a bare number, succeeds without adding pairs.
    if (object == nullptr)
        return true;

    // A missing code gives empty text, which is not "0", so such a reply fails with code 0.
    const auto codeText = object->hasProperty("code") ? asText(object->getProperty("code")) : juce::String();
    resultPairs.set("code", codeText);
    if (codeText != "0")
    {
        resultPairs.clear();
        code = codeText.getIntValue();
        message = object->hasProperty("message") ? asText(object->getProperty("message")) : juce::String();
        return false;
    }

    // For example, {"code":0,"name":"x","data":[{"id":7},{"id":8}]} leaves code=0 and name=x in
    // resultPairs and adds two sets to the list, id=7 and id=8.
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
                // The pairs gathered so far are dropped, so the caller gets no partial result;
                // code remains 0.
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
