#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** One GET request of a downloader's worker thread, whose transfer another thread may cancel at any time.
    Redirects are followed here, not by the HTTP client, so that every address visited passes IsAllowedAddress:
    HTTPS (the client verifies the certificate), or plain HTTP to a loopback address, which only tests use.
    Open and the reads run on the worker; Cancel on any thread. */
class DownloadRequest
{
public:
    static constexpr int MaxRedirects = 5;

    DownloadRequest() = default;
    ~DownloadRequest();

    /** True for an HTTPS address, or a plain HTTP one whose host is in 127.0.0.0/8. */
    static bool IsAllowedAddress(const juce::URL& url);

    /** Asks for the body from this byte on ("Range: bytes=<from>-"); 0 asks for all of it. Before Open. */
    void SetRangeStart(juce::int64 from) noexcept { m_RangeStart = from; }

    /** Sends the request (parameters in the address) and waits for the reply's head; a timeout of 0 leaves the
        client's own. A time-out above 0 also ends a reply that stalls for as long (under 100 bytes a second). False when there is no reply: no connection, a refused address (redirect included),
        too many redirects, or a cancel. Called once per object. */
    bool Open(const juce::URL& url, int connectTimeoutMs);

    int GetStatusCode() const noexcept { return m_StatusCode; }
    const juce::StringPairArray& GetResponseHeaders() const noexcept { return m_Headers; }
    /** The announced length of the body, or -1. */
    juce::int64 GetTotalLength() const noexcept { return m_TotalLength; }

    /** Reads up to `bytes` of the body; 0 at its end, on an error and after a cancel. */
    int Read(void* buffer, int bytes);
    /** True when the transfer ended by an error or a cancel rather than at the body's end. */
    bool HasFailed();

    /** Ends the transfer: a waiting Open or Read returns soon. Any thread, any time, also before Open. */
    void Cancel();
    bool IsCancelled();

private:
    static bool _IsRedirect(int status);
    static juce::URL _ResolveLocation(const juce::URL& from, const juce::String& location);

    juce::CriticalSection m_Lock; // guards m_pStream's replacement and m_Cancelled against Cancel
    std::unique_ptr<juce::WebInputStream> m_pStream;
    bool m_Cancelled = false;

    int m_StatusCode = 0;
    juce::StringPairArray m_Headers;
    juce::int64 m_TotalLength = -1;
    juce::int64 m_RangeStart = 0;

    JUCE_DECLARE_NON_COPYABLE(DownloadRequest)
};
