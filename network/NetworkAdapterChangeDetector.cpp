#include "network/NetworkAdapterChangeDetector.h"

NetworkAdapterChangeDetector::NetworkAdapterChangeDetector() : SharedTimer("NetworkAdapterChangeDetector")
{
    m_Interfaces.Reset();
}

void NetworkAdapterChangeDetector::sharedTimerCallback()
{
    m_Interfaces.Reset();
}
