// Makes the factory default configuration with the system itself and writes it to the file named on the
// command line (document/resources/FactoryDefault.rlns in the repository).
#include <iostream>

#include <juce_gui_basics/juce_gui_basics.h>

#include "document/FactoryDefaultDocument.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/ThrottledNotificationManager.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: document_make_factory_default OUT.rlns\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    SharedTimerManager timers;
    ThrottledNotificationManager throttles;

    auto document = FactoryDefaultDocument::Create();
    juce::MemoryBlock block;
    document->SaveToJSONString(block, true);

    const juce::File out(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1])));
    if (block.getSize() < 2 || ! out.replaceWithData(block.getData(), block.getSize() - 1))
    {
        std::cerr << "cannot write " << out.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "wrote " << out.getFullPathName() << " (" << (block.getSize() - 1) << " bytes)\n";
    return 0;
}
