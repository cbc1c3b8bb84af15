#pragma once

#include <juce_core/juce_core.h>

/** One HTTP POST to a web service of the maker, its reply read by content type: XML is kept as text, a JSON
    object is read as a status code, a message and name/value pairs. Blocks the calling thread for the whole
    exchange; one thread at a time per object. */
class WebService
{
public:
    WebService() = default;
    virtual ~WebService() = default;

    /** Posts `parameters` (and, when `uploadParameterName` is not empty, `file` as a multipart upload with the
        given MIME type) to `url`. The cookie is sent when not empty and replaced by the one a JSON reply sets.
        Answers false when no reply could be had, when the HTTP status is not 2xx, or when a JSON reply's "code"
        is not "0" (then `code` and `message` hold the service's error). `listResults` may be null. */
    bool _ProcessRequest(juce::URL url, const juce::StringPairArray& parameters,
                         const juce::String& uploadParameterName, const juce::File& file, const juce::String& mimeType,
                         juce::StringPairArray& resultPairs, juce::String& cookie,
                         juce::Array<juce::StringPairArray>* listResults, int& code, juce::String& message);

    /** Reads a reply whose stream is open, as _ProcessRequest does: the status, the headers ("Content-Type",
        "Set-Cookie") and the body, which is read up to s_MaxReplyBytes. A longer body, or a JSON reply nested
        deeper than s_MaxJsonDepth, is a failure (false, code 0, message empty). */
    bool ReadReply(juce::InputStream& body, int statusCode, const juce::StringPairArray& responseHeaders,
                   juce::StringPairArray& resultPairs, juce::String& cookie,
                   juce::Array<juce::StringPairArray>* listResults, int& code, juce::String& message);

    /** The longest reply body read; replies are short status texts. */
    static constexpr int s_MaxReplyBytes = 4 << 20;
    /** The deepest nesting of arrays and objects read in a JSON reply; replies nest two or three levels. */
    static constexpr int s_MaxJsonDepth = 64;

    /** The body of the last reply whose content type was XML. */
    const juce::String& GetLastXmlResponse() const noexcept { return m_LastXmlResponse; }

private:
    bool _ReadJsonReply(const juce::String& body, juce::StringPairArray& resultPairs,
                        juce::Array<juce::StringPairArray>* listResults, int& code, juce::String& message);

    juce::String m_LastXmlResponse;

    JUCE_DECLARE_NON_COPYABLE(WebService)
};
