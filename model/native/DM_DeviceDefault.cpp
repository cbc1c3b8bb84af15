/*
 * Converts the starting volumes and faders of the device kinds to and from JSON. create picks the
 * class for a kind, and readFrom then overlays the document's members on the class's own starting
 * values. In the other direction each writeTo lets the base put the type first and ends with the
 * array of partyline faders. The kinds share their fader keys and the two array helpers, but each
 * handles just the members it has.
 */
#include "model/native/DM_DeviceDefault.h"

#include <algorithm>

#include "model/native/DM_Write.h"

using namespace DM_Write;

// The type text is what a reader needs to pick the right class again before it calls readFrom.
bool DM_DeviceDefault::writeTo(Value& object, Allocator& allocator) const
{
    putEnum(object, DMT_type, type, DM_H::s_deviceDefaultStrings, allocator);
    return true;
}

// Just four kinds have a record, so a caller must test for nullptr or filter the kind beforehand,
// as _readDeviceDefaults does with its mask bits.
std::unique_ptr<DM_DeviceDefault> DM_DeviceDefault::create(uint32_t deviceKind)
{
    switch (deviceKind)
    {
        case DM_DK_SPST: return std::make_unique<DM_DeviceDefault_SPST>();
        case DM_DK_BP: return std::make_unique<DM_DeviceDefault_BP>();
        case DM_DK_KWLAN: return std::make_unique<DM_DeviceDefault_KWLAN>();
        case DM_DK_WMBP: return std::make_unique<DM_DeviceDefault_WMBP>();
        default: return nullptr;
    }
}

void DM_DeviceDefault::writeFaders(const Faders& faders, Value& object, Allocator& allocator)
{
    // The reference belongs to a value inside object, so object must get no further members until
    // the loop is done; adding one could move the array.
    auto& array = putArray(object, DMT_volPLFds, allocator);
    for (auto fader : faders)
        array.PushBack(fader, allocator);
}

void DM_DeviceDefault::readFaders(Faders& faders, const Value& object)
{
    const auto& array = DM_H::jget(object, DMT_volPLFds);
    // Without an array the faders keep their present levels.
    if (! array.IsArray())
        return;

    // The shorter length counts: an array of 3 sets faders 0 to 2 and leaves 3 to 31 alone, while
    // an array of 40 has its last 8 elements ignored.
    const auto count = std::min((size_t) array.Size(), faders.size());
    for (size_t i = 0; i < count; ++i)
    {
        // Anything but a 32-bit integer (a text, 1.5, 1e10) is no fader level.
        const auto& element = array[(rapidjson::SizeType) i];
        // A bad element keeps its position and sets 0 instead of leaving the old level: -6, "x",
        // -12 gives -6, 0, -12.
        faders[i] = element.IsInt() ? element.GetInt() : 0;
    }
}

// The keys must match those in readFrom: a key that differs would be passed over on reading, and
// the starting value would stand without any error.
bool DM_DeviceDefault_SPST::writeTo(Value& object, Allocator& allocator) const
{
    DM_DeviceDefault::writeTo(object, allocator);
    put(object, DMT_volMstOutSpk, masterOutputSpeaker, allocator);
    put(object, DMT_volMstOutHs, masterOutputHeadset, allocator);
    put(object, DMT_volMstOutExtSpk1, masterOutputExtSpeaker1, allocator);
    put(object, DMT_volMstOutExtSpk2, masterOutputExtSpeaker2, allocator);
    put(object, DMT_volSTFd, sidetoneFader, allocator);
    put(object, DMT_volPgmFd, programFader, allocator);
    put(object, DMT_volBzFd, buzzerFader, allocator);
    writeFaders(partylineFaders, object, allocator);
    return true;
}

