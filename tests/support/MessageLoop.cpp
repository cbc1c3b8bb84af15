#include "tests/support/MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
MessageLoop::MessageLoop()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

MessageLoop::~MessageLoop()
{
    // Let anything posted during the test run before JUCE shuts down, so no callback outlives its object.
    RunFor(0);
}

bool MessageLoop::RunUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

void MessageLoop::RunFor(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}
} // namespace testsupport
