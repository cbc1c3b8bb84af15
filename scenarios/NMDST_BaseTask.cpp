/*
 * Hands the runner to the state machine base and also keeps it under its own type for the tasks.
 */
#include "scenarios/NMDST_BaseTask.h"

#include "scenarios/NetworkModelDeviceScenarios.h"

NMDST_BaseTask::NMDST_BaseTask(int id, NetworkModelDeviceScenarios* scenarios)
    : StateMachine_Task(id, scenarios), m_pScenarios(scenarios)
{
}
