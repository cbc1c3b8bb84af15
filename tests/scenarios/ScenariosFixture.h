#pragma once

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <memory>

#include "foundation/MessageQueue.h"
#include "foundation/NSLogger.h"
#include "foundation/SharedTimerManager.h"
#include "tests/support/MessageLoop.h"
#include "tests/support/TempFolder.h"

namespace scenariostest
{
/** The foundation services on a message loop, with the log and the maker's folder in a temporary folder. */
class ScenariosTest : public ::testing::Test
{
protected:
    ScenariosTest()
    {
        m_Logger = std::make_unique<NSLogger>(Folder().getChildFile("log"), "ScenariosTest", "1.00.0001");
        m_Timers = std::make_unique<SharedTimerManager>();
        m_Bus = std::make_unique<MessageQueue>();
    }

    ~ScenariosTest() override
    {
        m_Bus.reset();
        m_Timers.reset();
        m_Logger.reset();
    }

    juce::File Folder() const { return juce::File(m_Folder.Path().string()); }

    /** The logged lines whose event field is `event`. */
    juce::StringArray LogLines(const juce::String& event)
    {
        m_Logger->Flush(5000);
        juce::StringArray found;
        for (const auto& line : juce::StringArray::fromLines(m_Logger->getLogFile().loadFileAsString()))
            if (line.contains(";" + event + ";"))
                found.add(line);
        return found;
    }

    testsupport::MessageLoop m_Loop;
    testsupport::TempFolder m_Folder { "scenarios" };
    std::unique_ptr<NSLogger> m_Logger;
    std::unique_ptr<SharedTimerManager> m_Timers;
    std::unique_ptr<MessageQueue> m_Bus;
};
} // namespace scenariostest
