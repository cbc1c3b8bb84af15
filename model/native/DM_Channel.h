#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/native/DM_H.h"

/**
    A channel of the system: partyline, talk-to-multiple, public address, control
    output, fast role switch, or (as a plain DM_Channel) one of the system functions
    mic kill, system silent and system mute. Owned by the root's channel list;
    other records point at channels without owning them.

    Like the whole native model, used by one thread at a time.
*/
class DM_Channel
{
public:
    DM_Channel(DM_ChannelType channelType, std::string channelName, int32_t instance = 0)
        : type(channelType), name(std::move(channelName)), id(instance)
    {
    }
    virtual ~DM_Channel() = default;

    /** Appends "name" and "type". */
    virtual void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;

    /** Reads the elements of a "chs" array into an emptied list, stopping at the
        first element without a usable name and type. */
    static void readList(const DM_H::Value& array, std::vector<std::unique_ptr<DM_Channel>>& channels);

    /** The first channel of this type with exactly this name, or nullptr. */
    static DM_Channel* find(const std::vector<std::unique_ptr<DM_Channel>>& channels, const std::string& name,
                            DM_ChannelType wantedType);

    DM_ChannelType type;
    std::string name;
    int32_t id; ///< instance number within the class; never written

    DM_Channel(const DM_Channel&) = delete;
    DM_Channel& operator=(const DM_Channel&) = delete;
};

using DM_ChannelList = std::vector<std::unique_ptr<DM_Channel>>;

class DM_Partyline : public DM_Channel
{
public:
    explicit DM_Partyline(std::string channelName, KIP address = KIP::FromIP32(0))
        : DM_Channel(DM_CT_Partyline, std::move(channelName), s_id++), multicastAddress(std::move(address))
    {
    }

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;

    static int32_t s_id;

    KIP multicastAddress;
};

class DM_TalkToMultiplePartylines : public DM_Channel
{
public:
    explicit DM_TalkToMultiplePartylines(std::string channelName, KIP address = KIP::FromIP32(0))
        : DM_Channel(DM_CT_TalkToMultiple, std::move(channelName), s_id++), multicastAddress(std::move(address))
    {
    }

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;

    static int32_t s_id;

    KIP multicastAddress;
    std::vector<const DM_Partyline*> partylines; ///< not owned; records of the same root
    bool talkToAll = true;
};

class DM_PublicAddress : public DM_Channel
{
public:
    explicit DM_PublicAddress(std::string channelName, std::string sdp = {}, KIP address = KIP::FromIP32(0))
        : DM_Channel(DM_CT_PublicAddress, std::move(channelName), s_id++), SDP(std::move(sdp)),
          multicastAddress(std::move(address))
    {
    }

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;

    static int32_t s_id;

    std::string SDP;
    KIP multicastAddress;
};

class DM_ControlOutput : public DM_Channel
{
public:
    explicit DM_ControlOutput(std::string channelName, uint32_t outputType = 0)
        : DM_Channel(DM_CT_ControlOutput, std::move(channelName), s_id++), controlOutputType(outputType)
    {
    }

    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const override;

    static int32_t s_id;

    uint32_t controlOutputType; ///< row of DM_H::s_controlOutputTypeStrings: 1 push, 2 toggle
};

class DM_FastRoleSwitch : public DM_Channel
{
public:
    explicit DM_FastRoleSwitch(std::string channelName)
        : DM_Channel(DM_CT_FastRoleSwitch, std::move(channelName), s_id++)
    {
    }

    static int32_t s_id;
};

/** Fills out with the channels of this type that the names denote, in the order of the
    names; unknown names are dropped, repeated names repeat the channel. */
void _Fill_DM_ConstChannels(std::vector<const DM_Channel*>& out, const DM_ChannelList& channels, DM_ChannelType type,
                            const std::vector<std::string>& names);

/** The same for partylines. */
void _Fill_DM_ConstPartylines(std::vector<const DM_Partyline*>& out, const DM_ChannelList& channels,
                              const std::vector<std::string>& names);
