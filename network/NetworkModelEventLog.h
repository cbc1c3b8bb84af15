#pragma once

#include <juce_core/juce_core.h>

#include "foundation/ThrottledNotificationBroadcaster.h"

/** What the engine reported about a remote application. */
enum EventLogType
{
    ELT_None = 0,
    ELT_NewRemoteApp = 1,
    ELT_RemoteAppLost = 2,
    ELT_RemoteAppPresenceConfirmation = 3,
    ELT_RemoteAppStatusChange = 4,
    ELT_RemoteAppPresenceStatusChange = 5,
    ELT_RemoteAppCnCAddressChange = 6
};

/** One entry of the event log: a plain value. */
class NetworkModelEvent
{
public:
    NetworkModelEvent() = default;
    NetworkModelEvent(juce::int64 time, int type, const juce::String& source, const juce::String& details)
        : m_Time(time), m_Type(type), m_Source(source), m_Details(details)
    {
    }
    NetworkModelEvent(const NetworkModelEvent&) = default;
    NetworkModelEvent& operator=(const NetworkModelEvent&) = default;
    virtual ~NetworkModelEvent() = default;

    juce::int64 m_Time = 0; ///< milliseconds since 1970 when the event was added
    int m_Type = ELT_None;  ///< an EventLogType
    juce::String m_Source;  ///< as a rule the remote application's instance name
    juce::String m_Details;
};

/** The time-ordered record of the engine's reports for the diagnostics window's events tab. Events are kept
    only while someone listens: without a listener, adding an event clears the log instead. Listeners hear of
    new events on the message thread, at most every 100 ms. Add, Get and GetIndexOfTime go through the log's
    lock, so that other threads may read it too. */
class NetworkModelEventLog : public ThrottledNotificationBroadcaster
{
public:
    /** The oldest events go beyond this many. */
    static constexpr int maxEvents = 300000;

    NetworkModelEventLog();
    ~NetworkModelEventLog() override;

    /** Appends an event stamped with the current time, or empties the log while nobody listens. */
    void Add(EventLogType type, const juce::String& source, const juce::String& details);

    /** A copy of the event at `position` counted from the newest (0); an empty event outside the list. */
    NetworkModelEvent Get(int position) const;

    /** The position, counted from the newest as in Get, of the event with that time; when none has exactly
        that time, of the last event (oldest first) whose time the search reached below it. -1 when the log
        is empty. */
    int GetIndexOfTime(juce::Time time) const;

    int GetNumEvents() const;

    /** The diagnostics window's text of a type; empty for a value outside the table. */
    static juce::String GetTypeText(int type);

private:
    juce::CriticalSection m_Lock;                 // guards m_Events
    juce::OwnedArray<NetworkModelEvent> m_Events; // oldest first

    JUCE_DECLARE_NON_COPYABLE(NetworkModelEventLog)
};
