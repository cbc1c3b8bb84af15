// A program that starts the crash reporter as the tool does and then crashes (or ends) as its arguments say.
//   CrashProbe <data folder> <segv|abort|thread-segv|thread-abort|exit> [answers]
// answers: the offer's results in order, joined by commas (1 view, 2 send, 0 no). The reporter's delegate
// prints what it was asked to do on stdout, one line each: "ASK", "VIEW", "POST <fields> archive=<names>".
#include "foundation/NSLogger.h"
#include "tool/crash/NSCrashReporter.h"

#include <csignal>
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

    void PostReport(const juce::URL& url, const juce::StringPairArray& fields, const juce::File& archive) override
    {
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
