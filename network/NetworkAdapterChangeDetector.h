#pragma once

#include "foundation/SharedTimer.h"
#include "protocol/CNMNetworkInterface.h"

/** Watches the host's IPv4 adapters: reads them when it is built and keeps the list the network model logs.
    Its 2000 ms timer, started by the network model, runs on the message thread. */
class NetworkAdapterChangeDetector : public SharedTimer
{
public:
    NetworkAdapterChangeDetector();

    const CNM::NetworkInterfaceList& GetInterfaces() const noexcept { return m_Interfaces; }

    void sharedTimerCallback() override;

private:
    CNM::NetworkInterfaceList m_Interfaces;
};
