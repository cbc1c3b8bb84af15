#pragma once

#include "model/config/KDeviceDefaults.h"

/** Wireless client defaults (device type 255); its sidetone starts fully down. */
class KWLANDefault : public KDeviceDefaults
{
public:
    explicit KWLANDefault(KConfigDocument* document) noexcept : KDeviceDefaults(document, DeviceType_KWLAN) {}

    std::unique_ptr<DM_DeviceDefault> Create_DM_DeviceDefault() const override;

    PartylineFaders m_PartylineFaders {};
    int m_SidetoneFader = -63;
    int m_ProgramFader = -18;
    int m_BuzzerFader = -24;
};
