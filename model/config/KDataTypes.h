#pragma once

/** The kind of a configuration item, stored as a plain int in every item (DataListBaseItem's item type). */
enum DataTypes : int
{
    DT_Channel = 0, ///< partyline
    DT_ProgramInput = 1,
    DT_PublicAddress = 2,
    DT_Control = 3, ///< control output
    DT_TTMGroup = 4,
    DT_BeltpackRole = 5,
    DT_WallmountRole = 6,
    DT_SpeakerStationRole = 7,
    DT_KWLANRole = 8,
    DT_BeltpackIOSettings = 9,
    DT_WallmountIOSettings = 10,
    DT_SpeakerStationIOSettings = 11,
    DT_KWLANIOSettings = 12,
    DT_WallmountBackIOSettings = 13,
    DT_SpeakerStationBackIOSettings = 14,
    DT_VantorInterconnectPatch = 15,
    DT_OltrixInterconnectPatch = 16,
    DT_BeltpackMainKeySet = 17,
    DT_BeltpackAltKeySet = 18,
    DT_SpeakerStationMain2WaysKeySet = 19,
    DT_SpeakerStationMain1WayKeySet = 20,
    DT_SpeakerStationAltKeySet = 21,
    DT_KWLANMainKeySet = 22,
    DT_KWLANAltKeySet = 23,
    DT_None = 24, ///< no kind; also "no target"
    DT_HeadsetMic = 25,
    DT_GooseneckMic = 26,
    DT_KWLANMic = 27,
    DT_MicKill = 28,
    DT_SystemSilent = 29,
    DT_SystemMuteUnused = 30, ///< has a text but no item uses it; the system-mute item is DT_SystemMute
    DT_AnalogOutput = 31,
    DT_AES67Output = 32,
    DT_GPI = 33,
    DT_GPO = 34,
    DT_Interface = 35,
    DT_SystemMute = 36,
    DT_DeviceInstance = 37,
    DT_WirelessUser = 38,
    DT_FastRoleSwitch = 39
};

/** Device type codes as the configuration model uses them. */
enum DeviceTypes : int
{
    DeviceType_Unknown = 0,
    DeviceType_SpeakerStation = 77,
    DeviceType_Beltpack = 78,
    DeviceType_SpeakerStation79 = 79,
    DeviceType_Wallmount = 80,
    DeviceType_SpeakerStation84 = 84,
    DeviceType_KWLAN = 255 ///< the wireless client application
};

/** True for the three speaker-station codes, which share one list of each kind in a document. */
inline bool IsSpeakerStationDeviceType(int deviceType) noexcept
{
    return deviceType == DeviceType_SpeakerStation || deviceType == DeviceType_SpeakerStation79
           || deviceType == DeviceType_SpeakerStation84;
}
