/*
 * Keeps the crash report settings and two function pointers, so this layer can start and remove
 * the crash reporter without including its code.
 */
#include "foundation/NSCrashReporterSettings.h"

juce::File NSCrashReporterFile;
juce::File NSCrashLogFile;
juce::File NSCrashDumpFile;
juce::String NSCrashReportWebServiceUrl;
juce::String NSCrashReportEmailSubject;
juce::String NSCrashReportEmailAddress;

namespace
{
NSCrashReporterSettings::StartupStep installedStartupStep = nullptr;
NSCrashReporterSettings::RemovalStep installedRemovalStep = nullptr;
} // namespace

void NSCrashReporterSettings::SetStartupStep(StartupStep step) noexcept
{
    installedStartupStep = step;
}

void NSCrashReporterSettings::SetRemovalStep(RemovalStep step) noexcept
{
    installedRemovalStep = step;
}

void NSCrashReporterSettings::RunRemoval()
{
    // The pointer is copied and cleared before the call, so a second run, or one made from inside
    // the step, finds null and does nothing.
    const RemovalStep step = installedRemovalStep;
    installedRemovalStep = nullptr;
    if (step != nullptr)
        step();
}

void NSCrashReporterSettings::PrepareReportFolder()
{
    if (NSCrashReporterFile == juce::File())
        return;

    const auto folder = NSCrashReporterFile.getParentDirectory();
    if (! folder.isDirectory())
        folder.createDirectory();

    // Only a directory at the report's own path is deleted; an existing report file stays.
    if (NSCrashReporterFile.isDirectory())
        NSCrashReporterFile.deleteRecursively();
}

void NSCrashReporterSettings::RunStartup(const juce::String& supportName)
{
    PrepareReportFolder();
    // Unlike the removal step, this one stays installed after it runs.
    if (installedStartupStep != nullptr)
        installedStartupStep(supportName);
}
