// Arbitrary bytes as a ".rlns" file: LoadFromJSONFile either refuses them, leaving the document as it was,
// or loads a document that then builds, saves and loads again without a fault.
#include <cstddef>
#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/SystemFile.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/ThrottledNotificationManager.h"

namespace
{
struct Services
{
    // A message manager for the shared timers' thread to post to (nothing dispatches it).
    juce::ScopedJuceInitialiser_GUI juce;
    SharedTimerManager timers;
    ThrottledNotificationManager throttles;
    juce::File folder { juce::File::createTempFile("document-fuzz") };

    Services() { folder.createDirectory(); }
    ~Services() { folder.deleteRecursively(); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services services;
    // Written through a stream: replaceWithData would delete the file for an empty input.
    const auto input = services.folder.getChildFile("input.rlns");
    input.deleteFile();
    {
        juce::FileOutputStream out(input);
        if (! out.openedOk() || ! out.write(data, size))
            return 0;
    }

    SystemFile::Ptr document = new SystemFile();
    document->m_SystemName = "untouched";
    if (! document->LoadFromJSONFile(input, false))
    {
        if (document->m_SystemName != "untouched")
            __builtin_trap();
        return 0;
    }

    juce::MemoryBlock block;
    document->SaveToJSONString(block, false);
    const auto output = services.folder.getChildFile("output.rlns");
    if (! output.replaceWithData(block.getData(), block.getSize() > 0 ? block.getSize() - 1 : 0))
        return 0;

    // What the document wrote must load again.
    SystemFile::Ptr again = new SystemFile();
    if (! again->LoadFromJSONFile(output, false))
        __builtin_trap();
    return 0;
}
