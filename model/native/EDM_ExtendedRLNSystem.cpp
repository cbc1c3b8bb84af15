/*
 * Resets, saves and loads the members this class adds to its base document. Cleanup, write and
 * read each run the base class's part first and then handle the same eight members. A new member
 * therefore needs a line in the reset, in the write and in the read, with the same tag in the last
 * two, or it is lost on one of these paths.
 */
#include "model/native/EDM_ExtendedRLNSystem.h"

#include "model/native/DM_Write.h"

using namespace DM_Write;

EDM_ExtendedRLNSystem::~EDM_ExtendedRLNSystem() = default;

// The values repeat the member initialisers of the header, so after a cleanup these members equal
// those of a newly constructed document; change both places together.
void EDM_ExtendedRLNSystem::_resetOwnMembers()
{
    modificationTime.clear();
    manualIPForDevices = false;
    manualIPForAssets = false;
    usingBeltpack = false;
    usingWMBeltpack = false;
    usingSpeakerStation = false;
    speakerStationOptions = 0;
    wmbpOptions = 0;
}

void EDM_ExtendedRLNSystem::cleanup()
{
    DM_FandorRLNSystem::localCleanup();
    _resetOwnMembers();
}

void EDM_ExtendedRLNSystem::writeTo(DM_Stream& stream) const
{
    DM_FandorRLNSystem::writeTo(stream);
    auto& allocator = stream.allocator();
    Value object(rapidjson::kObjectType);
    put(object, DMT_modTim, modificationTime, allocator);
    put(object, DMT_ip4dev, manualIPForDevices, allocator);
    put(object, DMT_ip4ast, manualIPForAssets, allocator);
    put(object, DMT_usBP, usingBeltpack, allocator);
    put(object, DMT_usWMBP, usingWMBeltpack, allocator);
    put(object, DMT_usSPST, usingSpeakerStation, allocator);
    put(object, DMT_spstOpts, speakerStationOptions, allocator);
    put(object, DMT_wmbpOpts, wmbpOptions, allocator);
    stream.writeMembers(object);
}

bool EDM_ExtendedRLNSystem::readFrom(uint32_t deviceKindMask, const Value& object)
{
    DM_FandorRLNSystem::readFrom(deviceKindMask, object);
    DM_H::__jget(object, DMT_modTim, modificationTime);
    DM_H::__jget(object, DMT_ip4dev, manualIPForDevices);
    DM_H::__jget(object, DMT_ip4ast, manualIPForAssets);
    DM_H::__jget(object, DMT_usBP, usingBeltpack);
    DM_H::__jget(object, DMT_usWMBP, usingWMBeltpack);
    DM_H::__jget(object, DMT_usSPST, usingSpeakerStation);
    DM_H::__jget(object, DMT_spstOpts, speakerStationOptions);
    DM_H::__jget(object, DMT_wmbpOpts, wmbpOptions);
    return true;
}
