#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The runner of multi-device scenarios: the table of scenarios, each a named sequence of task ids. One runner
    per process (m_pInstance), a member of the network model. The tasks themselves join the runner with the
    scenario work; until then the runner only knows its table. Message thread. */
class NetworkModelDeviceScenarios
{
public:
    struct Scenario
    {
        int id;
        const char* name;
        std::vector<int> tasks;
    };

    NetworkModelDeviceScenarios();
    ~NetworkModelDeviceScenarios();

    const std::vector<Scenario>& GetScenarios() const noexcept { return m_Scenarios; }

    static NetworkModelDeviceScenarios* m_pInstance;

private:
    std::vector<Scenario> m_Scenarios;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDeviceScenarios)
};
