#pragma once

#include "protocol/CNMArray.h"
#include "protocol/CNMCriticalSection.h"
#include "protocol/CNMIPAddress.h"
#include "protocol/CNMInstanceID.h"
#include "protocol/CNMString.h"

#include <atomic>
#include <vector>

namespace CNM
{

class BaseMsg;
class BaseRemoteApp;

/** Guards the monitor pointer of every NetworkInterface; held around every monitor call. */
extern CriticalSection g_NWItfCS;

/** One IPv4 interface of the host. A plain value: copies carry no monitor. */
class NetworkInterface
{
public:
    /** A traffic watcher for one interface (the diagnostics view); called on the thread that
        did the work, with g_NWItfCS held, so it must only record. */
    class MonitoringListener
    {
    public:
        virtual ~MonitoringListener() = default;
        virtual void NetworkInterfaceMonitoring_Log(const NetworkInterface* itf, const String& text) = 0;
        virtual void NetworkInterfaceMonitoring_UDPReceived(const NetworkInterface* itf, BaseMsg* msg,
                                                            const InstanceID& sender) = 0;
        virtual void NetworkInterfaceMonitoring_UDPSent(const NetworkInterface* itf, BaseMsg* msg, bool multicast,
                                                        const String& destination) = 0;
        virtual void NetworkInterfaceMonitoring_TCPReceived(const NetworkInterface* itf, BaseRemoteApp* app,
                                                            BaseMsg* msg) = 0;
        virtual void NetworkInterfaceMonitoring_TCPSend(const NetworkInterface* itf, BaseRemoteApp* app,
                                                        BaseMsg* msg) = 0;
    };

    NetworkInterface() = default;
    NetworkInterface(const NetworkInterface& other);
    NetworkInterface& operator=(const NetworkInterface& other);
    ~NetworkInterface();

    /** Name, " [", the kind ("Fixed IP, ", "DHCP, " or "Auto IP, "), the address, "]". */
    String GetAdapterFullName() const;

    void SetMonitor(MonitoringListener* monitor);
    MonitoringListener* GetMonitor() const;
    /** Whether a monitor is attached, without the lock: the monitor calls below ask it first, so traffic
        that nobody watches costs no lock. Only the answer under g_NWItfCS decides whether a monitor is called. */
    bool IsWatched() const noexcept { return m_Watched.load(std::memory_order_acquire); }

    void Monitor_Log(const String& text) const;
    void Monitor_UDPReceived(BaseMsg* msg, const InstanceID& sender) const;
    void Monitor_UDPSent(BaseMsg* msg, bool multicast, const String& destination) const;
    void Monitor_TCPReceived(BaseRemoteApp* app, BaseMsg* msg) const;
    void Monitor_TCPSend(BaseRemoteApp* app, BaseMsg* msg) const;

    uint8_t m_DHCP = 0;
    IPAddress m_Address;
    IPAddress m_Mask;
    IPAddress m_Network;
    String m_Name;

private:
    MonitoringListener* m_pMonitor = nullptr; // guarded by g_NWItfCS
    std::atomic<bool> m_Watched { false };    // m_pMonitor != nullptr; written under g_NWItfCS
};

/** What the engine needs of an interface list: a count and the elements. */
class NetworkBaseInterfaceList
{
public:
    virtual ~NetworkBaseInterfaceList() = default;
    virtual int GetInterfaceCount() = 0;
    virtual NetworkInterface* GetInterface(int index) = 0;
};

/** The host's interfaces, sorted naturally by their full names. Element pointers stay valid
    until the next Reset or the list's destruction. */
class NetworkInterfaceList : public NetworkBaseInterfaceList
{
public:
    void Reset(bool unused = false);
    int GetInterfaceCount() override { return (int) m_Interfaces.size(); }
    NetworkInterface* GetInterface(int index) override;
    String ToString() const;

    /** For tests and callers that build a list by hand. */
    void Add(const NetworkInterface& itf) { m_Interfaces.push_back(itf); }
    void Sort();

private:
    std::vector<NetworkInterface> m_Interfaces;
};

/** Appends the host's interfaces (not clearing the array); inactive ones only when asked. */
void Native_Network_FindAllInterfaces(std::vector<NetworkInterface>& result, bool includeInactive, bool unused = false);

} // namespace CNM
