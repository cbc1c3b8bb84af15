/*
 * Turns interconnects and their patch entries into JSON objects and back. An entry's type or
 * function decides which members belong to it, so each entry's readFrom takes that value before
 * the rest. Channels and program sources are stored by name and looked up again while reading, so
 * the lists passed in must already be filled and must outlive the entries, which keep plain
 * pointers to their elements. No readFrom here restores an interconnect's own type and name: those
 * go to create() first, and the new object's readFrom then fills the patch.
 */
#include "model/native/DM_Interconnect.h"

#include "model/native/DM_Write.h"

using namespace DM_Write;

namespace
{
std::string readTagText(const Value& object, DM_Tag tag)
{
    // Starts out empty; callers take an empty result as "no reference" and skip the lookup.
    std::string text;
    DM_H::__jget(object, tag, text);
    return text;
}

uint32_t readChannelType(const Value& object)
{
    // Inputs and outputs share this table, so a type can turn up in a direction that has no case
    // for it. An output read as "PGM" keeps that type but takes no further members.
    return DM_H::readEnum(object, DMT_type, DM_H::s_interconnectChannelTypeStrings);
}

template <typename Entries, typename Write>
void writeEntries(Value& object, DM_Tag tag, const Entries& entries, Allocator& allocator, Write write)
{
    auto& array = putArray(object, tag, allocator);
    // Each entry is filled before the next push, because a growing rapidjson array may move its
    // elements and leave the earlier reference dangling.
    for (const auto& entry : entries)
        write(entry, pushObject(array, allocator));
}

template <typename Entries, typename Read>
void readEntries(const Value& object, DM_Tag tag, Entries& entries, Read read)
{
    const auto& array = DM_H::jget(object, tag);
    // Without an array the entries stay as they are; nothing is reset here.
    if (! array.IsArray())
        return;
    // Bounded by both sizes: of eight elements the first six fill the patch and two are ignored,
    // while with four elements entries 4 and 5 keep their present values.
    for (rapidjson::SizeType i = 0; i < array.Size() && i < entries.size(); ++i)
        read(entries[i], array[i]);
}
} // namespace

//==============================================================================
void DM_Interconnect_InChannel::writeTo(Value& object, Allocator& allocator) const
{
    putEnum(object, DMT_type, type, DM_H::s_interconnectChannelTypeStrings, allocator);
    switch (type)
    {
        case DM_ICT_Partyline:
            put(object, DMT_ch, nameOf(channel), allocator);
            put(object, DMT_quiet, quiet, allocator);
            put(object, DMT_bpFlt, bandpassFilter, allocator);
            put(object, DMT_VOXRT, VOXreleaseTime, allocator);
            put(object, DMT_VOXThd, VOXthreshold, allocator);
            put(object, DMT_vol_in, volumeIn, allocator);
            break;
        case DM_ICT_Analog:
            put(object, DMT_id, id, allocator);
            put(object, DMT_vol_in, volumeIn, allocator);
            break;
        case DM_ICT_Program:
            put(object, DMT_pgmSrc, nameOf(programSource), allocator);
            put(object, DMT_vol_in, volumeIn, allocator);
            break;
        // An input of another type, such as a public address, is written as its type alone.
        default: break;
    }
}

void DM_Interconnect_InChannel::readFrom(const Value& object, const DM_ChannelList& channels,
                                         const DM_ProgramSourceList& sources)
{
    type = readChannelType(object);
    // The references and the id are cleared whatever the type, so an entry that changes from
    // partyline to program does not keep its old channel. The audio members are not cleared: those
    // the new type does not read stay as they were.
    channel = nullptr;
    programSource = nullptr;
    id = 0;

    switch (type)
    {
        case DM_ICT_Partyline:
        {
            // The lookup asks for a partyline explicitly, since channels of different kinds may
            // share a name.
            const auto name = readTagText(object, DMT_ch);
            if (! name.empty())
                channel = DM_Channel::find(channels, name, DM_CT_Partyline);
            DM_H::__jget(object, DMT_quiet, quiet);
            DM_H::__jget(object, DMT_bpFlt, bandpassFilter);
            DM_H::__jget(object, DMT_VOXRT, VOXreleaseTime);
            DM_H::__jget(object, DMT_VOXThd, VOXthreshold);
            DM_H::__jget(object, DMT_vol_in, volumeIn);
            break;
        }
        case DM_ICT_Analog:
            DM_H::__jget(object, DMT_id, id);
            DM_H::__jget(object, DMT_vol_in, volumeIn);
            break;
        case DM_ICT_Program:
        {
            const auto name = readTagText(object, DMT_pgmSrc);
            if (! name.empty())
                programSource = DM_ProgramSource::find(sources, name);
            DM_H::__jget(object, DMT_vol_in, volumeIn);
            break;
        }
        default: break;
    }
}

