#include "hub/download/DownloadRequest.h"

DownloadRequest::~DownloadRequest() = default;

bool DownloadRequest::IsAllowedAddress(const juce::URL& url)
{
    const auto scheme = url.getScheme().toLowerCase();
    const auto host = url.getDomain();
    if (host.isEmpty())
        return false;
    // The HTTP client takes "name:password@" before the host as user information and connects to the host after
    // it, while the toolkit's parser reads the part before the ":" as the host: an address with user information
    // would reach another host than the one checked here.
    const auto full = url.toString(false);
    const auto afterScheme = full.fromFirstOccurrenceOf("://", false, false);
    const int authorityEnd = afterScheme.indexOfAnyOf("/?#");
    const auto authority = authorityEnd < 0 ? afterScheme : afterScheme.substring(0, authorityEnd);
    if (authority.containsAnyOf("@\\ \t\r\n"))
        return false;
    if (scheme == "https")
        return true;
    if (scheme != "http")
        return false;
    // A dotted IPv4 literal in 127.0.0.0/8; names are not resolved here, so "localhost" does not count.
    juce::StringArray parts;
    parts.addTokens(host, ".", "");
    if (parts.size() != 4 || parts[0] != "127")
        return false;
    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || ! part.containsOnly("0123456789") || part.getIntValue() > 255)
            return false;
    return true;
}

bool DownloadRequest::_IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

juce::URL DownloadRequest::_ResolveLocation(const juce::URL& from, const juce::String& location)
{
    if (location.contains("://"))
        return juce::URL(location);
    if (location.startsWithChar('/') && ! location.startsWith("//"))
    {
        const auto port = from.getPort();
        return juce::URL(from.getScheme() + "://" + from.getDomain() + (port > 0 ? ":" + juce::String(port) : "")
                         + location);
    }
    return {};
}

bool DownloadRequest::Open(const juce::URL& url, int connectTimeoutMs)
{
    auto address = url;
    for (int hop = 0; hop <= MaxRedirects; ++hop)
    {
        if (! IsAllowedAddress(address))
            return false;

        juce::WebInputStream* stream = nullptr;
        {
            const juce::ScopedLock sl(m_Lock);
            if (m_Cancelled)
                return false;
            m_pStream = std::make_unique<juce::WebInputStream>(address, false);
            m_pStream->withNumRedirectsToFollow(0);
            if (connectTimeoutMs > 0)
                m_pStream->withConnectionTimeout(connectTimeoutMs);
            if (m_RangeStart > 0)
                m_pStream->withExtraHeaders("Range: bytes=" + juce::String(m_RangeStart) + "-");
            stream = m_pStream.get();
        }
        // Only this thread replaces the stream, so it stays valid while the connect blocks without the lock.
        if (! stream->connect(nullptr) || IsCancelled())
            return false;
        // A reply whose head arrived counts as opened even when its body broke off within the same read: the
        // transfer then reports the short body instead of a refused connection.
        if (stream->getStatusCode() <= 0 && HasFailed())
            return false;

        {
            const juce::ScopedLock sl(m_Lock);
            m_StatusCode = stream->getStatusCode();
            m_Headers = stream->getResponseHeaders();
            m_TotalLength = stream->getTotalLength();
        }
        if (! _IsRedirect(m_StatusCode))
            return true;

        address = _ResolveLocation(address, m_Headers["Location"].trim());
        if (address.isEmpty())
            return false;
    }
    return false;
}

int DownloadRequest::Read(void* buffer, int bytes)
{
    if (m_pStream == nullptr || IsCancelled())
        return 0;
    return m_pStream->read(buffer, bytes);
}

bool DownloadRequest::HasFailed()
{
    const juce::ScopedLock sl(m_Lock);
    return m_Cancelled || m_pStream == nullptr || m_pStream->isError();
}

void DownloadRequest::Cancel()
{
    const juce::ScopedLock sl(m_Lock);
    m_Cancelled = true;
    if (m_pStream != nullptr)
        m_pStream->cancel();
}

bool DownloadRequest::IsCancelled()
{
    const juce::ScopedLock sl(m_Lock);
    return m_Cancelled;
}
