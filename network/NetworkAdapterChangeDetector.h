#pragma once

#include "foundation/MessageBaseClass.h"
#include "foundation/SharedTimer.h"
#include "network/NetworkModelMessageTypes.h"
#include "protocol/CNMNetworkInterface.h"

/** Posted once when the host's set of IPv4 adapters (names, addressing methods, addresses) changed. */
class NetworkAdapterChangeDetectorMessage_OnChange : public MessageBaseClass
{
public:
    NetworkAdapterChangeDetectorMessage_OnChange()
        : MessageBaseClass(NetworkModelMessageTypes::CategoryAdapters,
                           NetworkModelMessageTypes::NetworkAdapterChangeDetectorOnChange,
                           "NetworkAdapterChangeDetectorMessage_OnChange")
    {
    }
};

/** Watches the host's IPv4 adapters so that the network model can reconnect the engine and regroup the
    physical networks when they change. Each tick of its timer (2000 ms, started by the network model) either
    compares the host's adapters with those last accepted, posts the change seen at the previous tick, or
    rests: a change is posted one tick after it was seen, and the host is read every other tick. Message
    thread only. */
class NetworkAdapterChangeDetector : public SharedTimer
{
public:
    /** Reads the host's interfaces and accepts them. */
    NetworkAdapterChangeDetector();
    /** Accepts the host's interfaces as the caller has just read them. */
    explicit NetworkAdapterChangeDetector(const CNM::NetworkInterfaceList& hosts);

    /** The interfaces as last accepted. */
    const CNM::NetworkInterfaceList& GetInterfaces() const noexcept { return m_PreviousInterfaces; }

    void sharedTimerCallback() override;

    /** True when both lists hold the same adapter full names (the order does not matter). */
    static bool IsSameInterfaceSet(CNM::NetworkInterfaceList& current, CNM::NetworkInterfaceList& previous);

private:
    enum Phase
    {
        Phase_Compare = 0,
        Phase_Post = 1,
        Phase_Rest = 2
    };

    CNM::NetworkInterfaceList m_PreviousInterfaces;
    CNM::NetworkInterfaceList m_CurrentInterfaces;
    int m_Phase = Phase_Compare;
};
