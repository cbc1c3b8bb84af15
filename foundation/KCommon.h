#pragma once

#include <juce_events/juce_events.h>

#include "foundation/BlinkingTimerManager.h"
#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/ThrottledNotificationManager.h"
#include "foundation/WorkingModeMonitor.h"

/** The process-wide services every program creates first and destroys last, in one fixed order: the log,
    the crash reporter's settings, the shared-timer manager, the blinking-timer manager, the throttled-
    notification manager, the message bus and the working-mode monitor. Message thread. */
class KCommon
{
public:
    /** The maker's crash-report endpoint. */
    static const char* const CrashReportAddress;
    /** The maker's name, as the crash reporter's offer names it. */
    static const char* const MakerName;

    /** `dataFolder` is the program's folder in the maker's application-data folder; the program's name and
        version are those the running application reports. */
    explicit KCommon(const juce::File& dataFolder);
    KCommon(const juce::File& dataFolder, const juce::String& programName, const juce::String& programVersion);
    ~KCommon();

private:
    /** Sets the crash reporter's files and address and runs its start-up step (NSCrashReporterSettings); its
        destructor runs the removal step, after the members below it are gone. */
    struct CrashReporterSetup
    {
        CrashReporterSetup(const juce::File& dataFolder, const juce::String& programName);
        ~CrashReporterSetup();
        CrashReporterSetup(const CrashReporterSetup&) = delete;
        CrashReporterSetup& operator=(const CrashReporterSetup&) = delete;
    };

    static juce::String _ApplicationName();
    static juce::String _ApplicationVersion();

    NSLogger m_Logger;
    CrashReporterSetup m_CrashReporter;
    SharedTimerManager m_Timers;
    BlinkingTimerManager m_BlinkingTimers;
    ThrottledNotificationManager m_Throttling;
    MessageQueue m_Bus;
    WorkingModeMonitor m_WorkingMode;

    JUCE_DECLARE_NON_COPYABLE(KCommon)
};
