#include "tool/crash/NSCrashReporter.h"

void NSCrashReporter::_Initialize(const juce::String&)
{
    NSCrashReporterSettings::PrepareReportFolder();
}
