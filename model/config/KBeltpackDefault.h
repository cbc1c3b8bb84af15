/*
 * Holds the starting audio levels for beltpacks and hands them out as a new native record owned by
 * the caller.
 */
#pragma once

#include "model/config/KDeviceDefaults.h"

/** Beltpack defaults (device type 78). */
class KBeltpackDefault : public KDeviceDefaults
{
public:
    explicit KBeltpackDefault(KConfigDocument* document) noexcept : KDeviceDefaults(document, DeviceType_Beltpack) {}

    std::unique_ptr<DM_DeviceDefault> Create_DM_DeviceDefault() const override;

    int m_MasterOutputVolume = -12;
    /* The empty braces zero all 32 faders, which would otherwise start indeterminate. */
    PartylineFaders m_PartylineFaders {};
    int m_SidetoneFader = -12;
    int m_ProgramFader = -18;
    int m_BuzzerFader = -24;
    bool m_ScreenFlipped = false;
};
