/*
 * Runs a three-phase cycle on a timer: compare the host's adapters, post a change, or rest. A
 * change is accepted as the new reference when it is seen and announced one tick later.
 */
#include "network/NetworkAdapterChangeDetector.h"

#include "foundation/MessageQueue.h"
#include "network/NetworkModel.h"

NetworkAdapterChangeDetector::NetworkAdapterChangeDetector() : SharedTimer("NetworkAdapterChangeDetector")
{
    m_PreviousInterfaces.Reset();
    m_CurrentInterfaces = m_PreviousInterfaces;
}

NetworkAdapterChangeDetector::NetworkAdapterChangeDetector(const CNM::NetworkInterfaceList& hosts)
    : SharedTimer("NetworkAdapterChangeDetector"), m_PreviousInterfaces(hosts), m_CurrentInterfaces(hosts)
{
}

bool NetworkAdapterChangeDetector::IsSameInterfaceSet(CNM::NetworkInterfaceList& current,
                                                      CNM::NetworkInterfaceList& previous)
{
    // With equal counts and distinct names, finding each current name in the previous list is
    // enough; no search the other way is needed.
    if (current.GetInterfaceCount() != previous.GetInterfaceCount())
        return false;
    for (int i = 0; i < current.GetInterfaceCount(); ++i)
    {
        const auto name = current.GetInterface(i)->GetAdapterFullName().std();
        bool found = false;
        for (int j = 0; j < previous.GetInterfaceCount() && ! found; ++j)
            found = previous.GetInterface(j)->GetAdapterFullName().std() == name;
        if (! found)
            return false;
    }
    return true;
}

void NetworkAdapterChangeDetector::sharedTimerCallback()
{
    switch (m_Phase)
    {
        // With ticks at 2, 4, 6 and 8 s and a change at 5 s: compare, rest, compare and see it,
        // post.
        case Phase_Rest: m_Phase = Phase_Compare; break;

        case Phase_Post:
            MessageQueue::QueueMessage(new NetworkAdapterChangeDetectorMessage_OnChange());
            m_Phase = Phase_Compare;
            break;

        default:
            m_CurrentInterfaces.Reset();
            if (IsSameInterfaceSet(m_CurrentInterfaces, m_PreviousInterfaces))
            {
                m_Phase = Phase_Rest;
                break;
            }
            // The interfaces as they were before the change.
            NetworkModel::LogInfo("Engine", "Network interfaces",
                                  juce::String::fromUTF8(m_PreviousInterfaces.ToString().c_str()));
            m_Phase = Phase_Post;
            // Must follow the log line, which needs the old list. GetInterfaces() thus returns the
            // new set one tick before the message is queued.
            m_PreviousInterfaces = m_CurrentInterfaces;
            break;
    }
}