//==============================================================================
void DM_Interconnect_OutChannel::writeTo(Value& object, Allocator& allocator) const
{
    putEnum(object, DMT_type, type, DM_H::s_interconnectChannelTypeStrings, allocator);
    switch (type)
    {
        // A partyline output stores no channel name, only its levels; readFrom expects the same
        // two members.
        case DM_ICT_Partyline:
            put(object, DMT_bzFd, buzzerFader, allocator);
            put(object, DMT_vol_out, volumeOut, allocator);
            break;
        case DM_ICT_Analog:
            put(object, DMT_id, id, allocator);
            put(object, DMT_vol_out, volumeOut, allocator);
            break;
        case DM_ICT_PublicAddress:
            put(object, DMT_ch, nameOf(channel), allocator);
            put(object, DMT_vol_out, volumeOut, allocator);
            break;
        default: break;
    }
}

void DM_Interconnect_OutChannel::readFrom(const Value& object, const DM_ChannelList& channels)
{
    type = readChannelType(object);
    switch (type)
    {
        case DM_ICT_Partyline:
            DM_H::__jget(object, DMT_bzFd, buzzerFader);
            DM_H::__jget(object, DMT_vol_out, volumeOut);
            break;
        case DM_ICT_Analog:
            DM_H::__jget(object, DMT_id, id);
            DM_H::__jget(object, DMT_vol_out, volumeOut);
            break;
        case DM_ICT_PublicAddress:
        {
            // Cleared before the name is examined, so an empty name leaves no channel from an
            // earlier read.
            channel = nullptr;
            const auto name = readTagText(object, DMT_ch);
            if (! name.empty())
                channel = DM_Channel::find(channels, name, DM_CT_PublicAddress);
            DM_H::__jget(object, DMT_vol_out, volumeOut);
            break;
        }
        default: break;
    }
}

//==============================================================================
void DM_Interconnect_GPIn::writeTo(Value& object, Allocator& allocator) const
{
    putEnum(object, DMT_fct, function, DM_H::s_itfInterconnectGPIFunctionStrings, allocator);
    put(object, DMT_actSt, activeState, allocator);
    // The member is left out when no channel is set; readFrom then returns early with a null
    // channel.
    if (channel != nullptr)
        put(object, DMT_ch, channel->name, allocator);
}

void DM_Interconnect_GPIn::readFrom(const Value& object, const DM_ChannelList& channels)
{
    function = DM_H::readEnum(object, DMT_fct, DM_H::s_itfInterconnectGPIFunctionStrings);
    DM_H::__jget(object, DMT_actSt, activeState);
    // Cleared ahead of the early returns below, so each of them ends with no channel rather than
    // an old one.
    channel = nullptr;

    std::string name;
    if (! DM_H::__jget(object, DMT_ch, name))
        return;

    // The function row selects the kind of channel the name must denote: row 6 searches the public
    // addresses, while for row 2 a stored name is ignored. The case numbers are rows of
    // s_itfInterconnectGPIFunctionStrings, so reordering that table means changing them too.
    DM_ChannelType wanted = DM_CT_None;
    switch (function)
    {
        case 1: wanted = DM_CT_ControlOutput; break;
        case 4:
        case 5: wanted = DM_CT_Partyline; break;
        case 6: wanted = DM_CT_PublicAddress; break;
        case 7: wanted = DM_CT_TalkToMultiple; break;
        default: return; // "ss" and "sm" take no channel
    }
    channel = DM_Channel::find(channels, name, wanted);
}

//==============================================================================
void DM_Interconnect_GPOut::writeTo(Value& object, Allocator& allocator) const
{
    putEnum(object, DMT_fct, function, DM_H::s_itfInterconnectGPOFunctionStrings, allocator);
    put(object, DMT_actSt, activeState, allocator);
    if (channel != nullptr)
        put(object, DMT_ch, channel->name, allocator);
}

