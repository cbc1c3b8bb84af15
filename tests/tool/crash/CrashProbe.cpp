// A program that starts the crash reporter as the tool does and then crashes (or ends) as its arguments say.
//   CrashProbe <data folder> <segv|abort|thread-segv|thread-abort|caught|overflow|exit> [answers]
// answers: the offer's results in order, joined by commas (1 view, 2 send, 0 no). The reporter's delegate
// prints what it was asked to do on stdout, one line each: "ASK", "VIEW", "POST <fields> archive=<names>".
// PROBE_SERVICE replaces the report address; with PROBE_REAL_POST the report is really posted there (and
// "POSTED 1" or "POSTED 0" says whether the service answered).
#include "foundation/NSLogger.h"
#include "tool/crash/NSCrashReporter.h"

#include <csignal>
#include <stdexcept>
#include <cstdio>
#include <cstdlib>

namespace
{
class PrintingDelegate : public NSCrashReporter::Delegate
{
public:
    explicit PrintingDelegate(const juce::StringArray& answers) : m_Answers(answers) {}

    int AskToSend(const juce::String&, const juce::String& text) override
    {
        std::printf("ASK %s\n", text.replace("\n", "|").toRawUTF8());
        std::fflush(stdout);
        // Without a scripted answer the window would stay: an unknown result shows it again, so end there.
        // _Exit: the logger's threads still run, and static destructors would pull their objects away.
        if (m_Next >= m_Answers.size())
            std::_Exit(3);
        return m_Answers[m_Next++].getIntValue();
    }

    void ViewReport(const juce::File& report) override
    {
        std::printf("VIEW %s\n", report.getFileName().toRawUTF8());
        std::fflush(stdout);
    }

    bool PostReport(const juce::URL& url, const juce::StringPairArray& fields, const juce::File& archive) override
    {
        if (std::getenv("PROBE_REAL_POST") != nullptr)
        {
            const bool posted = NSCrashReporter::PostWithWebService(url, fields, archive);
            std::printf("POSTED %d\n", posted ? 1 : 0);
            std::fflush(stdout);
            return posted;
        }
        juce::String line = "POST " + url.toString(false);
        for (const auto& key : fields.getAllKeys())
            line << " " << key << "=" << fields[key].length();
        line << " archive=";
        if (archive != juce::File())
        {
            juce::ZipFile zip(archive);
            for (int i = 0; i < zip.getNumEntries(); ++i)
                line << zip.getEntry(i)->filename << ",";
        }
        std::printf("%s\n", line.toRawUTF8());
        // The report's text as posted, for the test to compare.
        std::printf("TXT %s\n", fields["txt"].replace("\r\n", "|").toRawUTF8());
        std::fflush(stdout);
        return true;
    }

    void ComposeMail(const juce::String& subject, const juce::String&, const juce::String&, const juce::File&) override
    {
        std::printf("MAIL %s\n", subject.toRawUTF8());
        std::fflush(stdout);
    }

private:
    juce::StringArray m_Answers;
    int m_Next = 0;
};

// Deep enough to pass any stack; the volatiles keep the compiler from making it a loop or an endless one.
volatile bool s_StopRecursion = false;

int Recurse(int depth)
{
    if (s_StopRecursion)
        return depth;
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + frame[0];
}

class CrashingThread : public juce::Thread
{
public:
    explicit CrashingThread(bool abort) : juce::Thread("Worker"), m_Abort(abort) {}
    void run() override
    {
        if (m_Abort)
            std::abort();
        *(volatile int*) 16 = 1;
    }

private:
    bool m_Abort;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const juce::File data(juce::String::fromUTF8(argv[1]));
    const juce::String mode(argv[2]);
    const juce::StringArray answers = juce::StringArray::fromTokens(argc > 3 ? argv[3] : "", ",", "");

    NSLogger logger(data, "Tarvik", "2.05.0030");
    const juce::File report = data.getChildFile("CrashLog").getChildFile("Tarvik.txt");
    NSCrashReporterFile = report;
    NSCrashLogFile = report.withFileExtension(".log");
    NSCrashDumpFile = report.withFileExtension(".dmp");
    NSCrashReportWebServiceUrl =
        std::getenv("PROBE_NO_SERVICE") != nullptr ? "" : "https://support.korvane.example/backend/wsreport.php";
    if (const char* service = std::getenv("PROBE_SERVICE"))
        NSCrashReportWebServiceUrl = service;
    NSCrashReportEmailSubject = "Crash";

    PrintingDelegate delegate(answers);
    NSCrashReporter::SetDelegate(&delegate);
    NSCrashReporter::SetProgram("Tarvik", "2.05.0030");
    NSCrashReporter::_Initialize("Korvane");
    std::printf("STARTED\n");
    std::fflush(stdout);

    NSLogger::Write(NSLogger::LevelInfo, "Probe", "Before the crash", mode);
    logger.Flush(2000);

    if (mode == "segv")
        *(volatile int*) 16 = 1;
    else if (mode == "caught")
    {
        // Exceptions the program handles itself are no crash.
        int caught = 0;
        for (int i = 0; i < 1000; ++i)
        {
            try
            {
                throw std::runtime_error("handled");
            }
            catch (const std::runtime_error&)
            {
                ++caught;
            }
        }
        std::printf("CAUGHT %d\n", caught);
    }
    else if (mode == "overflow")
        std::printf("%d\n", Recurse(0));
    else if (mode == "abort")
        std::abort();
    else if (mode == "thread-segv" || mode == "thread-abort")
    {
        CrashingThread thread(mode == "thread-abort");
        thread.startThread();
        thread.waitForThreadToExit(-1);
    }
    NSCrashReporter::SetDelegate(nullptr);
    return 0;
}
