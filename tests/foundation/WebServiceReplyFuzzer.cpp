// Fuzz entry for the reading of web-service replies, without a network. Byte 0 chooses the content type (JSON,
// XML, HTML or none) and whether a list for list results is given; the rest is the body.
// Any reply must be read to an answer that hangs together: success never carries a service error and names
// only the values of a reply whose code is "0"; a failure hands back no values.

#include "foundation/WebService.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    static const char* const contentTypes[] = { "application/json; charset=utf-8", "application/xml", "text/html", "" };
    juce::StringPairArray headers;
    headers.set("Content-Type", contentTypes[data[0] & 3]);
    headers.set("Set-Cookie", "sid=fuzz");

    juce::MemoryInputStream body(data + 1, size - 1, false);
    juce::StringPairArray pairs;
    juce::Array<juce::StringPairArray> list;
    juce::String cookie = "old";
    int code = -1;
    juce::String message = "unset";

    WebService service;
    const bool ok =
        service.ReadReply(body, 200, headers, pairs, cookie, (data[0] & 4) != 0 ? &list : nullptr, code, message);

    if (ok && (code != 0 || message.isNotEmpty() || (pairs.size() > 0 && pairs["code"] != "0")))
        abort();
    if (! ok && pairs.size() > 0)
        abort();
    if ((data[0] & 4) == 0 && ! list.isEmpty())
        abort();
    if (cookie != "old" && cookie != "sid=fuzz")
        abort();
    return 0;
}
