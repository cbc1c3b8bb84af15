#include "model/native/DM_NameIndex.h"

namespace
{
/** The innermost index of this thread. */
thread_local const DM_NameIndex* t_innermost = nullptr;

template <typename Entry, typename Record>
void keepFirst(Entry& entry, Record* record, uint32_t type, int numTypes)
{
    if (entry.any == nullptr)
        entry.any = record;
    if (type < (uint32_t) numTypes && entry.byType[type] == nullptr)
        entry.byType[type] = record;
}
} // namespace

DM_NameIndex::DM_NameIndex(const DM_ChannelList& channels, const DM_ProgramSourceList& sources,
                           const DM_KWLANUserList& users)
    : m_channels(channels), m_sources(sources), m_users(users), m_outer(t_innermost)
{
    m_channelsByName.reserve(channels.size());
    for (const auto& channel : channels)
        if (channel != nullptr)
            keepFirst(m_channelsByName[channel->name], channel.get(), channel->type, numChannelTypes);

    m_sourcesByName.reserve(sources.size());
    for (const auto& source : sources)
        if (source != nullptr)
            keepFirst(m_sourcesByName[source->name], source.get(), source->type, numSourceTypes);

    m_usersByName.reserve(users.size());
    for (const auto& user : users)
        if (user != nullptr)
            m_usersByName[user->name].push_back(user.get());

    t_innermost = this;
}

DM_NameIndex::~DM_NameIndex()
{
    t_innermost = m_outer;
}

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

DM_Channel* DM_NameIndex::channel(const std::string& name, DM_ChannelType type) const
{
    const auto found = m_channelsByName.find(name);
    if (found == m_channelsByName.end() || (uint32_t) type >= (uint32_t) numChannelTypes)
        return nullptr;
    return found->second.byType[type];
}

DM_Channel* DM_NameIndex::anyChannel(const std::string& name) const
{
    const auto found = m_channelsByName.find(name);
    return found != m_channelsByName.end() ? found->second.any : nullptr;
}

DM_ProgramSource* DM_NameIndex::programSource(const std::string& name, DM_ProgramSourceType type) const
{
    const auto found = m_sourcesByName.find(name);
    if (found == m_sourcesByName.end() || (uint32_t) type >= (uint32_t) numSourceTypes)
        return nullptr;
    return found->second.byType[type];
}

DM_ProgramSource* DM_NameIndex::anyProgramSource(const std::string& name) const
{
    const auto found = m_sourcesByName.find(name);
    return found != m_sourcesByName.end() ? found->second.any : nullptr;
}

const DM_KWLANUser* DM_NameIndex::user(const std::string& name) const
{
    const auto& users = usersNamed(name);
    return users.empty() ? nullptr : users.front();
}

const std::vector<const DM_KWLANUser*>& DM_NameIndex::usersNamed(const std::string& name) const
{
    static const std::vector<const DM_KWLANUser*> none;
    const auto found = m_usersByName.find(name);
    return found != m_usersByName.end() ? found->second : none;
}
