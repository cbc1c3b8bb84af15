/*
 * Compares a device with this configuration and returns one SVC_ code; a null device, no access or
 * a different conformance hash ends the check before addressing and firmware are looked at.
 */
#include "document/SystemFile.h"

int SystemFile::VerifySettingsVsConfiguration(const DeviceSettingsLookup* device) const
{
    if (device == nullptr)
        return SVC_NoDevice;
    if (! device->IsAccessible())
        return SVC_NotAccessible;
    if (device->GetConformanceHash() != m_NativeModel.conformanceHash)
        return SVC_OtherConfiguration;

    int result = SVC_NoFinding;
    bool deviceDHCP = false;
    if (device->GetNetworkSettings(deviceDHCP))
    {
        // The flags have opposite senses, so equal values are the conflict: both true means a DHCP
        // device under manual addressing.
        if (deviceDHCP == m_ManualIPForDevices)
            result = deviceDHCP ? SVC_DeviceDHCPConfigurationFixed : SVC_DeviceFixedConfigurationAutomatic;
        else if (! deviceDHCP
                 && ! KIP::IsIPMatchingNetworkConfig(device->GetAddress(), m_NetworkAddress, m_NetworkMask))
            result = SVC_AddressOutsideNetwork;
    }

    // A newer cached firmware outranks the addressing findings.
    const auto version = device->GetFirmwareVersion();
    // A version of 0 skips the comparison and keeps the earlier result.
    if (version != 0 && version < device->GetNewestCachedFirmwareVersion())
        result = SVC_NewerFirmwareCached;
    return result;
}
