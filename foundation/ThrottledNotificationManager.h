#pragma once

#include <juce_core/juce_core.h>

#include "foundation/SharedTimer.h"
#include "foundation/ThrottledUpdater.h"

/** Serves every ThrottledUpdater of the process with one 20 ms shared timer that runs only while some update
    is pending. One manager per process (m_pTNMInstance), owned by the common services. */
class ThrottledNotificationManager
{
public:
    ThrottledNotificationManager();
    ~ThrottledNotificationManager();

    /** True while the 20 ms loop runs. */
    bool IsLoopRunning() const { return m_LocalTimer.IsArmed(); }

    static ThrottledNotificationManager* m_pTNMInstance;

private:
    friend class ThrottledUpdater;

    class LocalTimer : public SharedTimer
    {
    public:
        explicit LocalTimer(ThrottledNotificationManager& manager)
            : SharedTimer("ThrottledNotificationManager"), m_Manager(manager)
        {
        }
        void sharedTimerCallback() override { m_Manager._OnTimer(); }

    private:
        ThrottledNotificationManager& m_Manager;
    };

    void _Register(ThrottledUpdater* updater);
    void _Unregister(ThrottledUpdater* updater);
    void _StartLoop();
    void _OnTimer();

    juce::ReadWriteLock m_RegistryLock; // guards m_Registry; read for a whole pass
    juce::Array<ThrottledUpdater*> m_Registry;
    LocalTimer m_LocalTimer { *this };

    JUCE_DECLARE_NON_COPYABLE(ThrottledNotificationManager)
};
