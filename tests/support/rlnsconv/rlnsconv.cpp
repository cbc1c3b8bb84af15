// rlnsconv IN.rlns OUT.rlns   loads IN through the configuration document and saves it to OUT on the tool's
//                             save path (the system takes OUT's file name, as with save-as);
// rlnsconv --check IN.rlns    loads IN and prints the sanity-check report of the load.
// Runs in the developers' working mode, so that the factory default can be written too.
// Exit status 0 on success, 1 with a message when loading or saving failed, 2 for wrong arguments.
#include <iostream>

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/SystemFile.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/ThrottledNotificationManager.h"
#include "foundation/WorkingModeMonitor.h"

namespace
{
int Usage()
{
    std::cerr << "usage: rlnsconv IN.rlns OUT.rlns\n"
                 "       rlnsconv --check IN.rlns\n";
    return 2;
}

juce::File Argument(const char* text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(text));
}

int Run(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const bool check = juce::String(argv[1]) == "--check";

    const auto in = Argument(argv[check ? 2 : 1]);
    SystemFile::Ptr document = new SystemFile();
    if (! document->LoadFromJSONFile(in, false))
    {
        std::cerr << "rlnsconv: cannot load " << in.getFullPathName() << ": " << document->GetLastLoadError() << "\n";
        return 1;
    }

    if (check)
    {
        const auto& report = document->GetSanityCheckReport();
        if (report.isNotEmpty())
            std::cout << report << "\n";
        return 0;
    }

    const auto out = Argument(argv[2]);
    if (! document->SaveToJSONFile(out, false))
    {
        std::cerr << "rlnsconv: cannot save " << out.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    folder.createDirectory();

    int result = 0;
    {
        SharedTimerManager timers;
        ThrottledNotificationManager throttles;
        folder.getChildFile("_m_.m").replaceWithText("074");
        WorkingModeMonitor workingMode(folder);
        result = Run(argc, argv);
    }
    folder.deleteRecursively();
    return result;
}
