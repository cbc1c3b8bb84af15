#include "tool/crash/NSCrashReporter.h"

juce::File NSCrashReporterFile;
juce::File NSCrashLogFile;
juce::File NSCrashDumpFile;
juce::String NSCrashReportWebServiceUrl;
juce::String NSCrashReportEmailSubject;
juce::String NSCrashReportEmailAddress;

void NSCrashReporter::_Initialize(const juce::String&)
{
    if (NSCrashReporterFile == juce::File())
        return;

    const auto folder = NSCrashReporterFile.getParentDirectory();
    if (!folder.isDirectory())
        folder.createDirectory();

    if (NSCrashReporterFile.isDirectory())
        NSCrashReporterFile.deleteRecursively();
}
