/*
 * Keeps the list of existing WorkingThread objects and tells one listener about their life cycle.
 * Objects enter and leave the list in the WorkingThread constructor and destructor. Listener calls
 * run under m_Lock, which WorkingThread also takes to report exits and kills.
 */
#include "protocol/CNMWorkingThreadManager.h"

#include "protocol/CNMWorkingThread.h"

#include <algorithm>
#include <mutex>

namespace CNM
{

WorkingThreadManager* WorkingThreadManager::m_pInstance = nullptr;

WorkingThreadManager* WorkingThreadManager::getInstance()
{
    static std::once_flag once;
    std::call_once(once, [] { m_pInstance = new WorkingThreadManager(); });
    return m_pInstance;
}

void WorkingThreadManager::SetListener(Listener* listener)
{
    // Waits for a callback running on another thread, so the previous listener gets no calls from
    // there once this returns.
    ScopedLock l(m_Lock);
    m_pListener = listener;
}

void WorkingThreadManager::NotifyThreadLoopEntry(WorkingThread* thread)
{
    ScopedLock l(m_Lock);
    if (m_pListener != nullptr)
        m_pListener->WTM_OnThreadLoopEntry(thread);
}

void WorkingThreadManager::_Register(WorkingThread* thread)
{
    ScopedLock l(m_Lock);
    m_Threads.push_back(thread);
    // Called from the base constructor: the subclass part does not exist yet, so the listener must
    // not rely on it.
    if (m_pListener != nullptr)
        m_pListener->WTM_OnThreadRegister(thread);
}

void WorkingThreadManager::_Unregister(WorkingThread* thread)
{
    ScopedLock l(m_Lock);
    m_Threads.erase(std::remove(m_Threads.begin(), m_Threads.end(), thread), m_Threads.end());
    if (m_pListener != nullptr)
        m_pListener->WTM_OnThreadUnregister(thread);
}

} // namespace CNM
