/*
 * Writes channels as JSON members, reads a "chs" array back into the list that owns them, and
 * finds channels by name. readList makes the class that fits each element's type and turns the
 * partyline names of a group into pointers, so partylines must stand before the groups that name
 * them. Lookups go through a DM_NameIndex when one covers the list and scan the list otherwise.
 * The pointers handed out are borrowed and last only as long as the list keeps its records.
 */
#include "model/native/DM_Channel.h"

#include <unordered_map>

#include "model/native/DM_NameIndex.h"
#include "model/native/DM_Write.h"

using namespace DM_Write;

// The next instance number of each class: a constructor takes the value and then raises it, across
// all models together. A root resets the counters before it reads its channels, so the first
// partyline read gets 0.
int32_t DM_Partyline::s_id = 0;
int32_t DM_TalkToMultiplePartylines::s_id = 0;
int32_t DM_PublicAddress::s_id = 0;
int32_t DM_ControlOutput::s_id = 0;
int32_t DM_FastRoleSwitch::s_id = 0;

// The overrides call this first, so name and type come before their own members.
void DM_Channel::writeTo(Value& object, Allocator& allocator) const
{
    put(object, DMT_name, name, allocator);
    putEnum(object, DMT_type, type, DM_H::s_channelTypeStrings, allocator);
}

void DM_Partyline::writeTo(Value& object, Allocator& allocator) const
{
    DM_Channel::writeTo(object, allocator);
    put(object, DMT_mcIP, multicastAddress, allocator);
}

void DM_TalkToMultiplePartylines::writeTo(Value& object, Allocator& allocator) const
{
    DM_Channel::writeTo(object, allocator);
    put(object, DMT_mcIP, multicastAddress, allocator);

    // Pointers mean nothing in a document, so the group is stored by partyline names, which
    // readList resolves again.
    std::vector<std::string> names;
    for (auto* partyline : partylines)
        names.push_back(nameOf(partyline));
    put(object, DMT_PLs, names, allocator);
    put(object, DMT_TTA, talkToAll, allocator);
}

void DM_PublicAddress::writeTo(Value& object, Allocator& allocator) const
{
    DM_Channel::writeTo(object, allocator);
    put(object, DMT_SDP, SDP, allocator);
    put(object, DMT_mcIP, multicastAddress, allocator);
}

void DM_ControlOutput::writeTo(Value& object, Allocator& allocator) const
{
    DM_Channel::writeTo(object, allocator);
    putEnum(object, DMT_ctrlOutTyp, controlOutputType, DM_H::s_controlOutputTypeStrings, allocator);
}

void DM_Channel::readList(const Value& array, DM_ChannelList& channels)
{
    if (! array.IsArray())
        return;

    // A talk-to-multiple group names partylines read before it; the first of each name counts.
    std::unordered_map<std::string, const DM_Partyline*> partylinesSoFar;
    // Partylines already in the list can be named by the new groups too. dynamic_cast gives null
    // for a null entry, which is thereby passed over, and emplace leaves an existing name
    // untouched.
    for (const auto& channel : channels)
        if (auto* partyline = dynamic_cast<const DM_Partyline*>(channel.get()))
            if (partyline->type == DM_CT_Partyline)
                partylinesSoFar.emplace(partyline->name, partyline);

    for (const auto& element : array.GetArray())
    {
        // One unusable element ends the list: later elements are dropped with it.
        std::string name, typeText;
        if (! DM_H::__jget(element, DMT_name, name))
            return;
        if (! DM_H::__jget(element, DMT_type, typeText))
            return;
        const auto type = (DM_ChannelType) DM_H::enumFromText(typeText, DM_H::s_channelTypeStrings, true);
        // Returning keeps what was appended so far: if the third of five elements has an empty
        // name, the first two channels stay and the last two are not looked at.
        if (type == DM_CT_None || name.empty())
            return;

        std::unique_ptr<DM_Channel> channel;
        switch (type)
        {
            case DM_CT_Partyline:
            {
                auto partyline = std::make_unique<DM_Partyline>(name);
                DM_H::__jget(element, DMT_mcIP, partyline->multicastAddress);
                // The raw pointer outlives the moves below: moving a unique_ptr hands over
                // ownership while the partyline keeps its address, even when the vector grows.
                partylinesSoFar.emplace(name, partyline.get());
                channel = std::move(partyline);
                break;
            }
            case DM_CT_TalkToMultiple:
            {
                auto ttm = std::make_unique<DM_TalkToMultiplePartylines>(name);
                DM_H::__jget(element, DMT_mcIP, ttm->multicastAddress);
                // A new group starts with talkToAll true, but a document that lacks the member
                // must give false, so the flag is cleared before the optional read.
                ttm->talkToAll = false;
                DM_H::__jget(element, DMT_TTA, ttm->talkToAll);
                std::vector<std::string> names;
                DM_H::__jget(element, DMT_PLs, names);
                for (const auto& partylineName : names)
                {
                    // Unknown names are dropped and repeated ones repeat the pointer: with A and B
                    // read so far, the names B, X, B give B, B.
                    const auto found = partylinesSoFar.find(partylineName);
                    if (found != partylinesSoFar.end())
                        ttm->partylines.push_back(found->second);
                }
                channel = std::move(ttm);
                break;
            }
            case DM_CT_PublicAddress:
            {
                auto pa = std::make_unique<DM_PublicAddress>(name);
                DM_H::__jget(element, DMT_SDP, pa->SDP);
                DM_H::__jget(element, DMT_mcIP, pa->multicastAddress);
                channel = std::move(pa);
                break;
            }
            case DM_CT_ControlOutput:
                channel = std::make_unique<DM_ControlOutput>(
                    name, DM_H::readEnum(element, DMT_ctrlOutTyp, DM_H::s_controlOutputTypeStrings));
                break;
            case DM_CT_FastRoleSwitch: channel = std::make_unique<DM_FastRoleSwitch>(name); break;
            // These kinds carry nothing beyond type and name, so the base class serves, with id 0.
            case DM_CT_MicKill:
            case DM_CT_SystemSilent:
            case DM_CT_SystemMute: channel = std::make_unique<DM_Channel>(type, name); break;
            case DM_CT_None:
            default: return;
        }
        channels.push_back(std::move(channel));
    }
}

DM_Channel* DM_Channel::find(const DM_ChannelList& channels, const std::string& name, DM_ChannelType wantedType)
{
    // The index has to give the same first match as the scan below, or results would depend on
    // whether an index happens to exist.
    if (auto* index = DM_NameIndex::covering(channels))
        return index->channel(name, wantedType);
    for (const auto& channel : channels)
        if (channel != nullptr && channel->type == wantedType && channel->name == name)
            return channel.get();
    return nullptr;
}

void _Fill_DM_ConstChannels(std::vector<const DM_Channel*>& out, const DM_ChannelList& channels, DM_ChannelType type,
                            const std::vector<std::string>& names)
{
    // Old contents go first, so a vector can be filled again without piling up entries.
    out.clear();
    for (const auto& name : names)
        if (auto* channel = DM_Channel::find(channels, name, type))
            out.push_back(channel);
}

void _Fill_DM_ConstPartylines(std::vector<const DM_Partyline*>& out, const DM_ChannelList& channels,
                              const std::vector<std::string>& names)
{
    out.clear();
    // find has already matched the type; the cast supplies the derived pointer and passes a null
    // result on, so an unknown name adds nothing.
    for (const auto& name : names)
        if (auto* partyline = dynamic_cast<const DM_Partyline*>(DM_Channel::find(channels, name, DM_CT_Partyline)))
            out.push_back(partyline);
}
