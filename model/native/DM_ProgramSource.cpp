/*
 * Turns program sources into JSON objects and back, and finds them by name. Writing goes through
 * the virtual writeTo, where each kind lets the base class add the common members and then adds
 * its own. Reading goes the other way: readList has getFrom read the common members, picks the
 * class by the type found and reads that class's extra member from the same element. Other records
 * refer to a source by name, which find turns back into a pointer.
 */
#include "model/native/DM_ProgramSource.h"

#include "model/native/DM_NameIndex.h"
#include "model/native/DM_Write.h"

using namespace DM_Write;

// Each constructor takes the current value and adds one, so ids follow the order of construction
// across all kinds, starting at 0.
int32_t DM_ProgramSource::s_id = 0;

void DM_ProgramSource::writeTo(Value& object, Allocator& allocator) const
{
    putEnum(object, DMT_type, type, DM_H::s_programSourceTypeStrings, allocator);
    put(object, DMT_name, name, allocator);
    put(object, DMT_ch, channel, allocator);
}

void DM_AES67ProgramSource::writeTo(Value& object, Allocator& allocator) const
{
    DM_ProgramSource::writeTo(object, allocator);
    put(object, DMT_SDP, SDP, allocator);
}

void DM_SAPProgramSource::writeTo(Value& object, Allocator& allocator) const
{
    DM_ProgramSource::writeTo(object, allocator);
    put(object, DMT_strmName, streamName, allocator);
}

void DM_RavennaProgramSource::writeTo(Value& object, Allocator& allocator) const
{
    DM_ProgramSource::writeTo(object, allocator);
    put(object, DMT_strmName, streamName, allocator);
}

void DM_KorvaneDeviceProgramSource::writeTo(Value& object, Allocator& allocator) const
{
    DM_ProgramSource::writeTo(object, allocator);
    put(object, DMT_mcIP, multicastAddress, allocator);
}

void DM_ProgramSource::getFrom(const Value& object, DM_ProgramSourceType& sourceType, std::string& sourceName,
                               uint32_t& sourceChannel)
{
    // Program-source types are recognised by their short texts alone.
    sourceType = (DM_ProgramSourceType) DM_H::readEnum(object, DMT_type, DM_H::s_programSourceTypeStrings, false);
    DM_H::__jget(object, DMT_name, sourceName);
    DM_H::__jget(object, DMT_ch, sourceChannel);
}

// Sources are appended in array order, and anything but an array leaves the list as it was.
void DM_ProgramSource::readList(const Value& array, DM_ProgramSourceList& sources)
{
    if (! array.IsArray())
        return;

    for (const auto& element : array.GetArray())
    {
        // Declared afresh for each element, because getFrom leaves a missing name or channel
        // untouched; otherwise the previous element's values would carry over.
        auto type = DM_PST_None;
        std::string name;
        uint32_t channel = 0;
        getFrom(element, type, name, channel);

        std::unique_ptr<DM_ProgramSource> source;
        switch (type)
        {
            case DM_PST_AES67:
            {
                std::string sdp;
                DM_H::__jget(element, DMT_SDP, sdp);
                source = std::make_unique<DM_AES67ProgramSource>(name, channel, sdp);
                break;
            }
            // Both kinds keep their stream name under the same tag, so only the class to make
            // differs.
            case DM_PST_SAP:
            case DM_PST_Ravenna:
            {
                std::string stream;
                DM_H::__jget(element, DMT_strmName, stream);
                if (type == DM_PST_SAP)
                    source = std::make_unique<DM_SAPProgramSource>(name, channel, stream);
                else
                    source = std::make_unique<DM_RavennaProgramSource>(name, channel, stream);
                break;
            }
            case DM_PST_Korvane:
            {
                KIP address = KIP::FromIP32(0);
                DM_H::__jget(element, DMT_mcIP, address);
                // The channel is kept like every other kind's: it is written, so dropping
                // it here would lose it on every load and save.
                source = std::make_unique<DM_KorvaneDeviceProgramSource>(name, address, channel);
                break;
            }
            case DM_PST_None:
            // This goes on with the next element of the loop, past the push_back below, so an
            // unknown type adds no null entry.
            default: continue;
        }
        sources.push_back(std::move(source));
    }
}

// Uses the index when this thread has one for this very list object, and scans otherwise. Both
// ways give the first match in list order and pass over null entries.
DM_ProgramSource* DM_ProgramSource::find(const DM_ProgramSourceList& sources, const std::string& name)
{
    if (auto* index = DM_NameIndex::covering(sources))
        return index->anyProgramSource(name);
    for (const auto& source : sources)
        if (source != nullptr && source->name == name)
            return source.get();
    return nullptr;
}
