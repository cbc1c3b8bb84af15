/*
 * Describes the machine's IPv4 interfaces, keeps them as a sorted list, and forwards log and
 * traffic events of an interface to an optional monitor. Reset() refills the list from the
 * platform query and sorts it by display name. One lock, g_NWItfCS, guards the monitor pointers of
 * all instances, and callbacks run while it is held, so a slow monitor holds up events on other
 * interfaces too.
 */
#include "protocol/CNMNetworkInterface.h"

#include "platform/NetworkInterfaces.h"

#include <algorithm>

namespace CNM
{

CriticalSection g_NWItfCS;

// Copies only the description; a monitor stays with the instance it was set on.
NetworkInterface::NetworkInterface(const NetworkInterface& other)
    : m_DHCP(other.m_DHCP), m_Address(other.m_Address), m_Mask(other.m_Mask), m_Network(other.m_Network),
      m_Name(other.m_Name)
{
}

NetworkInterface& NetworkInterface::operator=(const NetworkInterface& other)
{
    if (this != &other)
    {
        ScopedLock l(g_NWItfCS);
        m_DHCP = other.m_DHCP;
        m_Address = other.m_Address;
        m_Mask = other.m_Mask;
        m_Network = other.m_Network;
        m_Name = other.m_Name;
        // The target loses its own monitor and does not take over the other's.
        m_pMonitor = nullptr;
        m_Watched = false;
    }
    return *this;
}

NetworkInterface::~NetworkInterface()
{
    // Waits for a callback in progress on another thread, which still uses this object.
    ScopedLock l(g_NWItfCS);
    m_pMonitor = nullptr;
    m_Watched = false;
}

String NetworkInterface::GetAdapterFullName() const
{
    String kind = m_DHCP == 1 ? "DHCP, " : "Fixed IP, ";
    if (m_Address.m_Bytes[0] == 169 && m_Address.m_Bytes[1] == 254)
        kind = "Auto IP, ";
    return m_Name + " [" + kind + m_Address.toString() + "]";
}

void NetworkInterface::SetMonitor(MonitoringListener* monitor)
{
    // Once a call with nullptr returns, this instance has no callback to the old monitor running
    // on another thread and starts no new one.
    ScopedLock l(g_NWItfCS);
    m_pMonitor = monitor;
    m_Watched.store(monitor != nullptr, std::memory_order_release);
}

NetworkInterface::MonitoringListener* NetworkInterface::GetMonitor() const
{
    ScopedLock l(g_NWItfCS);
    return m_pMonitor;
}

void NetworkInterface::Monitor_Log(const String& text) const
{
    if (! IsWatched())
        return;
    ScopedLock l(g_NWItfCS);
    // Tested again under the lock, because the monitor may have been removed since IsWatched();
    // the other Monitor_ methods follow the same pattern.
    if (m_pMonitor != nullptr)
        m_pMonitor->NetworkInterfaceMonitoring_Log(this, text);
}

void NetworkInterface::Monitor_UDPReceived(BaseMsg* msg, const InstanceID& sender) const
{
    if (! IsWatched())
        return;
    ScopedLock l(g_NWItfCS);
    if (m_pMonitor != nullptr)
        m_pMonitor->NetworkInterfaceMonitoring_UDPReceived(this, msg, sender);
}

void NetworkInterface::Monitor_UDPSent(BaseMsg* msg, bool multicast, const String& destination) const
{
    if (! IsWatched())
        return;
    ScopedLock l(g_NWItfCS);
    if (m_pMonitor != nullptr)
        m_pMonitor->NetworkInterfaceMonitoring_UDPSent(this, msg, multicast, destination);
}

void NetworkInterface::Monitor_TCPReceived(BaseRemoteApp* app, BaseMsg* msg) const
{
    if (! IsWatched())
        return;
    ScopedLock l(g_NWItfCS);
    if (m_pMonitor != nullptr)
        m_pMonitor->NetworkInterfaceMonitoring_TCPReceived(this, app, msg);
}

void NetworkInterface::Monitor_TCPSend(BaseRemoteApp* app, BaseMsg* msg) const
{
    if (! IsWatched())
        return;
    ScopedLock l(g_NWItfCS);
    if (m_pMonitor != nullptr)
        m_pMonitor->NetworkInterfaceMonitoring_TCPSend(this, app, msg);
}

NetworkInterface* NetworkInterfaceList::GetInterface(int index)
{
    if (index < 0 || index >= (int) m_Interfaces.size())
        return nullptr;
    return &m_Interfaces[(size_t) index];
}

void NetworkInterfaceList::Reset(bool)
{
    // Pointers returned earlier by GetInterface() end here. If the query fails, the list stays
    // empty.
    m_Interfaces.clear();
    Native_Network_FindAllInterfaces(m_Interfaces, false);
    Sort();
}

void NetworkInterfaceList::Sort()
{
    std::sort(m_Interfaces.begin(), m_Interfaces.end(), [](const NetworkInterface& a, const NetworkInterface& b) {
        return a.GetAdapterFullName().compareNatural(b.GetAdapterFullName()) < 0;
    });
}

String NetworkInterfaceList::ToString() const
{
    String s;
    for (size_t i = 0; i < m_Interfaces.size(); ++i)
    {
        if (i > 0)
            s += "; ";
        s += m_Interfaces[i].GetAdapterFullName();
    }
    return s;
}

void Native_Network_FindAllInterfaces(std::vector<NetworkInterface>& result, bool includeInactive, bool)
{
    std::vector<platform::IPv4Interface> found;
    if (! platform::FindIPv4Interfaces(found, includeInactive))
        return;

    for (const auto& f : found)
    {
        NetworkInterface itf;
        itf.m_Name = String(f.deviceName) + " " + String(f.serviceName);
        itf.m_Address = IPAddress(f.address);
        itf.m_Mask = IPAddress(f.mask);
        itf.m_Network = itf.m_Address & itf.m_Mask;
        itf.m_DHCP = f.dhcp ? 1 : 0;

        // One interface per address: the first one listed wins.
        const bool known = std::any_of(result.begin(), result.end(),
                                       [&](const NetworkInterface& e) { return e.m_Address == itf.m_Address; });
        // The check also covers entries that were in result before the call, since new ones are
        // appended to them.
        if (! known)
            result.push_back(itf);
    }
}

} // namespace CNM
