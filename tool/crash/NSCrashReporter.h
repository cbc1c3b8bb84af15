#pragma once

#include <juce_core/juce_core.h>

#include "foundation/NSCrashReporterSettings.h"

/** The process-wide crash reporter. At start it offers to send a report that an earlier crash left (with a copy
    of that run's application log), then installs the fatal-signal handlers, which write the next report. It
    reads its files and service address from the common services (NSCrashReporterFile and the others).
    Message thread, before any window exists. */
class NSCrashReporter
{
public:
    /** The offer's buttons, by result. */
    enum OfferResult
    {
        Offer_No = 0,
        Offer_ViewData = 1,
        Offer_Send = 2,
    };

    /** What the reporter shows and sends, replaceable by tests. The default asks with a modal alert window,
        opens the report with the system's default application and posts through the foundation's WebService. */
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        /** Shows the offer; the OfferResult of the chosen button. */
        virtual int AskToSend(const juce::String& title, const juce::String& text) = 0;
        virtual void ViewReport(const juce::File& report) = 0;
        /** Posts the fields, with the archive as the file field "dumpfile" when it is not none; true when the
            service received them (it answered, whatever it said). */
        virtual bool PostReport(const juce::URL& url, const juce::StringPairArray& fields,
                                const juce::File& archive) = 0;
        /** Composes a mail about the report (no service address). */
        virtual void ComposeMail(const juce::String& subject, const juce::String& body, const juce::String& address,
                                 const juce::File& report) = 0;
    };

    /** The start-up step: prepares the report's folder; offers a report that an earlier crash left, once,
        and then removes it (to the trash, or deleted where the desktop has none); installs the handlers.
        A report whose upload failed is kept and offered again at the next start, at most MaxUploadTries times. */
    static void _Initialize(const juce::String& supportName);

    /** The removal step: takes the handlers away (the common services' destructor, tests). */
    static void _Shutdown();

    /** Uploads of one report that may fail before it is given up. */
    static constexpr int MaxUploadTries = 3;

    /** Whether reports may go to this address: encrypted, or to this computer itself. */
    static bool IsUploadAddressAllowed(const juce::URL& url);

    /** The default delegate's upload, through the foundation's WebService; true when the service answered. */
    static bool PostWithWebService(const juce::URL& url, const juce::StringPairArray& fields,
                                   const juce::File& archive);

    /** Replaces the delegate (null restores the default); the caller keeps ownership. */
    static void SetDelegate(Delegate* delegate) noexcept;

    /** The program's name and version in the report; by default the report file's name and the application
        object's version. */
    static void SetProgram(const juce::String& name, const juce::String& version);

    /** The report's first lines, up to the "Time:" line, for this computer and user. */
    static juce::String _BuildLinesBeforeTime();

    /** The file beside the report that names the running program's log file, so that the next start can copy
        the log of a run that crashed. */
    static juce::File GetLogSourceFile();

    /** The file beside the report that counts its failed uploads. */
    static juce::File GetUploadTriesFile();

    static const char* const Separator;

private:
    static void _CopyCrashedRunsLog();
    /** True when the report is handled (sent, mailed); false when its upload failed. */
    static bool _Send(const juce::String& supportName);
    static void _Remove(const juce::File& file);
    static void _Install();
};