void DM_Interconnect_GPOut::readFrom(const Value& object, const DM_ChannelList& channels)
{
    function = DM_H::readEnum(object, DMT_fct, DM_H::s_itfInterconnectGPOFunctionStrings);
    DM_H::__jget(object, DMT_actSt, activeState);
    channel = nullptr;

    // Left unset on purpose: only rows 1 and 5 of the output table take a channel, and every other
    // row returns before the value is used. These numbers must follow the table's order, which
    // differs from that of the inputs.
    DM_ChannelType wanted;
    if (function == 1)
        wanted = DM_CT_ControlOutput;
    else if (function == 5)
        wanted = DM_CT_Partyline;
    else
        return;

    std::string name;
    bool found = DM_H::__jget(object, DMT_ch, name);
    // The older tag is tried only for a control output and only when "ch" is absent, so "ch" wins
    // if both exist. As writeTo knows only "ch", such a document changes to the new tag when it is
    // saved.
    if (! found && function == 1)
        found = DM_H::__jget(object, DMT_ctrlOut, name); // older documents
    if (found)
        channel = DM_Channel::find(channels, name, wanted);
}

//==============================================================================
std::unique_ptr<DM_Interconnect> DM_Interconnect::create(uint32_t interconnectType, std::string interconnectName)
{
    // The new object has its type and name but default patch entries until readFrom is called.
    // Callers must test for nullptr before using the result.
    switch (interconnectType)
    {
        case DM_IT_Vantor: return std::make_unique<DM_Interconnect_Vantor>(std::move(interconnectName));
        case DM_IT_Oltrix: return std::make_unique<DM_Interconnect_Oltrix>(std::move(interconnectName));
        default: return nullptr;
    }
}

bool DM_Interconnect::writeTo(Value& object, Allocator& allocator) const
{
    // Stores the value that create() switches on, so that a reader can choose the class before
    // reading the patch.
    putEnum(object, DMT_type, type, DM_H::s_interconnectTypeStrings, allocator);
    put(object, DMT_name, name, allocator);
    return true;
}

void DM_InterconnectPatch::writePatch(Value& object, Allocator& allocator) const
{
    // All six entries of each kind are written, unused ones included, because readPatch matches
    // them by position. Skipping an empty entry would move the later ones up a place on the next
    // load.
    writeEntries(object, DMT_inCh, inChannels, allocator, [&](const auto& e, Value& o) { e.writeTo(o, allocator); });
    writeEntries(object, DMT_outCh, outChannels, allocator, [&](const auto& e, Value& o) { e.writeTo(o, allocator); });
    writeEntries(object, DMT_GPI, gpIns, allocator, [&](const auto& e, Value& o) { e.writeTo(o, allocator); });
    writeEntries(object, DMT_GPO, gpOuts, allocator, [&](const auto& e, Value& o) { e.writeTo(o, allocator); });
}

void DM_InterconnectPatch::readPatch(const Value& object, const DM_ChannelList& channels,
                                     const DM_ProgramSourceList& sources)
{
    // Names are resolved on the spot and not retried, so a channel or source added to the lists
    // afterwards is not picked up. Only the input channels can refer to a program source.
    readEntries(object, DMT_inCh, inChannels, [&](auto& e, const Value& o) { e.readFrom(o, channels, sources); });
    readEntries(object, DMT_outCh, outChannels, [&](auto& e, const Value& o) { e.readFrom(o, channels); });
    readEntries(object, DMT_GPI, gpIns, [&](auto& e, const Value& o) { e.readFrom(o, channels); });
    readEntries(object, DMT_GPO, gpOuts, [&](auto& e, const Value& o) { e.readFrom(o, channels); });
}

bool DM_Interconnect_Vantor::writeTo(Value& object, Allocator& allocator) const
{
    // Named explicitly because a plain call would be this override again. The result can be
    // dropped, as the base always returns true.
    DM_Interconnect::writeTo(object, allocator);
    writePatch(object, allocator);
    return true;
}

void DM_Interconnect_Vantor::readFrom(const Value& object, const DM_ChannelList& channels,
                                      const DM_ProgramSourceList& sources)
{
    readPatch(object, channels, sources);
}

bool DM_Interconnect_Oltrix::writeTo(Value& object, Allocator& allocator) const
{
    DM_Interconnect::writeTo(object, allocator);
    writePatch(object, allocator);
    // The patch id sits beside the four arrays in the interconnect's own object, not inside the
    // shared patch.
    put(object, DMT_oltptchid, patchId, allocator);
    return true;
}

void DM_Interconnect_Oltrix::readFrom(const Value& object, const DM_ChannelList& channels,
                                      const DM_ProgramSourceList& sources)
{
    readPatch(object, channels, sources);
    // Read apart from the patch, so missing arrays do not keep the id from being read.
    DM_H::__jget(object, DMT_oltptchid, patchId);
}
