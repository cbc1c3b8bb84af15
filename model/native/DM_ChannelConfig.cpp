/*
 * Writes what a talk key reaches, with its options, to a DM_Writer and reads the options back.
 * Each write calls its base class first, so the channel comes before the options; writeTo merely
 * puts a tree writer around a JSON object. Reading has two separate steps: getChannel resolves the
 * channel's name, and readFrom takes the options without touching the channel pointer.
 */
#include "model/native/DM_ChannelConfig.h"

#include "model/native/DM_NameIndex.h"
#include "model/native/DM_TreeWriter.h"
#include "model/native/DM_Write.h"

using namespace DM_Write;

bool DM_ChannelConfig::writeTo(Value& object, Allocator& allocator) const
{
    DM_TreeWriter tree(object, allocator);
    write(tree);
    return true;
}

void DM_ChannelConfig::write(DM_Writer& out) const
{
    // Without a channel "ch" is left out, so getChannel answers nullptr when the object is read
    // back.
    if (channel != nullptr)
    {
        out.put(DMT_ch, channel->name);
        out.putEnum(DMT_type, channel->type, DM_H::s_channelTypeStrings);
    }
    else
    {
        out.put(DMT_type, "");
    }
}

DM_Channel* DM_ChannelConfig::getChannel(const Value& object, const DM_ChannelList& channels)
{
    // The name up to its first NUL, as the typed reader takes it, without copying it: every key with a channel
    // comes here.
    const auto& text = DM_H::jget(object, DMT_ch);
    if (! text.IsString())
        return nullptr;
    const std::string_view name(text.GetString());

    if (auto* index = DM_NameIndex::covering(channels))
        return index->anyChannel(name);
    // Type plays no part: if a partyline and a control output share a name, the one earlier in the
    // list is taken.
    for (const auto& candidate : channels)
        if (candidate != nullptr && candidate->name == name)
            return candidate.get();
    return nullptr;
}

void DM_TalkChannelConfig::write(DM_Writer& out) const
{
    DM_ChannelConfig::write(out);
    out.put(DMT_iso, isolate);
}

bool DM_TalkChannelConfig::readFrom(const Value& object)
{
    return DM_H::__jget(object, DMT_iso, isolate);
}

void DM_PartylineConfig::write(DM_Writer& out) const
{
    DM_TalkChannelConfig::write(out);
    out.put(DMT_tlkEn, talkEnabled);
    out.put(DMT_callEn, callEnabled);
    out.put(DMT_IFBEn, IFBEnabled);
    out.put(DMT_quiet, quietEnabled);
    out.putEnum(DMT_rolePrty, rolePriority, DM_H::s_rolePriorityStrings);
}

bool DM_PartylineConfig::readFrom(const Value& object)
{
    // The result is not passed on: a missing "iso" makes the base return false, yet the options
    // below must still be read.
    DM_TalkChannelConfig::readFrom(object);
    DM_H::__jget(object, DMT_tlkEn, talkEnabled);
    DM_H::__jget(object, DMT_callEn, callEnabled);
    DM_H::__jget(object, DMT_IFBEn, IFBEnabled);
    DM_H::__jget(object, DMT_quiet, quietEnabled);

    // A member that is missing or no string leaves rolePriority as it is, which is 1 in a new
    // object.
    const auto& priority = DM_H::jget(object, DMT_rolePrty);
    if (priority.IsString())
        rolePriority = DM_H::enumFromText(priority.GetString(), DM_H::s_rolePriorityStrings, true);
    return true;
}

void DM_FastRoleSwitchConfig::write(DM_Writer& out) const
{
    DM_ChannelConfig::write(out);
    out.put(DMT_alttext, alttext);
}

bool DM_FastRoleSwitchConfig::readFrom(const Value& object)
{
    DM_H::__jget(object, DMT_alttext, alttext);
    return true;
}