// Results of the single reads are ignored, so a partial record is accepted: if a new record finds
// only a program fader of -20, sidetone stays at -12 and buzzer at -24.
void DM_DeviceDefault_SPST::readFrom(const Value& object)
{
    DM_H::__jget(object, DMT_volMstOutSpk, masterOutputSpeaker);
    DM_H::__jget(object, DMT_volMstOutHs, masterOutputHeadset);
    DM_H::__jget(object, DMT_volMstOutExtSpk1, masterOutputExtSpeaker1);
    DM_H::__jget(object, DMT_volMstOutExtSpk2, masterOutputExtSpeaker2);
    DM_H::__jget(object, DMT_volSTFd, sidetoneFader);
    DM_H::__jget(object, DMT_volPgmFd, programFader);
    DM_H::__jget(object, DMT_volBzFd, buzzerFader);
    readFaders(partylineFaders, object);
}

// This kind has one master level under a key of its own, in place of separate speaker and headset
// levels.
bool DM_DeviceDefault_BP::writeTo(Value& object, Allocator& allocator) const
{
    DM_DeviceDefault::writeTo(object, allocator);
    put(object, DMT_volMstOut, masterOutput, allocator);
    put(object, DMT_volSTFd, sidetoneFader, allocator);
    put(object, DMT_volPgmFd, programFader, allocator);
    put(object, DMT_volBzFd, buzzerFader, allocator);
    put(object, DMT_dspScrFlp, screenFlipped, allocator);
    writeFaders(partylineFaders, object, allocator);
    return true;
}

void DM_DeviceDefault_BP::readFrom(const Value& object)
{
    DM_H::__jget(object, DMT_volMstOut, masterOutput);
    DM_H::__jget(object, DMT_volSTFd, sidetoneFader);
    DM_H::__jget(object, DMT_volPgmFd, programFader);
    DM_H::__jget(object, DMT_volBzFd, buzzerFader);
    DM_H::__jget(object, DMT_dspScrFlp, screenFlipped);
    readFaders(partylineFaders, object);
}

// There is no master level and no screen flag for this kind, just faders.
bool DM_DeviceDefault_KWLAN::writeTo(Value& object, Allocator& allocator) const
{
    DM_DeviceDefault::writeTo(object, allocator);
    put(object, DMT_volSTFd, sidetoneFader, allocator);
    put(object, DMT_volPgmFd, programFader, allocator);
    put(object, DMT_volBzFd, buzzerFader, allocator);
    writeFaders(partylineFaders, object, allocator);
    return true;
}

// A new record starts with sidetone at -63, not at -12 as in the other kinds, and a document
// without that member leaves it there.
void DM_DeviceDefault_KWLAN::readFrom(const Value& object)
{
    DM_H::__jget(object, DMT_volSTFd, sidetoneFader);
    DM_H::__jget(object, DMT_volPgmFd, programFader);
    DM_H::__jget(object, DMT_volBzFd, buzzerFader);
    readFaders(partylineFaders, object);
}

// Joins the speaker and headset levels of the SPST kind with the screen flag of the BP kind. A new
// member needs a line here, in readFrom and in KWMBeltpackDefault::Create_DM_DeviceDefault.
bool DM_DeviceDefault_WMBP::writeTo(Value& object, Allocator& allocator) const
{
    DM_DeviceDefault::writeTo(object, allocator);
    put(object, DMT_volMstOutSpk, masterOutputSpeaker, allocator);
    put(object, DMT_volMstOutHs, masterOutputHeadset, allocator);
    put(object, DMT_volSTFd, sidetoneFader, allocator);
    put(object, DMT_volPgmFd, programFader, allocator);
    put(object, DMT_volBzFd, buzzerFader, allocator);
    put(object, DMT_dspScrFlp, screenFlipped, allocator);
    writeFaders(partylineFaders, object, allocator);
    return true;
}

// The keys also occur in other kinds, so it is the type given to create, not the member names,
// that tells the records apart.
void DM_DeviceDefault_WMBP::readFrom(const Value& object)
{
    DM_H::__jget(object, DMT_volMstOutSpk, masterOutputSpeaker);
    DM_H::__jget(object, DMT_volMstOutHs, masterOutputHeadset);
    DM_H::__jget(object, DMT_volSTFd, sidetoneFader);
    DM_H::__jget(object, DMT_volPgmFd, programFader);
    DM_H::__jget(object, DMT_volBzFd, buzzerFader);
    DM_H::__jget(object, DMT_dspScrFlp, screenFlipped);
    readFaders(partylineFaders, object);
}
