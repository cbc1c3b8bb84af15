#pragma once

#include "protocol/CNMInstanceID.h"
#include "protocol/CNMString.h"

namespace CNM
{

/** The record a protocol instance announces about itself in discovery. A plain value. */
struct Identity
{
    uint32_t ApplicationKind = 0;
    String InstanceName;
    CNM::InstanceID InstanceID;
    String ManufacturerName;
    uint32_t ManufacturerCode = 0;
    String ModelName;
    uint32_t ModelCode = 0;
    uint32_t ModelSubCode = 0;
    String SystemName;
    uint32_t SystemID = 0;
    uint32_t SystemSubID = 0;
};

} // namespace CNM
