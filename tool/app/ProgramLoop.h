#pragma once

#include <functional>

namespace juce
{
class JUCEApplicationBase;
}

/** The tool's process entry: makes the application object and runs it as the framework's own entry does, with a
    message loop of its own. That loop ends once the quit message has been taken, also when a loop nested in one of
    its callbacks (a menu, a question) took it, and it never sleeps while the X connection holds events that were
    read already into Xlib's queue, where poll() cannot see them. Main thread; returns the exit status. */
int RunProgram(juce::JUCEApplicationBase* (*create)(), int argc, char* argv[]);

/** Calls its handler on the message thread as soon as a termination signal (platform/TerminationSignal.h) has
    come, in the program's loop and in any nested one, with no timer involved; once, as the signal asks the program
    to end. Message thread; made after the signal's flag is installed. */
class TerminationSignalListener
{
public:
    explicit TerminationSignalListener(std::function<void()> handler);
    ~TerminationSignalListener();

    /** False when the system gives no descriptor to wait on: the flag must be polled. */
    bool IsListening() const noexcept { return m_Descriptor >= 0; }

private:
    void _Stop();

    int m_Descriptor = -1;
    std::function<void()> m_Handler;

    TerminationSignalListener(const TerminationSignalListener&) = delete;
    TerminationSignalListener& operator=(const TerminationSignalListener&) = delete;
};
