#pragma once

#include "protocol/CNMCriticalSection.h"

#include <vector>

namespace CNM
{

class WorkingThread;

/** The process-wide registry of engine threads; reports their life to one listener.
    Every listener call is made with the manager's lock held. Never deleted. */
class WorkingThreadManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void WTM_OnThreadRegister(WorkingThread*) {}
        virtual void WTM_OnThreadUnregister(WorkingThread*) {}
        virtual void WTM_OnThreadLoopEntry(WorkingThread*) {}
        virtual void WTM_OnThreadLoopExit(WorkingThread*) {}
        virtual void WTM_OnThreadKilled(WorkingThread*) {}
        virtual void WTM_OnThreadStopped(WorkingThread*) {}
    };

    static WorkingThreadManager* getInstance();

    void SetListener(Listener* listener);
    void NotifyThreadLoopEntry(WorkingThread* thread);

    /** The registry, for callers that hold GetLock(); in construction order. */
    const CriticalSection& GetLock() const noexcept { return m_Lock; }
    const std::vector<WorkingThread*>& GetThreadsLocked() const noexcept { return m_Threads; }

    static WorkingThreadManager* m_pInstance;

private:
    friend class WorkingThread;
    WorkingThreadManager() = default;

    void _Register(WorkingThread* thread);
    void _Unregister(WorkingThread* thread);

    CriticalSection m_Lock;
    Listener* m_pListener = nullptr;
    std::vector<WorkingThread*> m_Threads;
};

} // namespace CNM
