// Fuzz entry for the help-file loader: the input is the blob inside a ".khlp" archive (one stored entry), or,
// built with HELP_FUZZ_WHOLE_ARCHIVE, the whole archive as it came from the download service.
// Whatever the lengths and counts say, loading must stay inside the blob, finish, and leave a help file whose
// items are in id order and whose look-ups work.

#include "widgets/help/HelpDataFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <limits>

namespace
{
/** JUCE started once for the whole run and never shut down (its statics outlive any order we could pick). */
struct Setup
{
    Setup()
    {
        juce::initialiseJuce_GUI();
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        HelpDataFile::SetFailureReporter([](const juce::File&) {});
        file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getChildFile("help-fuzz-" + juce::String(juce::Random::getSystemRandom().nextInt64()) + ".khlp");
    }

    juce::File file;
};

Setup* g_Setup = nullptr;

Setup& GetSetup()
{
    if (g_Setup == nullptr)
        g_Setup = new Setup();
    return *g_Setup;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GetSetup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto& setup = GetSetup();
#if HELP_FUZZ_WHOLE_ARCHIVE
    if (! setup.file.replaceWithData(data, size))
        abort();
#else
    {
        juce::ZipFile::Builder builder;
        builder.addEntry(new juce::MemoryInputStream(data, size, true), 0, "data", juce::Time(2024, 0, 1, 0, 0));
        juce::FileOutputStream out(setup.file);
        out.setPosition(0);
        out.truncate();
        builder.writeToStream(out, nullptr);
    }
#endif

    HelpDataFile help;
    help.load(setup.file);
    setup.file.deleteFile();

    int previous = std::numeric_limits<int>::min();
    for (auto* item : help.GetHelpItems())
    {
        if (item->id < previous)
            abort();
        previous = item->id;
        if (help.FindHelpItem(item->id) == nullptr)
            abort();
    }
    for (auto* overlay : help.GetOverlayDescriptions())
        if (help.FindOverlayDescription(overlay->id) == nullptr || overlay->helpIds.size() > 65535)
            abort();
    for (int id = 1; id <= 16; ++id)
        help.Get("hres://" + juce::String(id));
    return 0;
}
