#pragma once

/** The ids of the general-purpose strings a device answers and mirrors into its current status. */
enum GPSID
{
    GPSID_DeviceName = 0x8000001,
    GPSID_NetworkSettings = 0x8000002,
    GPSID_RLN_Identify = 0x8000100,
    GPSID_RLN_RestoreFactoryConfig = 0x8000101,
    GPSID_RLN_CurrentRole = 0x8000102,
    GPSID_RLN_CurrentIOSetting = 0x8000103,
    GPSID_RLN_SupportData = 0x8000104,
    GPSID_RLN_DaisyChain = 0x8000105,
    GPSID_RLN_CurrentUser = 0x8000106,
    GPSID_RLN_ResetLocalChanges = 0x8000107,
    GPSID_RLN_InterconnectPatch = 0x8000108,
    GPSID_RLN_CurrentInterconnectState = 0x8000109,
    GPSID_RLN_DisconnectUser = 0x800010a,
    GPSID_RLN_UpTime = 0x800010b,
    GPSID_RLN_CurrentClientName = 0x800010c,
    GPSID_RLN_CurrentAlternateIOSetting0 = 0x800010d
};
