#pragma once

#include <memory>
#include <string>

#include "model/native/DM_Channel.h"
#include "model/native/DM_Writer.h"

/**
    What a talk key reaches: a channel of the system and the key's options for that
    kind of channel. A configuration refers to a channel of the root's list without
    owning it; only a fast-role-switch configuration read from a document owns a
    channel of its own (see DM_FastRoleSwitchConfig).

    A plain DM_ChannelConfig is what a key holds for mic kill, system silent and
    system mute.
*/
class DM_ChannelConfig
{
public:
    explicit DM_ChannelConfig(DM_Channel* referencedChannel = nullptr) : channel(referencedChannel) {}
    virtual ~DM_ChannelConfig() = default;

    /** Appends what write() writes to the object; always true. */
    bool writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;

    /** Writes "ch" (only when a channel is referenced) and "type", then the class's own options. */
    virtual void write(DM_Writer& out) const;

    /** Reads the class's own options from a "chCfg" object. */
    virtual bool readFrom(const DM_H::Value& object) { return true; }

    /** The first channel of the list named by "ch" of the object, whatever its type. */
    static DM_Channel* getChannel(const DM_H::Value& object, const DM_ChannelList& channels);

    DM_Channel* channel;

    DM_ChannelConfig(const DM_ChannelConfig&) = delete;
    DM_ChannelConfig& operator=(const DM_ChannelConfig&) = delete;
};

class DM_TalkChannelConfig : public DM_ChannelConfig
{
public:
    void write(DM_Writer& out) const override;

    /** Reads "iso"; false when it is missing or no boolean. */
    bool readFrom(const DM_H::Value& object) override;

    bool isolate = false;

protected:
    using DM_ChannelConfig::DM_ChannelConfig;
};

class DM_PartylineConfig : public DM_TalkChannelConfig
{
public:
    using DM_TalkChannelConfig::DM_TalkChannelConfig;

    void write(DM_Writer& out) const override;
    bool readFrom(const DM_H::Value& object) override;

    bool talkEnabled = true;
    bool callEnabled = true;
    bool IFBEnabled = true;
    bool quietEnabled = false;
    uint32_t rolePriority = 1; ///< row of DM_H::s_rolePriorityStrings: "normal"
};

class DM_PublicAddressConfig : public DM_TalkChannelConfig
{
public:
    using DM_TalkChannelConfig::DM_TalkChannelConfig;
};

class DM_TalkToMultiplePartylinesConfig : public DM_TalkChannelConfig
{
public:
    using DM_TalkChannelConfig::DM_TalkChannelConfig;
};

class DM_ControlOutputConfig : public DM_ChannelConfig
{
public:
    using DM_ChannelConfig::DM_ChannelConfig;
};

/**
    A fast role switch. Made with a channel of the root's list, it only refers to it;
    made with a channel of its own (as the key reader does, one per key), it owns
    that channel and deletes it with itself. Ownership is fixed at construction.
*/
class DM_FastRoleSwitchConfig : public DM_ChannelConfig
{
public:
    /** Refers to a channel that someone else owns (or to none). */
    explicit DM_FastRoleSwitchConfig(DM_Channel* borrowedChannel, std::string alternativeText = {})
        : DM_ChannelConfig(borrowedChannel), alttext(std::move(alternativeText))
    {
    }

    /** Takes the channel over; it lives exactly as long as this configuration. */
    explicit DM_FastRoleSwitchConfig(std::unique_ptr<DM_FastRoleSwitch> ownChannel, std::string alternativeText = {})
        : DM_ChannelConfig(ownChannel.get()), alttext(std::move(alternativeText)), m_ownedChannel(std::move(ownChannel))
    {
    }

    void write(DM_Writer& out) const override;

    /** Reads "alttext"; always true. */
    bool readFrom(const DM_H::Value& object) override;

    /** True when this configuration deletes its channel. */
    bool ownsChannel() const noexcept { return m_ownedChannel != nullptr; }

    std::string alttext;

private:
    std::unique_ptr<DM_FastRoleSwitch> m_ownedChannel;
};
