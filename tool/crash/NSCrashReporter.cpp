#include "tool/crash/NSCrashReporter.h"

#include "foundation/KFileRead.h"
#include "foundation/NSLogger.h"
#include "foundation/WebService.h"
#include "platform/CrashSignals.h"
#include "platform/Processes.h"

#include <juce_gui_basics/juce_gui_basics.h>

const char* const NSCrashReporter::Separator = "############################################################";

namespace
{
const char* const kArchiveName = "data.zip";
const char* const kLogSourceExtension = ".logpath";
const char* const kUploadTriesExtension = ".tries";
constexpr int kArchiveBufferSize = 32768;
// The notes beside a report (a count, a path): anything longer is none of ours.
constexpr juce::int64 kMaxNoteBytes = 8192;

juce::String s_ProgramName;
juce::String s_ProgramVersion;

/** The alert window, the default viewer and the web service. */
class DefaultDelegate : public NSCrashReporter::Delegate
{
public:
    int AskToSend(const juce::String& title, const juce::String& text) override
    {
        juce::AlertWindow window(title, text, juce::MessageBoxIconType::QuestionIcon);
        window.addButton("No", NSCrashReporter::Offer_No);
        window.addButton("View data", NSCrashReporter::Offer_ViewData);
        window.addButton("Yes, send it", NSCrashReporter::Offer_Send);
        return window.runModalLoop();
    }

    void ViewReport(const juce::File& report) override
    {
        // Opened without a shell, and never left as a zombie; without a viewer the offer simply comes back.
        if (report.existsAsFile())
            platform::OpenWithDesktop(report.getFullPathName().toStdString());
    }

    bool PostReport(const juce::URL& url, const juce::StringPairArray& fields, const juce::File& archive) override
    {
        return NSCrashReporter::PostWithWebService(url, fields, archive);
    }

    void ComposeMail(const juce::String& subject, const juce::String& body, const juce::String& address,
                     const juce::File& report) override
    {
        // A mail link carries no attachment: the body names the report for the user to attach.
        juce::URL("mailto:" + address)
            .withParameter("subject", subject)
            .withParameter("body", body + "Crash report: " + report.getFullPathName() + "\r\n")
            .launchInDefaultBrowser();
    }
};

DefaultDelegate s_DefaultDelegate;
NSCrashReporter::Delegate* s_pDelegate = nullptr;

NSCrashReporter::Delegate& GetDelegate()
{
    return s_pDelegate != nullptr ? *s_pDelegate : s_DefaultDelegate;
}

juce::String ProgramName()
{
    return s_ProgramName.isNotEmpty() ? s_ProgramName : NSCrashReporterFile.getFileNameWithoutExtension();
}

juce::String ProgramVersion()
{
    if (s_ProgramVersion.isNotEmpty())
        return s_ProgramVersion;
    auto* app = juce::JUCEApplicationBase::getInstance();
    return app != nullptr ? app->getApplicationVersion() : juce::String();
}

/** A report counts when it holds something: the handlers keep an empty one open for appending. */
bool ReportIsPresent()
{
    return NSCrashReporterFile.existsAsFile() && NSCrashReporterFile.getSize() > 0;
}
} // namespace

bool NSCrashReporter::PostWithWebService(const juce::URL& url, const juce::StringPairArray& fields,
                                         const juce::File& archive)
{
    WebService service;
    juce::StringPairArray results;
    juce::String cookie, message;
    int code = 0;
    // What the service answers is its own business: an error of its own still means it has the report.
    return service._ProcessRequest(url, fields, archive == juce::File() ? juce::String() : juce::String("dumpfile"),
                                   archive, "application/octet-stream", results, cookie, nullptr, code, message)
           || code != 0 || message.isNotEmpty();
}

void NSCrashReporter::SetDelegate(Delegate* delegate) noexcept
{
    s_pDelegate = delegate;
}

void NSCrashReporter::SetProgram(const juce::String& name, const juce::String& version)
{
    s_ProgramName = name;
    s_ProgramVersion = version;
}

