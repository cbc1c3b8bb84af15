#pragma once

#include "foundation/StateMachine.h"
#include "network/NetworkModelDevice.h"

class NetworkModelDeviceScenarios;

/** The base of every scenario task: a `StateMachine_Task` of the runner that may follow device events while it
    runs. The runner's device events reach only its current task; this base ignores them. Message thread. */
class NMDST_BaseTask : public StateMachine_Task
{
public:
    NMDST_BaseTask(int id, NetworkModelDeviceScenarios* scenarios);

    virtual void OnRemoteAppPresenceStatusChange(NetworkModelDevice::Ptr) {}
    virtual void OnNewRemoteApp(NetworkModelDevice::Ptr) {}
    virtual void OnRemoteAppLost(CNM::ReferenceCountedObjectPointer<CNM::RemoteApp>) {}

protected:
    NetworkModelDeviceScenarios* const m_pScenarios;
};
