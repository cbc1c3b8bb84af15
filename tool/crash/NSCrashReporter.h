#pragma once

#include <juce_core/juce_core.h>

#include "foundation/NSCrashReporterSettings.h"

/** The process-wide crash reporter. It reads its settings (NSCrashReporterFile and the others) from the
    common services. Message thread, before any window exists. */
class NSCrashReporter
{
public:
    /** The start-up step: prepares the report's folder (a folder standing where the report belongs is removed).
        The offer to send a report left by an earlier crash and the crash handlers come with the application shell. */
    static void _Initialize(const juce::String& supportName);
};
