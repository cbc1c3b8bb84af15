/*
 * Sets up and takes down the process-wide logging and crash reporting. The short constructor takes
 * program name and version from the running application and delegates to the full one, which
 * builds the logger and crash reporter and then installs the logger as JUCE's current one.
 */
#include "foundation/KCommon.h"

#include "foundation/NSCrashReporterSettings.h"

const char* const KCommon::CrashReportAddress = "https://support.korvane.example/backend/wsreport.php";
const char* const KCommon::MakerName = "Korvane";

namespace
{
const char* const kCrashLogFolder = "CrashLog";
}

KCommon::CrashReporterSetup::CrashReporterSetup(const juce::File& dataFolder, const juce::String& programName)
{
    // Appending ".txt" first protects dots in the program name: "Tool 1.2" becomes "Tool 1.2.txt",
    // and swapping the extension then gives "Tool 1.2.log".
    const auto report = dataFolder.getChildFile(kCrashLogFolder).getChildFile(programName + ".txt");
    NSCrashReporterFile = report;
    NSCrashLogFile = report.withFileExtension(".log");
    NSCrashDumpFile = report.withFileExtension(".dmp");
    NSCrashReportWebServiceUrl = CrashReportAddress;
    NSCrashReporterSettings::RunStartup(MakerName);
}

KCommon::CrashReporterSetup::~CrashReporterSetup()
{
    NSCrashReporterSettings::RunRemoval();
}

// Without a JUCE application object the executable's file name, less its extension, is used.
juce::String KCommon::_ApplicationName()
{
    auto* app = juce::JUCEApplicationBase::getInstance();
    return app != nullptr
               ? app->getApplicationName()
               : juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFileNameWithoutExtension();
}

juce::String KCommon::_ApplicationVersion()
{
    auto* app = juce::JUCEApplicationBase::getInstance();
    return app != nullptr ? app->getApplicationVersion() : juce::String();
}

KCommon::KCommon(const juce::File& dataFolder) : KCommon(dataFolder, _ApplicationName(), _ApplicationVersion()) {}

KCommon::KCommon(const juce::File& dataFolder, const juce::String& programName, const juce::String& programVersion)
    : m_Logger(dataFolder, programName, programVersion), m_CrashReporter(dataFolder, programName)
{
    if (! dataFolder.isDirectory())
        dataFolder.createDirectory();
    // JUCE keeps only a raw pointer and takes no ownership, so the destructor must withdraw it
    // while m_Logger still exists; a logger installed by others meanwhile is left in place.
    juce::Logger::setCurrentLogger(&m_Logger);
}

KCommon::~KCommon()
{
    // The members then go in reverse order: monitor, bus, throttling, blinking timers, shared timers, log.
    if (juce::Logger::getCurrentLogger() == &m_Logger)
        juce::Logger::setCurrentLogger(nullptr);
}
