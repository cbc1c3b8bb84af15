#include "model/native/DM_KeySet.h"

#include <algorithm>

#include "model/native/DM_TreeWriter.h"
#include "model/native/DM_Write.h"

using namespace DM_Write;

void DM_KeySetConfig::reset()
{
    channelConfig.reset();
    talkMode = 2;
}

void DM_KeySetConfig::writeTo(Value& object, Allocator& allocator) const
{
    DM_TreeWriter tree(object, allocator);
    write(tree);
}

void DM_KeySetConfig::write(DM_Writer& out) const
{
    if (channelConfig != nullptr)
    {
        out.beginObject(DMT_chCfg);
        channelConfig->write(out);
        out.end();
    }
    out.putEnum(DMT_tlkMod, talkMode, DM_H::s_keymodeStrings);
}

namespace
{
/** The channel named by the configuration, when it has this type and class. */
template <typename ChannelClass>
ChannelClass* requiredChannel(const DM_H::Value& cfg, const DM_ChannelList& channels, DM_ChannelType type)
{
    auto* channel = DM_ChannelConfig::getChannel(cfg, channels);
    if (channel != nullptr && channel->type != type)
    {
        // Assets of different kinds may share a name (a talk-to-many group named as a partyline), and the tool
        // writes such keys itself: the key's type picks among them, or the key would be lost on every load.
        const std::string name = channel->name;
        channel = nullptr;
        for (const auto& candidate : channels)
            if (candidate != nullptr && candidate->type == type && candidate->name == name)
            {
                channel = candidate.get();
                break;
            }
    }
    if (channel == nullptr)
        return nullptr;
    return dynamic_cast<ChannelClass*>(channel);
}

/** Talk-to-multiple and public-address keys need an explicit "iso". */
template <typename Config, typename ChannelClass>
std::unique_ptr<DM_ChannelConfig> isolatingConfig(const DM_H::Value& cfg, const DM_ChannelList& channels,
                                                  DM_ChannelType type)
{
    auto* channel = requiredChannel<ChannelClass>(cfg, channels, type);
    if (channel == nullptr)
        return nullptr;
    auto config = std::make_unique<Config>(channel);
    if (! config->readFrom(cfg))
        return nullptr;
    return config;
}

std::unique_ptr<DM_ChannelConfig> makeConfig(const DM_H::Value& cfg, const DM_ChannelList& channels)
{
    // Every key with a channel has a type: it is read in place, without a copy.
    const auto& typeText = DM_H::jget(cfg, DMT_type);
    if (! typeText.IsString())
        return nullptr;

    const auto type = (DM_ChannelType) DM_H::enumFromText(typeText.GetString(), DM_H::s_channelTypeStrings, true);
    switch (type)
    {
        case DM_CT_Partyline:
        {
            auto* channel = requiredChannel<DM_Partyline>(cfg, channels, type);
            if (channel == nullptr)
                return nullptr;
            auto config = std::make_unique<DM_PartylineConfig>(channel);
            config->readFrom(cfg);
            return config;
        }
        case DM_CT_TalkToMultiple:
            return isolatingConfig<DM_TalkToMultiplePartylinesConfig, DM_TalkToMultiplePartylines>(cfg, channels, type);
        case DM_CT_PublicAddress: return isolatingConfig<DM_PublicAddressConfig, DM_PublicAddress>(cfg, channels, type);
        case DM_CT_ControlOutput:
        {
            auto* channel = requiredChannel<DM_ControlOutput>(cfg, channels, type);
            return channel != nullptr ? std::make_unique<DM_ControlOutputConfig>(channel) : nullptr;
        }
        case DM_CT_MicKill:
        case DM_CT_SystemSilent:
        case DM_CT_SystemMute:
        {
            // Any channel of that name will do, whatever its type.
            auto* channel = DM_ChannelConfig::getChannel(cfg, channels);
            return channel != nullptr ? std::make_unique<DM_ChannelConfig>(channel) : nullptr;
        }
        case DM_CT_FastRoleSwitch:
        {
            // Each fast-role-switch key has a channel of its own, outside the channel list.
            std::string name;
            DM_H::__jget(cfg, DMT_ch, name);
            auto config = std::make_unique<DM_FastRoleSwitchConfig>(std::make_unique<DM_FastRoleSwitch>(name));
            config->readFrom(cfg);
            return config;
        }
        case DM_CT_None:
        default: return nullptr;
    }
}
} // namespace

void DM_KeySetConfig::readFrom(const Value& object, const DM_ChannelList& channels)
{
    reset();

    const auto& cfg = DM_H::jget(object, DMT_chCfg);
    if (cfg.IsObject())
        channelConfig = makeConfig(cfg, channels);

    // A missing talk mode reads as "push", not as the "auto" of a new key.
    talkMode = DM_H::readEnum(object, DMT_tlkMod, DM_H::s_keymodeStrings);
}

void DM_BaseChannelsKeySet::writeTo(Value& array, Allocator& allocator) const
{
    if (! array.IsArray())
        return;
    DM_TreeWriter tree(array, allocator);
    write(tree);
}

void DM_BaseChannelsKeySet::write(DM_Writer& out) const
{
    for (const auto& key : keys)
    {
        out.beginElement();
        key.write(out);
        out.end();
    }
}

void DM_BaseChannelsKeySet::readFrom(const Value& array, const DM_ChannelList& channels)
{
    if (! array.IsArray() || array.Empty())
        return;

    const auto n = std::min((size_t) array.Size(), keys.size());
    for (size_t k = 0; k < n; ++k)
        keys[k].readFrom(array[(rapidjson::SizeType) k], channels);
}

void DM_KeySet_BP::writeTo(Value& object, Allocator& allocator) const
{
    DM_TreeWriter tree(object, allocator);
    write(tree);
}

void DM_KeySet_BP::write(DM_Writer& out) const
{
    out.beginObject(DMT_left);
    left.write(out);
    out.end();
    out.beginObject(DMT_right);
    right.write(out);
    out.end();
}

void DM_KeySet_BP::readFrom(const Value& object, const DM_ChannelList& channels)
{
    if (! object.IsObject())
        return;

    left.reset();
    right.reset();

    const auto& leftKey = DM_H::jget(object, DMT_left);
    if (leftKey.IsObject())
        left.readFrom(leftKey, channels);

    const auto& rightKey = DM_H::jget(object, DMT_right);
    if (rightKey.IsObject())
        right.readFrom(rightKey, channels);
}
