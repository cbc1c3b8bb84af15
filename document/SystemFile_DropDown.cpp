// The drop-down lists of the editors, the lookups into the native model being built, and what a wireless
// user can reach.
#include "document/SystemFile.h"

#include "model/config/KFastRoleSwitch.h"

namespace
{
/** Image ids of the asset kinds in the drop-down lists. */
enum AssetImageIds
{
    PartylineImage = 0x100C,
    TTMGroupImage = 0x100E,
    ProgramInputImage = 0x1010,
    PublicAddressImage = 0x1012,
    ControlOutputImage = 0x1014
};

// The entry wraps the item in an owning pointer of its own, which is what keeps a freshly made
// item alive once the caller's pointer is gone. A null item is allowed and is used for group
// titles.
KDropdownListItem::Ptr MakeEntry(int id, DataListBaseItem* item, int imageId)
{
    KDropdownListItem::Ptr entry = new KDropdownListItem(id, DataListBaseItem::Ptr(item));
    entry->unselectedImageID = imageId;
    entry->selectedImageID = imageId;
    entry->enabled = true;
    entry->visible = true;
    entry->isHeader = false;
    entry->quietMode = false;
    entry->minIndent = -1;
    entry->minTextIndent = -1;
    return entry;
}

// The title doubles as the translation key. The id -1 lies outside the ids counted up from 1, so a
// group cannot be mistaken for one of those entries.
KDropdownListItem::Ptr MakeGroup(const char* title)
{
    auto group = MakeEntry(-1, nullptr, 0);
    group->displayText = juce::translate(title);
    return group;
}

/** Adds the group to the collection when it holds at least one entry. */
void AddGroup(KDropdownListItemCollection& collection, const KDropdownListItem::Ptr& group)
{
    if (group->children.size() > 0)
        collection.add(group);
}

// The id is the start id plus the position in the list: with start id 10000 the third item gets
// 10002. Subtracting the start id therefore leads back to the position, as long as the list has
// not changed since.
template <class T>
KDropdownListItemCollection::Ptr EntriesOf(const DataList<T>& list, int startId, int imageId)
{
    KDropdownListItemCollection::Ptr collection = new KDropdownListItemCollection();
    for (int i = 0; i < list.GetCount(); ++i)
        collection->add(MakeEntry(startId + i, list.GetItem(i), imageId));
    return collection;
}
} // namespace

//==============================================================================
KDropdownListItemCollection::Ptr SystemFile::GetDLProgramSources()
{
    return EntriesOf(m_ProgramSources, 1, ProgramInputImage);
}

// Ids count the matching sources only, so they give no position in m_ProgramSources. If the first
// and third of three sources match and the start id is 5, they get 5 and 6.
KDropdownListItemCollection::Ptr SystemFile::GetDLKorvaneProgramSources(int startId)
{
    KDropdownListItemCollection::Ptr collection = new KDropdownListItemCollection();
    int id = startId;
    for (auto* source : m_ProgramSources)
        if (source->GetProgramSourceType() == KProgramSource::TypeKorvane)
            collection->add(MakeEntry(id++, source, ProgramInputImage));
    return collection;
}

KDropdownListItemCollection::Ptr SystemFile::GetDLPublicAddresses(int startId)
{
    return EntriesOf(m_PublicAddresses, startId, PublicAddressImage);
}

KDropdownListItemCollection::Ptr SystemFile::GetDLTTMGroups(int startId)
{
    return EntriesOf(m_TTMGroups, startId, TTMGroupImage);
}

KDropdownListItemCollection::Ptr SystemFile::GetDLPartylines(int startId)
{
    return EntriesOf(m_Partylines, startId, PartylineImage);
}

KDropdownListItemCollection::Ptr SystemFile::GetDLControlOutputs()
{
    // Starting at 10000 keeps these ids apart from a list counted from 1, provided that list has
    // fewer than 10000 entries.
    return EntriesOf(m_ControlOutputs, 10000, ControlOutputImage);
}

