/*
 * Holds the initial output volumes and fader levels of speaker stations and hands them on as a
 * native record through the override.
 */
#pragma once

#include "model/config/KDeviceDefaults.h"

/** Speaker-station defaults (device type 77, for every speaker station). */
class KSpeakerStationDefault : public KDeviceDefaults
{
public:
    explicit KSpeakerStationDefault(KConfigDocument* document) noexcept
        : KDeviceDefaults(document, DeviceType_SpeakerStation)
    {
    }

    std::unique_ptr<DM_DeviceDefault> Create_DM_DeviceDefault() const override;

    int m_SpeakerMasterVolume = -12;
    int m_HeadsetMasterVolume = -12;
    int m_ExtSpeaker1MasterVolume = -12;
    int m_ExtSpeaker2MasterVolume = -12;
    /* The empty braces value-initialise the faders, so none starts with an indeterminate value. */
    PartylineFaders m_PartylineFaders {};
    int m_SidetoneFader = -12;
    int m_ProgramFader = -18;
    int m_BuzzerFader = -24;
};
