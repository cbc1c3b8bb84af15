#pragma once

#include "foundation/ThrottledUpdater.h"

class ThrottledNotificationBroadcaster;

/** Told by a ThrottledNotificationBroadcaster, on the message thread. */
class ThrottledNotificationListener
{
public:
    virtual ~ThrottledNotificationListener() = default;
    virtual void OnThrottledNotification(ThrottledNotificationBroadcaster* broadcaster) = 0;
};

/** A throttled updater that tells a list of listeners, the last added first. */
class ThrottledNotificationBroadcaster : public ThrottledUpdater
{
public:
    ThrottledNotificationBroadcaster(const juce::String& name, ThrottleTimeSpan span);
    ~ThrottledNotificationBroadcaster() override;

    /** A listener already present is not added twice. */
    void AddNotificationListener(ThrottledNotificationListener* listener);
    /** A notification in progress skips the listener from then on. */
    void RemoveNotificationListener(ThrottledNotificationListener* listener);
    /** True while at least one listener is registered. */
    bool HasNotificationListeners() const { return ! m_Listeners.isEmpty(); }

    void HandleThrottleUpdater() override;

private:
    juce::ListenerList<ThrottledNotificationListener> m_Listeners;
};
