#pragma once

#include <memory>
#include <vector>

#include "foundation/KTime.h"
#include "foundation/NSLogger.h"
#include "foundation/WorkingModeMonitor.h"
#include "network/NetworkModelDevice.h"
#include "tests/network/NetworkTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WorkingModeMarker.h"

namespace networktest
{
/** A poll environment with a clock the test runs, a device that is always ready and a record of the queries. */
class ScriptedEnvironment : public NetworkModelDeviceCurrentStatus::Environment
{
public:
    juce::int64 NowMs() override { return now; }
    bool IsReadyToCommunicate(NetworkModelDevice&) override { return ready; }
    int GetPendingRequestCount() override { return pending; }
    bool SendQuery(NetworkModelDevice&, const NetworkModelDeviceCurrentStatus::CurrentValue& value) override
    {
        sent.push_back(value.m_Name);
        return sendSucceeds;
    }

    int Count(const juce::String& name) const
    {
        int n = 0;
        for (auto& s : sent)
            n += s == name ? 1 : 0;
        return n;
    }

    // Ahead of the wall clock that marked the values while the device was being built.
    juce::int64 now = KTime::WallClockMs() + 10000;
    bool ready = true;
    int pending = 0;
    bool sendSucceeds = true;
    std::vector<juce::String> sent;
};

/** Devices of remote applications made up in the test, their logs in a temporary folder, the bus and timers
    on a message loop and a working mode that writes device logs. */
class DeviceTest : public BusTest
{
protected:
    DeviceTest()
    {
        m_Logger = std::make_unique<NSLogger>(Folder(), "DeviceTest", "2.05.0030");
        NetworkModelDevice::SetFolders(Folder().getChildFile("Log"), Folder().getChildFile("Debug"));
        Folder().getChildFile("Log").createDirectory();
        SetWorkingMode(WM_Test);
    }

    ~DeviceTest() override
    {
        m_Devices.clear();
        NetworkModelDevice::SetFolders({}, {});
        m_Monitor.reset();
        m_Logger.reset();
    }

    juce::File Folder() const { return juce::File(m_Folder.Path().string()); }

    void SetWorkingMode(WorkingMode mode)
    {
        m_Monitor.reset();
        m_Monitor = MakeWorkingModeMonitor(Folder().getChildFile("marker"), mode);
    }

    /** A device of a type and name; the poll runs on the scripted environment. */
    NetworkModelDevice::Ptr MakeDevice(const char* name, int type, uint8_t idByte = 1, const char* mac = "")
    {
        auto base = MakeRemoteApp(MakeIdentity(name, 2, (uint32_t) type, idByte));
        CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app(static_cast<CNM::RemoteApp*>(base.get()));
        app->m_MACAddress = mac;
        NetworkModelDevice::Ptr device(new NetworkModelDevice(app));
        device->m_CurrentStatus.SetEnvironment(&m_Environment);
        m_Devices.add(device.get());
        return device;
    }

    /** What a made-up device announces beyond its name and type. */
    struct DeviceSpec
    {
        const char* name;
        int type;
        uint8_t idByte = 1;
        const char* system = "Show";
        uint32_t configHash = 0;
        CNM::IPAddress address { 10, 77, 1, 9 }; ///< 0.0.0.0: a device without an address
    };

    /** A device announcing a system, a configuration hash and an address; the poll runs on the scripted
        environment. */
    NetworkModelDevice::Ptr MakeDevice(const DeviceSpec& spec)
    {
        auto identity = MakeIdentity(spec.name, 2, (uint32_t) spec.type, spec.idByte);
        identity.SystemName = spec.system;
        identity.SystemSubID = spec.configHash;
        CNM::ReferenceCountedObjectPointer<CNM::RemoteApp> app(
            new CNM::RemoteApp(1, identity, "host", spec.address, 10201, nullptr, nullptr, nullptr));
        NetworkModelDevice::Ptr device(new NetworkModelDevice(app));
        device->SetSystemName(spec.system);
        device->m_CurrentStatus.SetEnvironment(&m_Environment);
        m_Devices.add(device.get());
        return device;
    }

    /** Poll passes 100 ms apart for the given time. */
    void Poll(NetworkModelDevice& device, int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 100)
        {
            m_Environment.now += 100;
            device.m_CurrentStatus.sharedTimerCallback();
        }
    }

    juce::StringArray DevlogLines(NetworkModelDevice& device) const
    {
        juce::StringArray lines;
        lines.addTokens(device.m_DevlogFile.loadFileAsString(), "\r\n", {});
        lines.removeEmptyStrings();
        return lines;
    }

    int CountDevlogLines(NetworkModelDevice& device, const juce::String& endingWith) const
    {
        int n = 0;
        for (auto& line : DevlogLines(device))
            n += line.endsWith("> " + endingWith) ? 1 : 0;
        return n;
    }

    testsupport::TempFolder m_Folder { "devices" };
    std::unique_ptr<NSLogger> m_Logger;
    std::unique_ptr<WorkingModeMonitor> m_Monitor;
    ScriptedEnvironment m_Environment;
    juce::ReferenceCountedArray<NetworkModelDevice> m_Devices;
};
} // namespace networktest
