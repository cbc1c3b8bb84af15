#pragma once

#include "document/SystemFile.h"
#include "network/NetworkModelDevice.h"

/** What the document's check of an online device asks, answered for a NetworkModelDevice: access through the
    network model's physical networks, the announced configuration hash, the reported network settings, the
    first address and the firmware versions. Each value is read under the lock that guards it. Message thread. */
class NetworkModelDeviceSettingsLookup : public SystemFile::DeviceSettingsLookup
{
public:
    explicit NetworkModelDeviceSettingsLookup(NetworkModelDevice& device) : m_Device(device) {}

    bool IsAccessible() const override;
    juce::uint32 GetConformanceHash() const override;
    bool GetNetworkSettings(bool& dhcp) const override;
    KIP GetAddress() const override;
    juce::uint32 GetFirmwareVersion() const override;
    juce::uint32 GetNewestCachedFirmwareVersion() const override;

private:
    NetworkModelDevice& m_Device;

    JUCE_DECLARE_NON_COPYABLE(NetworkModelDeviceSettingsLookup)
};
