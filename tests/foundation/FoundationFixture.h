#pragma once

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <memory>

#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/SharedTimerManager.h"
#include "foundation/ThrottledNotificationManager.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"

namespace foundationtest
{
/** The services the foundation classes stand on, in the order the programs create them, on a message loop,
    with the log in a temporary folder. */
class FoundationTest : public ::testing::Test
{
protected:
    FoundationTest()
    {
        m_Logger = std::make_unique<NSLogger>(DataFolder(), "FoundationTest", "1.00.0001");
        m_Timers = std::make_unique<SharedTimerManager>();
        m_Throttles = std::make_unique<ThrottledNotificationManager>();
        m_Bus = std::make_unique<MessageQueue>();
    }

    ~FoundationTest() override
    {
        m_Bus.reset();
        m_Throttles.reset();
        m_Timers.reset();
        m_Logger.reset();
    }

    juce::File DataFolder() const { return juce::File(m_Folder.Path().string()); }

    /** Everything logged so far. */
    juce::String LogText()
    {
        m_Logger->Flush(5000);
        return m_Logger->getLogFile().loadFileAsString();
    }

    /** The logged lines whose event field is `event`. */
    juce::StringArray LogLines(const juce::String& event)
    {
        juce::StringArray found;
        for (const auto& line : juce::StringArray::fromLines(LogText()))
            if (line.contains(";" + event + ";"))
                found.add(line);
        return found;
    }

    testsupport::MessageLoop m_Loop;
    testsupport::TempFolder m_Folder { "foundation" };
    std::unique_ptr<NSLogger> m_Logger;
    std::unique_ptr<SharedTimerManager> m_Timers;
    std::unique_ptr<ThrottledNotificationManager> m_Throttles;
    std::unique_ptr<MessageQueue> m_Bus;
};
} // namespace foundationtest
