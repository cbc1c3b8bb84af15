/*
 * Appends time-stamped events to the end of one array under m_Lock and turns the index round for
 * readers, who count positions from the newest event. Add drops the oldest entries past the limit
 * and then triggers the throttled notification. A position a reader holds therefore points to a
 * newer event once another one is added.
 */
#include "network/NetworkModelEventLog.h"

namespace
{
// Indexed by the EventLogType value, so the order must match the enum.
const char* const typeTexts[] = {
    "",
    "NewRemoteApp",
    "RemoteAppLost",
    "RemoteAppPresenceConfirmation",
    "RemoteAppStatusChange",
    "RemoteAppPresenceStatusChange",
    "RemoteAppCnCAddressChange",
};
} // namespace

NetworkModelEventLog::NetworkModelEventLog() : ThrottledNotificationBroadcaster("NetworkModelEventLog", TTS_100ms) {}

NetworkModelEventLog::~NetworkModelEventLog()
{
    // The manager must no longer serve the log once its events start to go.
    _SetClosing();
    const juce::ScopedLock sl(m_Lock);
    m_Events.clear();
}

void NetworkModelEventLog::Add(EventLogType type, const juce::String& source, const juce::String& details)
{
    {
        const juce::ScopedLock sl(m_Lock);
        if (! HasNotificationListeners())
        {
            // Nobody looks: the record costs nothing while the diagnostics window is closed.
            if (! m_Events.isEmpty())
                m_Events.clear();
            return;
        }

        m_Events.add(new NetworkModelEvent(juce::Time::currentTimeMillis(), type, source, details));
        while (m_Events.size() > maxEvents)
            m_Events.remove(0);
    }
    TriggerUpdate();
}

NetworkModelEvent NetworkModelEventLog::Get(int position) const
{
    const juce::ScopedLock sl(m_Lock);
    const int count = m_Events.size();
    if (position < 0 || position >= count)
        return {};
    return *m_Events.getUnchecked(count - 1 - position);
}

int NetworkModelEventLog::GetIndexOfTime(juce::Time time) const
{
    const auto wanted = time.toMilliseconds();
    const juce::ScopedLock sl(m_Lock);
    const int count = m_Events.size();
    if (count == 0)
        return -1;

    // Narrows the range from lo up to but not including hi, which relies on ascending times. With
    // times 10, 20, 30 and 25 wanted, lo moves to 1 and hi to 2; mid then equals lo, and the
    // result is 3 - 1 - 1 = 1. A time before the oldest event leaves lo at 0, which gives the
    // oldest position.
    int lo = 0, hi = count;
    for (;;)
    {
        if (m_Events.getUnchecked(lo)->m_Time == wanted)
            break;
        const int mid = (lo + hi) / 2;
        if (mid == lo)
            break;
        if (wanted < m_Events.getUnchecked(mid)->m_Time)
            hi = mid;
        else
            lo = mid;
    }
    return count - 1 - lo;
}

int NetworkModelEventLog::GetNumEvents() const
{
    const juce::ScopedLock sl(m_Lock);
    return m_Events.size();
}

juce::String NetworkModelEventLog::GetTypeText(int type)
{
    return type > 0 && type < (int) juce::numElementsInArray(typeTexts) ? typeTexts[type] : "";
}
