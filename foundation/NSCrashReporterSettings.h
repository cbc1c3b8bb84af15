#pragma once

#include <juce_core/juce_core.h>

// The crash reporter's settings, set by the common services (KCommon) before the crash reporter's start-up runs.
extern juce::File NSCrashReporterFile;          // the text report: "CrashLog"/<program>.txt in the data folder
extern juce::File NSCrashLogFile;               // the copy of the log taken at a crash (".log")
extern juce::File NSCrashDumpFile;              // a dump file, sent when present (".dmp")
extern juce::String NSCrashReportWebServiceUrl; // the crash-report endpoint; empty: compose a mail instead
extern juce::String NSCrashReportEmailSubject;
extern juce::String NSCrashReportEmailAddress;

/** What the common services need of the crash reporter, which sits above them (tool/crash): the report folder
    prepared from the settings, and the reporter's own start-up step, which a program hands over before it
    creates its common services. Message thread, before any window exists. */
class NSCrashReporterSettings
{
public:
    /** The crash reporter's start-up step, given the support name (NSCrashReporter::_Initialize). */
    using StartupStep = void (*)(const juce::String& supportName);

    /** Installs the step that RunStartup calls after the folder is prepared; null removes it. */
    static void SetStartupStep(StartupStep step) noexcept;

    /** The step that takes the crash handlers away again (NSCrashReporter::_Shutdown), set by the start-up step
        once it has installed them; null removes it. */
    using RemovalStep = void (*)();
    static void SetRemovalStep(RemovalStep step) noexcept;

    /** Runs the removal step once, if one is set (the common services' destructor). */
    static void RunRemoval();

    /** Prepares the report's folder: creates it, and removes a folder that stands where the report belongs.
        Nothing without a report file. */
    static void PrepareReportFolder();

    /** Prepares the report's folder, then runs the installed start-up step, if any. */
    static void RunStartup(const juce::String& supportName);
};
