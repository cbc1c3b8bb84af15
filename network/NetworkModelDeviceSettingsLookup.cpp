/*
 * Answers each question from the live device or network model at the time of the call and keeps no
 * copy. A missing model, handler or remote app yields false or 0 instead of an error.
 */
#include "network/NetworkModelDeviceSettingsLookup.h"

#include "network/NetworkModel.h"

bool NetworkModelDeviceSettingsLookup::IsAccessible() const
{
    auto* model = NetworkModel::m_pInstance;
    return model != nullptr && model->GetPhysicalNetworks().IsDeviceAccessible(m_Device);
}

juce::uint32 NetworkModelDeviceSettingsLookup::GetConformanceHash() const
{
    const auto& app = m_Device.GetRemoteApp();
    return app != nullptr ? app->GetIdentity().SystemSubID : 0;
}

bool NetworkModelDeviceSettingsLookup::GetNetworkSettings(bool& dhcp) const
{
    auto& status = m_Device.m_CurrentStatus;
    // One lock spans both reads, so the DHCP flag belongs to the same reply as the valid flag.
    // When nothing valid is stored, dhcp is left untouched.
    const juce::ScopedLock sl(status.m_Lock);
    if (! status.m_NetworkSettings.m_Valid)
        return false;
    dhcp = status.m_NetworkSettings.m_DHCP;
    return true;
}

KIP NetworkModelDeviceSettingsLookup::GetAddress() const
{
    return m_Device.GetRemoteServerIP();
}

juce::uint32 NetworkModelDeviceSettingsLookup::GetFirmwareVersion() const
{
    // The software version is the lower half of the version word.
    return (juce::uint32)(m_Device.m_CurrentStatus.GetVersionInfo() & 0xffffffffu);
}

juce::uint32 NetworkModelDeviceSettingsLookup::GetNewestCachedFirmwareVersion() const
{
    auto* model = NetworkModel::m_pInstance;
    auto* handler = model != nullptr ? model->GetHandler() : nullptr;
    // A result of 0 also covers the case that no handler exists yet.
    return handler != nullptr ? handler->GetLastFirmwareVersion(m_Device.m_DeviceType) : 0;
}