// Builds one list with a group for each requested kind and the fixed channels after them at the
// top level. A single counter numbers the entries across all groups: two roles get 1 and 2, and
// three partylines after them 3 to 5. The same item can thus have another id when other flags are
// passed, so an id is meaningful only within the list it came from.
KDropdownListItemCollection::Ptr SystemFile::GetDLDestinationChannels(int deviceType, bool channels, bool ttmGroups,
                                                                      bool publicAddresses, bool controls,
                                                                      bool systemChannels, bool withoutMicKill,
                                                                      bool roles)
{
    KDropdownListItemCollection::Ptr collection = new KDropdownListItemCollection();
    int nextId = 1;

    if (roles)
    {
        auto group = MakeGroup("Roles");
        // A device type without a role list leaves the group empty, and AddGroup then drops it.
        if (auto* list = GetRoleList(deviceType))
            for (auto* role : *list)
            {
                // Held by its entry only: it stands for the role in this list.
                KFastRoleSwitch::Ptr fastSwitch = new KFastRoleSwitch(this, role->GetInternalName());
                // The entry has to take hold of the switch here, because the local pointer lets go
                // of it at the end of this pass.
                group->children.add(MakeEntry(nextId++, fastSwitch.get(), 0));
            }
        AddGroup(*collection, group);
    }

    // The list parameter is generic because the lists hold different item classes. The counter is
    // captured by reference, which is what makes the ids run on from one group to the next.
    const auto addGroup = [&](const char* title, auto& list, int imageId) {
        auto group = MakeGroup(title);
        for (auto* item : list)
            group->children.add(MakeEntry(nextId++, item, imageId));
        AddGroup(*collection, group);
    };

    if (channels)
        addGroup("Channels", m_Partylines, PartylineImage);
    if (ttmGroups)
        addGroup("Talk to Many Groups", m_TTMGroups, TTMGroupImage);
    if (publicAddresses)
        addGroup("Public Addresses", m_PublicAddresses, PublicAddressImage);
    if (controls)
        addGroup("Control", m_ControlOutputs, ControlOutputImage);

    if (systemChannels)
        for (auto* fixed : m_FixedChannels)
        {
            // The skip comes before the counter is raised, so leaving out the mic kill makes no
            // gap in the ids.
            if (withoutMicKill && fixed->GetItemType() == DT_MicKill)
                continue;
            collection->add(MakeEntry(nextId++, fixed, 0));
        }

    return collection;
}

KDropdownListItemCollection::Ptr SystemFile::GetDLRoles(int deviceType)
{
    KDropdownListItemCollection::Ptr collection = new KDropdownListItemCollection();
    auto* list = GetRoleList(deviceType);
    // An unknown device type gives an empty collection rather than null, so callers can go through
    // the result without a check.
    if (list == nullptr)
        return collection;

    int id = 1;
    for (auto* role : *list)
    {
        auto entry = MakeEntry(id++, role, 0);
        // One key in quiet mode, in whichever key set, is enough to mark the whole role. MakeEntry
        // has set the mark to false, so a role without such a key stays unmarked.
        for (auto* keySet : role->m_KeySets)
            for (auto* key : keySet->GetKeys())
                if (key->m_QuietMode)
                    entry->quietMode = true;
        collection->add(entry);
    }
    return collection;
}

KDropdownListItemCollection::Ptr SystemFile::GetDLIOSettingsFront(int deviceType)
{
    if (auto* list = GetIOSettingsFrontList(deviceType))
        return EntriesOf(*list, 1, 0);
    return new KDropdownListItemCollection();
}

KDropdownListItemCollection::Ptr SystemFile::GetDLKWLANUsers()
{
    // Without user management the list is empty, even if users are still stored in the
    // configuration.
    if (m_KWLANConfig.m_UserManagementType == KKWLANConfig::UserManagementNone)
        return new KDropdownListItemCollection();
    return EntriesOf(m_KWLANConfig.m_Users, 1, 0);
}

//==============================================================================
DM_Channel* SystemFile::Find_DM_Channel(int channelType, const juce::String& internalName)
{
    // An empty name stands for no channel, so the native model is not searched for it.
    if (internalName.isEmpty())
        return nullptr;
    // The type arrives as a plain int and is cast unchecked, so callers have to pass a
    // DM_ChannelType value.
    return DM_Channel::find(m_NativeModel.channels, internalName.toStdString(), (DM_ChannelType) channelType);
}

DM_ProgramSource* SystemFile::Find_DM_ProgramSource(const juce::String& internalName)
{
    if (internalName.isEmpty())
        return nullptr;
    return DM_ProgramSource::find(m_NativeModel.programSources, internalName.toStdString());
}

// Goes from the user to the wireless roles that name them, and from there to the destinations of
// the roles' keys. The result holds names in the order they are first met, each once: if one role
// leads to A and B and the next to B and C, it is A, B, C.
juce::StringArray SystemFile::FindDataForUser(int dataType, const juce::String& userName)
{
    juce::StringArray found;
    auto* list = GetRoleList(DeviceType_KWLAN);
    if (list == nullptr)
        return found;

    for (auto* role : *list)
    {
        if (! role->m_KWLANUsers.contains(userName))
            continue;
        for (auto* keySet : role->m_KeySets)
            for (auto* key : keySet->GetKeys())
                if (key->m_DestinationType == dataType)
                    found.addIfNotAlreadyThere(key->m_DestinationName);
        // A role names a program source of its own besides those on its keys, so this kind needs a
        // second look.
        if (dataType == DT_ProgramInput)
            found.addIfNotAlreadyThere(role->m_ProgramSource);
    }
    return found;
}
