#pragma once

#include <juce_core/juce_core.h>

// The crash reporter's settings, set by the common services before NSCrashReporter::_Initialize runs.
extern juce::File NSCrashReporterFile;           // the text report: "CrashLog"/<program>.txt in the data folder
extern juce::File NSCrashLogFile;                // the copy of the log taken at a crash (".log")
extern juce::File NSCrashDumpFile;               // a dump file, sent when present (".dmp")
extern juce::String NSCrashReportWebServiceUrl;  // the crash-report endpoint; empty: compose a mail instead
extern juce::String NSCrashReportEmailSubject;
extern juce::String NSCrashReportEmailAddress;

/** The process-wide crash reporter. Message thread, before any window exists. */
class NSCrashReporter
{
public:
    /** The start-up step: prepares the report's folder (a folder standing where the report belongs is removed).
        The offer to send a report left by an earlier crash and the crash handlers come with the application shell. */
    static void _Initialize(const juce::String& supportName);
};
