#pragma once

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace testsupport
{
/** Makes the calling thread JUCE's message thread for the lifetime of the object, and runs its loop on demand.
    Needs no display: only the event queue is started. */
class MessageLoop
{
public:
    MessageLoop();
    ~MessageLoop();

    /** Dispatches messages until the condition holds or the time-out passes; the condition's last value. */
    bool RunUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

    /** Dispatches messages for the given time. */
    void RunFor(int milliseconds);

private:
    juce::ScopedJuceInitialiser_GUI m_Juce;
};

/** A test whose body runs on the message thread, with the loop at hand. */
class MessageLoopTest : public ::testing::Test
{
protected:
    MessageLoop m_Loop;
};
} // namespace testsupport
