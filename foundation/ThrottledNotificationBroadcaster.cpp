/*
 * Passes a throttled update on to the registered listeners. They are held as plain pointers, not
 * owned, so a listener must be removed before it is destroyed. The destructor calls _SetClosing
 * before it empties the list.
 */
#include "foundation/ThrottledNotificationBroadcaster.h"

ThrottledNotificationBroadcaster::ThrottledNotificationBroadcaster(const juce::String& name, ThrottleTimeSpan span)
    : ThrottledUpdater(name, span)
{
}

ThrottledNotificationBroadcaster::~ThrottledNotificationBroadcaster()
{
    _SetClosing();
    m_Listeners.clear();
}

void ThrottledNotificationBroadcaster::AddNotificationListener(ThrottledNotificationListener* listener)
{
    m_Listeners.add(listener);
}

void ThrottledNotificationBroadcaster::RemoveNotificationListener(ThrottledNotificationListener* listener)
{
    m_Listeners.remove(listener);
}

void ThrottledNotificationBroadcaster::HandleThrottleUpdater()
{
    m_Listeners.call([this](ThrottledNotificationListener& l) { l.OnThrottledNotification(this); });
}
