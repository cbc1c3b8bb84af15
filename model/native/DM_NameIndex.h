#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/native/DM_Channel.h"
#include "model/native/DM_KWLANConfig.h"
#include "model/native/DM_ProgramSource.h"

/**
    Hash maps over the names of one model's channels, program sources and wireless users. While an index
    lives, the look-ups that records make to resolve their references (DM_Channel::find,
    DM_ProgramSource::find, the fill helpers) answer from it instead of scanning those lists, so that
    resolving every reference of a document takes linear time. The answers are the same: the first
    record of the list with that name (and type).

    An index serves only the thread that made it, and only for the very lists it was made from; they
    must not change while it lives. Indexes nest; the innermost one made from a list answers for it.
*/
class DM_NameIndex
{
public:
    DM_NameIndex(const DM_ChannelList& channels, const DM_ProgramSourceList& sources, const DM_KWLANUserList& users);
    ~DM_NameIndex();

    /** The index of this thread made from exactly this list, or nullptr. */
    static const DM_NameIndex* covering(const DM_ChannelList& channels) noexcept;
    static const DM_NameIndex* covering(const DM_ProgramSourceList& sources) noexcept;
    static const DM_NameIndex* covering(const DM_KWLANUserList& users) noexcept;

    /** The first channel of this type with this name, or nullptr. */
    DM_Channel* channel(const std::string& name, DM_ChannelType type) const;

    /** The first channel of any type with this name, or nullptr. */
    DM_Channel* anyChannel(std::string_view name) const;

    /** The first program source of this type with this name, or nullptr. */
    DM_ProgramSource* programSource(const std::string& name, DM_ProgramSourceType type) const;

    /** The first program source of any type with this name, or nullptr. */
    DM_ProgramSource* anyProgramSource(const std::string& name) const;

    /** The first user with this name, or nullptr. */
    const DM_KWLANUser* user(const std::string& name) const;

    /** Every user with this name, in list order (none: an empty list). */
    const std::vector<const DM_KWLANUser*>& usersNamed(const std::string& name) const;

    DM_NameIndex(const DM_NameIndex&) = delete;
    DM_NameIndex& operator=(const DM_NameIndex&) = delete;

private:
    static constexpr int numChannelTypes = DM_CT_FastRoleSwitch + 1;
    static constexpr int numSourceTypes = DM_PST_Korvane + 1;

    struct ChannelEntry
    {
        DM_Channel* any = nullptr;
        DM_Channel* byType[numChannelTypes] {};
    };

    struct SourceEntry
    {
        DM_ProgramSource* any = nullptr;
        DM_ProgramSource* byType[numSourceTypes] {};
    };

    /** Entries by name, in one table and one list: the names are those of the records, which outlive the
        index, so nothing is copied and no entry is allocated on its own (a load and a save each make an
        index over every channel). */
    template <typename Entry>
    class NameTable
    {
    public:
        explicit NameTable(size_t expected);

        /** The entry of the name, made empty when it is new. */
        Entry& operator[](std::string_view name);

        /** The entry of the name, or nullptr. */
        const Entry* find(std::string_view name) const;

    private:
        static constexpr uint32_t emptySlot = ~(uint32_t) 0;

        size_t _slotOf(std::string_view name) const;

        std::vector<uint32_t> m_slots; // entry numbers, emptySlot where none; the size is a power of two
        std::vector<std::pair<std::string_view, Entry>> m_entries;
    };

    const DM_ChannelList& m_channels;
    const DM_ProgramSourceList& m_sources;
    const DM_KWLANUserList& m_users;
    NameTable<ChannelEntry> m_channelsByName;
    NameTable<SourceEntry> m_sourcesByName;
    NameTable<std::vector<const DM_KWLANUser*>> m_usersByName;
    const DM_NameIndex* const m_outer;
};