juce::File NSCrashReporter::GetLogSourceFile()
{
    return NSCrashReporterFile.withFileExtension(kLogSourceExtension);
}

juce::File NSCrashReporter::GetUploadTriesFile()
{
    return NSCrashReporterFile.withFileExtension(kUploadTriesExtension);
}

bool NSCrashReporter::IsUploadAddressAllowed(const juce::URL& url)
{
    const juce::String scheme = url.getScheme().toLowerCase();
    if (scheme == "https")
        return true;
    // A report names the computer and the user, and the dump holds memory: plain HTTP only to this computer.
    const juce::String host = url.getDomain().toLowerCase();
    return scheme == "http"
           && (host == "localhost" || host == "[::1]" || host == "::1"
               || (host.startsWith("127.") && juce::IPAddress(host).toString() == host));
}

juce::String NSCrashReporter::_BuildLinesBeforeTime()
{
    const juce::String crlf("\r\n");
    juce::String computer = juce::SystemStats::getComputerName();
    const int local = computer.toLowerCase().lastIndexOf(".local");
    if (local >= 0)
        computer = computer.substring(0, local);

    juce::String lines;
    lines << ProgramName() << " V" << ProgramVersion() << crlf;
    lines << "64-bit" << crlf;
    lines << Separator << crlf;
    lines << "OS: " << juce::String(platform::OperatingSystemDescription()) << " (64)" << crlf;
    lines << "CPU: logical #" << juce::SystemStats::getNumCpus() << ", Speed "
          << juce::SystemStats::getCpuSpeedInMegahertz() << " MHz, Vendor " << juce::SystemStats::getCpuVendor()
          << crlf;
    lines << "Memory: " << juce::SystemStats::getMemorySizeInMegabytes() << " Mb" << crlf;
    lines << "Computer name: " << computer << crlf;
    lines << "Logon name: " << juce::SystemStats::getLogonName() << crlf;
    return lines;
}

void NSCrashReporter::_Initialize(const juce::String& supportName)
{
    if (NSCrashReporterFile == juce::File())
        return;
    NSCrashReporterSettings::PrepareReportFolder();

    if (ReportIsPresent())
    {
        // A report kept after a failed upload has its log copy already; this run's log is not the crashed one's.
        if (! GetUploadTriesFile().existsAsFile())
            _CopyCrashedRunsLog();

        const juce::String program = ProgramName();
        const juce::String title = program + " Crash Log";
        const juce::String text = "A crash log file related to " + program
                                  + " is present on your computer.\n\nDo you want to send it to " + supportName
                                  + " support team?\n\nThe file will be deleted if you select [No]. You can also "
                                    "preview collected data.";
        bool handled = true;
        for (;;)
        {
            const int result = GetDelegate().AskToSend(title, text);
            if (result == Offer_ViewData)
            {
                GetDelegate().ViewReport(NSCrashReporterFile);
                continue;
            }
            if (result == Offer_Send)
                handled = _Send(supportName);
            if (result == Offer_No || result == Offer_Send)
                break;
        }

        // A failed upload keeps the files for the next start, until it has failed MaxUploadTries times.
        const juce::File tries = GetUploadTriesFile();
        juce::String triesText;
        KFileRead::ReadText(tries, kMaxNoteBytes, triesText);
        const int failed = handled ? 0 : triesText.trim().getIntValue() + 1;
        if (! handled && failed < MaxUploadTries && tries.replaceWithText(juce::String(failed)))
        {
            NSLogger::Write(NSLogger::LevelWarning, "NSCrashReporter", "Crash report upload failed",
                            "kept for the next start (" + juce::String(failed) + " of " + juce::String(MaxUploadTries)
                                + ")");
        }
        else
        {
            for (const juce::File& file : { NSCrashReporterFile, NSCrashLogFile, NSCrashDumpFile })
                _Remove(file);
            tries.deleteFile();
        }
    }

    _Install();
}

