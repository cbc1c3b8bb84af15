/*
 * Holds the adjustable defaults of the desktop or wall-mount station and turns them into a native
 * record on request. The scalar starting values equal those of DM_DeviceDefault_WMBP, so a change
 * here belongs there too.
 */
#pragma once

#include "model/config/KDeviceDefaults.h"

/** Desktop / wall-mount station defaults (device type 80). */
class KWMBeltpackDefault : public KDeviceDefaults
{
public:
    explicit KWMBeltpackDefault(KConfigDocument* document) noexcept : KDeviceDefaults(document, DeviceType_Wallmount) {}

    std::unique_ptr<DM_DeviceDefault> Create_DM_DeviceDefault() const override;

    int m_SpeakerMasterVolume = -12;
    int m_HeadsetMasterVolume = -12;
    PartylineFaders m_PartylineFaders {};
    int m_SidetoneFader = -12;
    int m_ProgramFader = -18;
    int m_BuzzerFader = -24;
    bool m_ScreenFlipped = false;
};
