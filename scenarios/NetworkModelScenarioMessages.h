#pragma once

#include "foundation/MessageBaseClass.h"

/** The life of a scenario on the bus (category 12): its start, its end and each run of one of its tasks. Each
    carries the scenario's name. Posted by the scenario runner on the message thread. */
class NetworkModelMessages_OnScenarioStart : public MessageBaseClass
{
public:
    explicit NetworkModelMessages_OnScenarioStart(const juce::String& scenarioName);
    juce::String GetDescription() override;

    const juce::String m_ScenarioName;
};

class NetworkModelMessages_OnScenarioEnd : public MessageBaseClass
{
public:
    NetworkModelMessages_OnScenarioEnd(const juce::String& scenarioName, bool canceled);
    juce::String GetDescription() override;

    const juce::String m_ScenarioName;
    const bool m_bCanceled;
};

class NetworkModelMessages_OnScenarioProgress : public MessageBaseClass
{
public:
    explicit NetworkModelMessages_OnScenarioProgress(const juce::String& scenarioName);
    juce::String GetDescription() override;

    const juce::String m_ScenarioName;
};
