#pragma once

#include <algorithm>
#include <array>
#include <memory>

#include "model/native/DM_ChannelConfig.h"

/**
    One talk key of a role: its talk mode and, when it reaches a channel, the channel
    configuration, which the key owns.
*/
class DM_KeySetConfig
{
public:
    DM_KeySetConfig() = default;
    DM_KeySetConfig(DM_KeySetConfig&&) = default;
    DM_KeySetConfig& operator=(DM_KeySetConfig&&) = default;

    /** No configuration, talk mode "auto". */
    void reset();

    /** Appends what write() writes to the object. */
    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;

    /** Writes "chCfg" (only with a configuration) and "tlkMod". */
    void write(DM_Writer& out) const;

    /** Rebuilds the key from a key object, resolving its channel against the list. */
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels);

    std::unique_ptr<DM_ChannelConfig> channelConfig;
    uint32_t talkMode = 2; ///< row of DM_H::s_keymodeStrings: "auto"
};

/** The keys of a row, held in place rather than on the heap: every load and every save makes the rows of
    every role anew, and a row has at most four keys. Indexed and iterated as a vector. */
class DM_KeyRow
{
public:
    static constexpr size_t maxKeys = 4;

    explicit DM_KeyRow(size_t count) noexcept : m_Size(std::min(count, maxKeys)) {}

    size_t size() const noexcept { return m_Size; }
    bool empty() const noexcept { return m_Size == 0; }

    DM_KeySetConfig& operator[](size_t index) noexcept { return m_Keys[index]; }
    const DM_KeySetConfig& operator[](size_t index) const noexcept { return m_Keys[index]; }

    DM_KeySetConfig* begin() noexcept { return m_Keys.data(); }
    DM_KeySetConfig* end() noexcept { return m_Keys.data() + m_Size; }
    const DM_KeySetConfig* begin() const noexcept { return m_Keys.data(); }
    const DM_KeySetConfig* end() const noexcept { return m_Keys.data() + m_Size; }

private:
    std::array<DM_KeySetConfig, maxKeys> m_Keys;
    size_t m_Size;
};

/**
    A row of a fixed number of keys (at most DM_KeyRow::maxKeys), written as an array of key objects
    (speaker stations and wireless clients).
*/
class DM_BaseChannelsKeySet
{
public:
    explicit DM_BaseChannelsKeySet(uint32_t numKeys) : count(numKeys), keys((size_t) numKeys) {}
    virtual ~DM_BaseChannelsKeySet() = default;

    /** Appends one key object per key to an array; writes nothing into another kind of value. */
    void writeTo(DM_H::Value& array, DM_H::Allocator& allocator) const;

    /** Writes one key object per key as elements of the writer's open array. */
    void write(DM_Writer& out) const;

    /** Reads element k into key k up to the key count; a member that is not an array,
        or an empty one, leaves the keys as they are. */
    void readFrom(const DM_H::Value& array, const DM_ChannelList& channels);

    const uint32_t count;
    DM_KeyRow keys;

    DM_BaseChannelsKeySet(const DM_BaseChannelsKeySet&) = delete;
    DM_BaseChannelsKeySet& operator=(const DM_BaseChannelsKeySet&) = delete;
};

class DM_KeySet_SPST : public DM_BaseChannelsKeySet
{
public:
    DM_KeySet_SPST() : DM_BaseChannelsKeySet(4) {}
};

class DM_KeySet_2Ch : public DM_BaseChannelsKeySet
{
public:
    DM_KeySet_2Ch() : DM_BaseChannelsKeySet(2) {}
};

class DM_KeySet_4Ch : public DM_BaseChannelsKeySet
{
public:
    DM_KeySet_4Ch() : DM_BaseChannelsKeySet(4) {}
};

/** The left and right key of a beltpack, written as an object with "left" and "right". */
class DM_KeySet_BP
{
public:
    void writeTo(DM_H::Value& object, DM_H::Allocator& allocator) const;
    void write(DM_Writer& out) const;

    /** A member that is not an object leaves both keys as they are; otherwise both are
        reset and then read from "left" and "right" where those are objects. */
    void readFrom(const DM_H::Value& object, const DM_ChannelList& channels);

    DM_KeySetConfig left;
    DM_KeySetConfig right;
};
