#pragma once

#include "document/SystemFile.h"

/** The numbered entries of the role and I/O settings page. Below DCPE_FirstDefaults an entry is shown
    through the item list, from it on through the device-defaults editor. */
enum DeviceConfigPageEntries
{
    DCPE_None = -1,
    DCPE_BeltpackRoles = 1,
    DCPE_WallmountRoles = 2,
    DCPE_SpeakerStationRoles = 3,
    DCPE_WirelessRoles = 4,
    DCPE_BeltpackIOSettings = 6,
    DCPE_WallmountFrontIOSettings = 7,
    DCPE_SpeakerStationFrontIOSettings = 8,
    DCPE_WirelessIOSettings = 9,
    DCPE_WallmountBackIOSettings = 11,
    DCPE_SpeakerStationBackIOSettings = 12,
    DCPE_InterconnectPatches = 14,
    DCPE_BeltpackDefaults = 16,
    DCPE_WallmountDefaults = 17,
    DCPE_SpeakerStationDefaults = 18,
    DCPE_WirelessDefaults = 19,

    DCPE_FirstDefaults = DCPE_BeltpackDefaults,
};

/** Whether the page's entries of a device kind apply to the document: speaker stations (and their variants),
    beltpacks and desktop/wallmount stations while the system uses them, the wireless app only while it uses
    speaker stations with the wireless option on; any other kind never. */
inline bool PageRoleIOConfig_IsDeviceKindUsed(const SystemFile& system, int deviceKind)
{
    if (IsSpeakerStationDeviceType(deviceKind) || deviceKind == DeviceType_Beltpack
        || deviceKind == DeviceType_Wallmount)
        return system.IsUsingDevice(deviceKind);
    if (deviceKind == DeviceType_KWLAN)
        return system.IsUsingDevice(DeviceType_SpeakerStation)
               && system.GetSpeakerStationOption(SystemFile::UseWirelessApp);
    return false;
}
