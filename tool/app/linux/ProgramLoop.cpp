// Needs the framework's X11 declarations and its run loop's own interface, which only this file sees (compiled
// without the shared precompiled header, which leaves them out).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include "tool/app/ProgramLoop.h"

#include "platform/TerminationSignal.h"

#include <memory>
#include <poll.h>
#include <vector>

namespace juce
{
// The command line the framework's own entry hands to its application objects (getCommandLineParameters).
extern int juce_argc;
extern const char* const* juce_argv;
} // namespace juce

namespace
{
::Display* ConnectedDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

/** Whether Xlib holds events that the connection's descriptor no longer shows: a sync or a wait for a reply, on
    any callback of the loop, reads every event waiting on the connection into Xlib's queue. Sends what Xlib has
    buffered, as a client must before it sleeps. */
bool XEventsQueued(::Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xPending(display) > 0;
}

/** One round: the callbacks of the descriptors that are ready, after a sleep until one is, unless X events wait
    in Xlib's queue already. */
void DispatchNextEvents(std::vector<pollfd>& ready)
{
    if (::Display* display = ConnectedDisplay(); display != nullptr && XEventsQueued(display))
    {
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(ConnectionNumber(display));
        return;
    }
    // Asked afresh each round: a callback may have added or removed a descriptor.
    ready.clear();
    for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        ready.push_back({ fd, POLLIN, 0 });
    // Interrupted by a signal: the next round looks again.
    if (poll(ready.data(), (nfds_t) ready.size(), -1) <= 0)
        return;
    for (const auto& descriptor : ready)
        if (descriptor.revents != 0)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(descriptor.fd);
}

/** Until the quit message is taken. The framework's own loop asks whether its last round dispatched anything
    before it sleeps, and a loop nested in that round (a modal menu) leaves that answer "nothing": it then slept
    with the quit message taken, until the next X event. This loop asks for the quit message itself. */
void RunUntilQuit()
{
    auto* manager = juce::MessageManager::getInstance();
    std::vector<pollfd> ready;
    for (;;)
    {
        // Once the quit message is posted nothing else can be: one more round takes it unless a callback has.
        if (manager->hasStopMessageBeenSent() && ! manager->runDispatchLoopUntil(0))
            return;
        DispatchNextEvents(ready);
    }
}
} // namespace

int RunProgram(juce::JUCEApplicationBase* (*create)(), int argc, char* argv[])
{
    juce::juce_argc = argc;
    juce::juce_argv = argv;
    juce::JUCEApplicationBase::createInstance = create;

    juce::ScopedJuceInitialiser_GUI framework;
    const std::unique_ptr<juce::JUCEApplicationBase> application(create());
    if (application->initialiseApp())
        RunUntilQuit();
    return application->shutdownApp();
}

TerminationSignalListener::TerminationSignalListener(std::function<void()> handler)
    : m_Descriptor(platform::TerminationSignalDescriptor()), m_Handler(std::move(handler))
{
    if (m_Descriptor < 0)
        return;
    juce::LinuxEventLoop::registerFdCallback(m_Descriptor, [this](int) {
        // The descriptor stays readable: it leaves the loop before the handler may run a loop of its own.
        _Stop();
        const auto handler = m_Handler;
        handler();
    });
}

TerminationSignalListener::~TerminationSignalListener()
{
    _Stop();
}

void TerminationSignalListener::_Stop()
{
    if (m_Descriptor < 0)
        return;
    juce::LinuxEventLoop::unregisterFdCallback(m_Descriptor);
    m_Descriptor = -1;
}
