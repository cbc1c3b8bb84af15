/*
 * Keeps hash tables from names to records, and a per-thread chain of the indexes now alive. The
 * constructor walks the three lists once, files each non-null record under its name and puts the
 * new index at the head of the chain; the destructor takes it off. A look-up asks covering for the
 * index made from its list, then asks that index by name. The keys are views of the records' own
 * names, so renaming a record while an index lives would break its look-ups.
 */
#include "model/native/DM_NameIndex.h"

namespace
{
/** The innermost index of this thread. */
thread_local const DM_NameIndex* t_innermost = nullptr;

// Records arrive in list order and a filled place is not overwritten, so the first one wins, as it
// would in a scan of the list.
template <typename Entry, typename Record>
void keepFirst(Entry& entry, Record* record, uint32_t type, int numTypes)
{
    if (entry.any == nullptr)
        entry.any = record;
    // A record whose type is out of range is still found by name alone.
    if (type < (uint32_t) numTypes && entry.byType[type] == nullptr)
        entry.byType[type] = record;
}
} // namespace

template <typename Entry>
DM_NameIndex::NameTable<Entry>::NameTable(size_t expected)
{
    // At most half full, so that a probe ends soon.
    size_t size = 16;
    // Doubling from 16 keeps the size a power of two, which the mask in _slotOf relies on: 100
    // expected names give 256 slots, the first size not below 200.
    while (size < expected * 2)
        size *= 2;
    m_slots.assign(size, emptySlot);
    m_entries.reserve(expected);
}

// Gives the slot that holds the name or, for a new name, the empty slot where it belongs. The loop
// has no other end, so the table must keep an empty slot.
template <typename Entry>
size_t DM_NameIndex::NameTable<Entry>::_slotOf(std::string_view name) const
{
    const auto mask = m_slots.size() - 1;
    for (auto slot = std::hash<std::string_view>()(name) & mask;; slot = (slot + 1) & mask)
        if (m_slots[slot] == emptySlot || m_entries[m_slots[slot]].first == name)
            return slot;
}

// The reference holds only until the next new name, which may move the entries.
template <typename Entry>
Entry& DM_NameIndex::NameTable<Entry>::operator[](std::string_view name)
{
    auto slot = _slotOf(name);
    if (m_slots[slot] != emptySlot)
        return m_entries[m_slots[slot]].second;

    // With 16 slots the ninth name triggers this: (8 + 1) * 2 is 18.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
    {
        // More names than expected: twice the slots, every entry in its new place.
        m_slots.assign(m_slots.size() * 2, emptySlot);
        for (uint32_t n = 0; n < (uint32_t) m_entries.size(); ++n)
            m_slots[_slotOf(m_entries[n].first)] = n;
        // The slot found above was for the smaller table.
        slot = _slotOf(name);
    }
    m_slots[slot] = (uint32_t) m_entries.size();
    m_entries.emplace_back(name, Entry());
    return m_entries.back().second;
}

template <typename Entry>
const Entry* DM_NameIndex::NameTable<Entry>::find(std::string_view name) const
{
    const auto slot = _slotOf(name);
    return m_slots[slot] != emptySlot ? &m_entries[m_slots[slot]].second : nullptr;
}

DM_NameIndex::DM_NameIndex(const DM_ChannelList& channels, const DM_ProgramSourceList& sources,
                           const DM_KWLANUserList& users)
    : m_channels(channels), m_sources(sources), m_users(users), m_channelsByName(channels.size()),
      m_sourcesByName(sources.size()), m_usersByName(users.size()), m_outer(t_innermost)
{
    for (const auto& channel : channels)
        if (channel != nullptr)
            keepFirst(m_channelsByName[channel->name], channel.get(), channel->type, numChannelTypes);

    for (const auto& source : sources)
        if (source != nullptr)
            keepFirst(m_sourcesByName[source->name], source.get(), source->type, numSourceTypes);

    for (const auto& user : users)
        if (user != nullptr)
            m_usersByName[user->name].push_back(user.get());

    // Set last, so that an exception while the tables fill leaves no pointer to a half-built index
    // behind.
    t_innermost = this;
}

// Indexes of a thread must end in the reverse order of their making, or the chain would point at a
// dead one.
DM_NameIndex::~DM_NameIndex()
{
    t_innermost = m_outer;
}

// Compares addresses, not contents: an equal copy of the list is not covered.
const DM_NameIndex* DM_NameIndex::covering(const DM_ChannelList& channels) noexcept
{
    for (auto* index = t_innermost; index != nullptr; index = index->m_outer)
        if (&index->m_channels == &channels)
            return index;
    return nullptr;
}

const DM_NameIndex* DM_NameIndex::covering(const DM_ProgramSourceList& sources) noexcept
{
    for (auto* index = t_innermost; index != nullptr; index = index->m_outer)
        if (&index->m_sources == &sources)
            return index;
    return nullptr;
}

const DM_NameIndex* DM_NameIndex::covering(const DM_KWLANUserList& users) noexcept
{
    for (auto* index = t_innermost; index != nullptr; index = index->m_outer)
        if (&index->m_users == &users)
            return index;
    return nullptr;
}

// The type is checked before it is used as a subscript, so an out-of-range one gives nullptr.
DM_Channel* DM_NameIndex::channel(const std::string& name, DM_ChannelType type) const
{
    const auto* found = m_channelsByName.find(name);
    if (found == nullptr || (uint32_t) type >= (uint32_t) numChannelTypes)
        return nullptr;
    return found->byType[type];
}

DM_Channel* DM_NameIndex::anyChannel(std::string_view name) const
{
    const auto* found = m_channelsByName.find(name);
    return found != nullptr ? found->any : nullptr;
}

DM_ProgramSource* DM_NameIndex::programSource(const std::string& name, DM_ProgramSourceType type) const
{
    const auto* found = m_sourcesByName.find(name);
    if (found == nullptr || (uint32_t) type >= (uint32_t) numSourceTypes)
        return nullptr;
    return found->byType[type];
}

DM_ProgramSource* DM_NameIndex::anyProgramSource(const std::string& name) const
{
    const auto* found = m_sourcesByName.find(name);
    return found != nullptr ? found->any : nullptr;
}

const DM_KWLANUser* DM_NameIndex::user(const std::string& name) const
{
    const auto& users = usersNamed(name);
    return users.empty() ? nullptr : users.front();
}

const std::vector<const DM_KWLANUser*>& DM_NameIndex::usersNamed(const std::string& name) const
{
    // One shared empty list lets an unknown name return a reference too.
    static const std::vector<const DM_KWLANUser*> none;
    const auto* found = m_usersByName.find(name);
    return found != nullptr ? *found : none;
}
