#include "tool/app/ProgramLoop.h"

#include <juce_events/juce_events.h>

int RunProgram(juce::JUCEApplicationBase* (*create)(), int, char*[])
{
    // The toolkit's own entry and loop: the Windows loop asks for the quit message on every round, also after a
    // nested loop took it, and reads the wide command line itself.
    juce::JUCEApplicationBase::createInstance = create;
    return juce::JUCEApplicationBase::main();
}

TerminationSignalListener::TerminationSignalListener(std::function<void()> handler) : m_Handler(std::move(handler))
{
    // The console's handler runs on a thread of the system's: there is no descriptor, the flag is polled.
}

TerminationSignalListener::~TerminationSignalListener()
{
    _Stop();
}

void TerminationSignalListener::_Stop()
{
    m_Descriptor = -1;
}
