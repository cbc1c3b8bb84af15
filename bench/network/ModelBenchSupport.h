#pragma once

// What the network model's benchmarks share: the process's own CPU time and memory, the device bookkeeping the
// tool's owner of the model does, the end of a fetch, and a model handler that asks nothing of a shell.

#include "foundation/MessageHandler.h"
#include "network/CNMWrapperMessages.h"
#include "network/NetworkModel.h"
#include "network/NetworkModelMessageTypes.h"

#include <ctime>
#include <fstream>
#include <string>

namespace benchsupport
{

/** This process's CPU time in ms. */
inline double ProcessCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double) ts.tv_sec * 1000.0 + (double) ts.tv_nsec / 1.0e6;
}

/** A line of /proc/self/status in MB ("VmRSS", "VmHWM", "RssAnon"). */
inline double StatusMB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(line.find(':') + 1)) / 1024.0;
    return 0.0;
}

/** Adds and removes devices as the engine reports them, as the tool's owner of the model does. */
class DeviceTracker : public MessageHandler
{
public:
    explicit DeviceTracker(NetworkModel& model)
        : MessageHandler({ NetworkModelMessageTypes::CNMNewRemoteApp, NetworkModelMessageTypes::CNMRemoteAppLost }),
          m_Model(model)
    {
    }

    void OnMessage(MessageBaseClass* message) override
    {
        auto* m = static_cast<CNMRemoteAppMessage*>(message);
        auto& devices = m_Model.GetDevices();
        auto known = devices.FindDevice(m->m_pRemoteApp);
        if (message->GetTypeId() == NetworkModelMessageTypes::CNMNewRemoteApp && known == nullptr)
        {
            devices._CollectionUnstable();
            devices.AddDevice(new NetworkModelDevice(m->m_pRemoteApp));
        }
        else if (message->GetTypeId() == NetworkModelMessageTypes::CNMRemoteAppLost && known != nullptr)
        {
            devices._CollectionUnstable();
            devices.RemoveDevice(known.get());
        }
    }

private:
    NetworkModel& m_Model;
};

/** True once the model holds at least `count` devices and has polled the role, the network settings and the armed
    state of every one of them. */
inline bool AllValuesFetched(NetworkModel& model, int count)
{
    const auto devices = model.GetDevices().GetDevices();
    if (devices.size() < count)
        return false;
    for (auto* d : devices)
    {
        const juce::ScopedLock sl(d->m_CurrentStatus.m_Lock);
        if (! d->m_CurrentStatus.m_RoleInfo.m_Valid || ! d->m_CurrentStatus.m_NetworkSettings.m_Valid
            || ! d->m_CurrentStatus.IsArmed())
            return false;
    }
    return true;
}

class NoShell : public NetworkModelHandler
{
public:
    juce::uint32 GetLastFirmwareVersion(int) override { return 0; }
    void OnRemoteAppVersionLowerThanExpected(NetworkModelDevice*) override {}
    juce::StringArray GetSelectedNetworkInterfacesFullNames() override { return {}; }
    void ClearSelectedNetworkInterfacesFullNames() override {}
    int GetFileTransferChunkDelayMs() override { return 0; }
};

} // namespace benchsupport
