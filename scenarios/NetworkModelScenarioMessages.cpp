/*
 * Builds the three bus messages that report a scenario's life and gives each a line of text as its
 * description. Each message keeps its own copy of the scenario name, so it does not depend on the
 * caller's string once it is queued.
 */
#include "scenarios/NetworkModelScenarioMessages.h"

#include "network/NetworkModelMessageTypes.h"

using namespace NetworkModelMessageTypes;

NetworkModelMessages_OnScenarioStart::NetworkModelMessages_OnScenarioStart(const juce::String& scenarioName)
    : MessageBaseClass(CategoryScenario, OnScenarioStart, "NetworkModelMessages_OnScenarioStart"),
      m_ScenarioName(scenarioName)
{
}

juce::String NetworkModelMessages_OnScenarioStart::GetDescription()
{
    return juce::String(GetName()) + " " + m_ScenarioName;
}

NetworkModelMessages_OnScenarioEnd::NetworkModelMessages_OnScenarioEnd(const juce::String& scenarioName, bool canceled)
    : MessageBaseClass(CategoryScenario, OnScenarioEnd, "NetworkModelMessages_OnScenarioEnd"),
      m_ScenarioName(scenarioName), m_bCanceled(canceled)
{
}

// The last word tells the two outcomes apart: a canceled NMDSTSID_Reset ends in "NMDSTSID_Reset
// CANCELED", a completed one in "NMDSTSID_Reset normal end".
juce::String NetworkModelMessages_OnScenarioEnd::GetDescription()
{
    return juce::String(GetName()) + " " + m_ScenarioName + " " + (m_bCanceled ? "CANCELED" : "normal end");
}

NetworkModelMessages_OnScenarioProgress::NetworkModelMessages_OnScenarioProgress(const juce::String& scenarioName)
    : MessageBaseClass(CategoryScenario, OnScenarioProgress, "NetworkModelMessages_OnScenarioProgress"),
      m_ScenarioName(scenarioName)
{
}

juce::String NetworkModelMessages_OnScenarioProgress::GetDescription()
{
    return juce::String(GetName()) + " " + m_ScenarioName;
}