void NSCrashReporter::_Shutdown()
{
    platform::UninstallCrashHandlers();
}

void NSCrashReporter::_CopyCrashedRunsLog()
{
    // The crashed run named its log file; only a file in the log folder of this program is taken.
    // Read at start, before any window: only a short regular file.
    juce::String sourcePath;
    KFileRead::ReadText(GetLogSourceFile(), kMaxNoteBytes, sourcePath);
    const juce::File source(sourcePath.trim());
    if (NSLogger::m_pThis == nullptr || ! juce::File::isAbsolutePath(source.getFullPathName()))
        return;
    const juce::File logFolder = NSLogger::m_pThis->getLogFile().getParentDirectory();
    if (source.getParentDirectory() != logFolder || ! source.existsAsFile() || source.isSymbolicLink())
        return;

    NSLogger::m_pThis->Flush(2000);
    source.copyFileTo(NSCrashLogFile);
}

bool NSCrashReporter::_Send(const juce::String&)
{
    const juce::URL address(NSCrashReportWebServiceUrl);
    if (NSCrashReportWebServiceUrl.isNotEmpty() && ! IsUploadAddressAllowed(address))
        NSLogger::Write(NSLogger::LevelWarning, "NSCrashReporter", "Crash report address refused",
                        "not HTTPS: " + NSCrashReportWebServiceUrl + "; a mail is composed instead");
    if (NSCrashReportWebServiceUrl.isEmpty() || ! IsUploadAddressAllowed(address))
    {
        const juce::String body = "Dear Support team,\r\n\r\nThis is a crash report related to the application "
                                  + ProgramName() + " " + ProgramVersion()
                                  + "\r\n\r\n[write an optional message here]\r\n\r\n";
        GetDelegate().ComposeMail(NSCrashReportEmailSubject, body, NSCrashReportEmailAddress, NSCrashReporterFile);
        return true;
    }

    juce::StringPairArray fields;
    fields.set("c", "crashreport");
    if (NSCrashReporterFile.existsAsFile())
        fields.set("txt", NSCrashReporterFile.loadFileAsString());

    juce::File archive;
    if (NSCrashLogFile.existsAsFile() || NSCrashDumpFile.existsAsFile())
    {
        archive = NSCrashReporterFile.getSiblingFile(kArchiveName);
        archive.deleteFile();
        juce::ZipFile::Builder builder;
        for (const juce::File& file : { NSCrashLogFile, NSCrashDumpFile })
            if (file.existsAsFile())
                builder.addFile(file, 9, file.getFileName());
        juce::FileOutputStream out(archive, kArchiveBufferSize);
        // An archive that cannot be written is left out: the report's text still goes.
        if (! out.openedOk() || ! builder.writeToStream(out, nullptr))
            archive = juce::File();
    }

    const bool sent = GetDelegate().PostReport(address, fields, archive);
    NSCrashReporterFile.getSiblingFile(kArchiveName).deleteFile();
    return sent;
}

void NSCrashReporter::_Remove(const juce::File& file)
{
    if (! file.exists())
        return;
    // Where the desktop has no trash the file is deleted, or it would be offered again at every start.
    if (! file.moveToTrash() || file.exists())
        file.deleteRecursively();
}

void NSCrashReporter::_Install()
{
    if (NSLogger::m_pThis != nullptr)
        GetLogSourceFile().replaceWithText(NSLogger::m_pThis->getLogFile().getFullPathName());

    platform::CrashReportSetup setup;
    setup.reportPath = NSCrashReporterFile.getFullPathName().toStdString();
    setup.linesBeforeTime = _BuildLinesBeforeTime().toStdString();
    setup.separator = Separator;
    setup.dumpPath = NSCrashDumpFile.getFullPathName().toStdString();
    platform::InstallCrashHandlers(setup);
    NSCrashReporterSettings::SetRemovalStep(&NSCrashReporter::_Shutdown);
}
