#pragma once

#include "model/native/DM_FandorRLNSystem.h"

/**
    The root document with the configuration tool's own members: modification time,
    manual-address flags, the device kinds in use and the option words.
*/
class EDM_ExtendedRLNSystem : public DM_FandorRLNSystem
{
public:
    EDM_ExtendedRLNSystem() = default;
    ~EDM_ExtendedRLNSystem() override;

    void cleanup() override;
    using DM_FandorRLNSystem::writeTo;
    void writeTo(DM_Stream& stream) const override;
    bool readFrom(uint32_t deviceKindMask, const DM_H::Value& object) override;

    std::string modificationTime;
    bool manualIPForDevices = false;
    bool manualIPForAssets = false;
    bool usingBeltpack = false;
    bool usingWMBeltpack = false;
    bool usingSpeakerStation = false;
    uint32_t speakerStationOptions = 0;
    uint32_t wmbpOptions = 0;

private:
    void _resetOwnMembers();
};
