#pragma once

#include "hub/download/BaseDownloader.h"
#include "hub/download/Downloader_SmallFile.h"

/** The news query of one product ("/backend/wsnews.php" with "wm", "a", "v" and "os"), its reply written like a
    small file. Owner's thread; the result comes from the worker thread. */
class WebServiceDownloader : public BaseDownloader, private Downloader_SmallFile::Listener
{
public:
    static constexpr int StopTimeoutMs = 10000;
    static const char* const QueryPath;

    /** `service` is the download service's base address (scheme and host). */
    WebServiceDownloader(const juce::String& product, const juce::String& name, const juce::File& folder,
                         const juce::String& version, const juce::File& referenceFolder, const juce::URL& service);
    ~WebServiceDownloader() override;

    /** Builds the query for the current working mode and starts the worker. */
    void Start() override;
    bool CompareToLocal() override { return _LocalEqualsReference(); }
    void Cancel() override { m_Worker.Cancel(); }
    juce::int64 GetBytesReceived() const override { return m_Worker.GetBytesReceived(); }
    Downloader_SmallFile& GetWorker() noexcept { return m_Worker; }

    /** The query: "wm" ("t", "d" or "c" in modes 2, 3 and 4; absent otherwise), "a" the product in lower case,
        "v" the version, "os" the system's value, in that order. */
    static juce::URL BuildQuery(const juce::URL& service, int workingMode, const juce::String& product,
                                const juce::String& version, const juce::String& system);

    const juce::URL& GetRequestURL() const noexcept { return m_RequestURL; }

private:
    void onFileDownloaded(Downloader_SmallFile* worker, bool success) override;

    const juce::String m_Product;
    Downloader_SmallFile m_Worker { this };
    const juce::String m_Version;
    const juce::URL m_Service;
    juce::URL m_RequestURL;
};
