/*
 * Asks the news service for one product's news and lets a Downloader_SmallFile store the reply as
 * this downloader's local file. Start builds the address, resets the status and hands the job to
 * the worker; the outcome returns through onFileDownloaded on the worker's thread, which passes it
 * on to the base class.
 */
#include "hub/download/WebServiceDownloader.h"

#include "content/KC_HostSystem.h"
#include "foundation/WorkingModeMonitor.h"

const char* const WebServiceDownloader::QueryPath = "backend/wsnews.php";

WebServiceDownloader::WebServiceDownloader(const juce::String& product, const juce::String& name,
                                           const juce::File& folder, const juce::String& version,
                                           const juce::File& referenceFolder, const juce::URL& service)
    : BaseDownloader(0, name, folder, referenceFolder), m_Product(product), m_Version(version), m_Service(service)
{
}

WebServiceDownloader::~WebServiceDownloader()
{
    // Stopped while this object is still whole, because the worker calls back into it.
    m_Worker.Stop(StopTimeoutMs);
}

juce::URL WebServiceDownloader::BuildQuery(const juce::URL& service, int workingMode, const juce::String& product,
                                           const juce::String& version, const juce::String& system)
{
    auto url = service.getChildURL(QueryPath);
    const char* mode = workingMode == WM_Test          ? "t"
                       : workingMode == WM_Development ? "d"
                       : workingMode == WM_AppCoding   ? "c"
                                                       : nullptr;
    // Any other mode leaves "wm" out altogether. For WM_Test, product "Abc" and version "1.2" the
    // query starts "wm=t&a=abc&v=1.2".
    if (mode != nullptr)
        url = url.withParameter("wm", mode);
    return url.withParameter("a", product.toLowerCase()).withParameter("v", version).withParameter("os", system);
}

void WebServiceDownloader::Start()
{
    // Without a monitor the mode falls back to WM_HardProduction.
    const int mode = WorkingModeMonitor::m_pInstance != nullptr ? WorkingModeMonitor::m_pInstance->GetWorkingMode()
                                                                : WM_HardProduction;
    m_RequestURL =
        BuildQuery(m_Service, mode, m_Product, m_Version, KC_HostSystem::NewsQuerySystem(KC_HostSystem::Current()));
    _SetAddress(m_RequestURL);
    // The reset comes before the worker starts, since its result may arrive from the other thread
    // at any moment afterwards and would be wiped.
    _ResetStatus();
    if (! _RefuseUnusableName())
        m_Worker.Download(m_RequestURL, GetLocalFile());
}

void WebServiceDownloader::onFileDownloaded(Downloader_SmallFile* worker, bool success)
{
    _SetProgress(1.0f);
    // The reason can be read here without a lock: the worker is inside this call and does not
    // change it meanwhile.
    _Finish(success, worker->GetFailureReason());
}
