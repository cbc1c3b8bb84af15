#include "model/native/DM_ChannelConfig.h"

#include "model/native/DM_NameIndex.h"
#include "model/native/DM_Write.h"

using namespace DM_Write;

bool DM_ChannelConfig::writeTo(Value& object, Allocator& allocator) const
{
    if (channel != nullptr)
    {
        put(object, DMT_ch, channel->name, allocator);
        putEnum(object, DMT_type, channel->type, DM_H::s_channelTypeStrings, allocator);
    }
    else
    {
        put(object, DMT_type, "", allocator);
    }
    return true;
}

DM_Channel* DM_ChannelConfig::getChannel(const Value& object, const DM_ChannelList& channels)
{
    std::string name;
    if (! DM_H::__jget(object, DMT_ch, name))
        return nullptr;

    if (auto* index = DM_NameIndex::covering(channels))
        return index->anyChannel(name);
    for (const auto& candidate : channels)
        if (candidate != nullptr && candidate->name == name)
            return candidate.get();
    return nullptr;
}

bool DM_TalkChannelConfig::writeTo(Value& object, Allocator& allocator) const
{
    DM_ChannelConfig::writeTo(object, allocator);
    put(object, DMT_iso, isolate, allocator);
    return true;
}

bool DM_TalkChannelConfig::readFrom(const Value& object)
{
    return DM_H::__jget(object, DMT_iso, isolate);
}

bool DM_PartylineConfig::writeTo(Value& object, Allocator& allocator) const
{
    DM_TalkChannelConfig::writeTo(object, allocator);
    put(object, DMT_tlkEn, talkEnabled, allocator);
    put(object, DMT_callEn, callEnabled, allocator);
    put(object, DMT_IFBEn, IFBEnabled, allocator);
    put(object, DMT_quiet, quietEnabled, allocator);
    putEnum(object, DMT_rolePrty, rolePriority, DM_H::s_rolePriorityStrings, allocator);
    return true;
}

bool DM_PartylineConfig::readFrom(const Value& object)
{
    DM_TalkChannelConfig::readFrom(object);
    DM_H::__jget(object, DMT_tlkEn, talkEnabled);
    DM_H::__jget(object, DMT_callEn, callEnabled);
    DM_H::__jget(object, DMT_IFBEn, IFBEnabled);
    DM_H::__jget(object, DMT_quiet, quietEnabled);

    const auto& priority = DM_H::jget(object, DMT_rolePrty);
    if (priority.IsString())
        rolePriority = DM_H::enumFromText(priority.GetString(), DM_H::s_rolePriorityStrings, true);
    return true;
}

bool DM_FastRoleSwitchConfig::writeTo(Value& object, Allocator& allocator) const
{
    DM_ChannelConfig::writeTo(object, allocator);
    put(object, DMT_alttext, alttext, allocator);
    return true;
}

bool DM_FastRoleSwitchConfig::readFrom(const Value& object)
{
    DM_H::__jget(object, DMT_alttext, alttext);
    return true;
}
