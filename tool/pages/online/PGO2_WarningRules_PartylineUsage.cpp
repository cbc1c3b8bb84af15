/*
 * Counts how the online devices use each partyline and warns where the counts pass the limits for
 * quiet environment mode. Collect first gathers participants from the key sets of the devices'
 * roles, sorted into lists by quiet flag and priority, and adds the interfaces of the back I/O
 * settings. It then turns the counts into codes and drops partylines that have none. AppendRows
 * makes one row per remaining partyline, with a hint line for each code. The codes index the table
 * of lines, so table, enum and conditions have to stay in step.
 */
#include "tool/pages/online/PGO2_WarningRules_PartylineUsage.h"

#include "tool/pages/online/PGO2_WarningPanel.h"

namespace
{
const char* const kUsageText = " is configured off recommended settings for Quiet Environment Mode";
const char* const kUsageHintStart =
    "If you encounter communication problems with this configuration, please review and change the configuration "
    "to match recommended settings. Disregard this message if the configuration works for you and your team.\n";
const char* const kUsageFakeNames = " (fake device name), (fake device name), (fake device name)";
const char* const kQuietOver5 =
    "\n- This Partyline is used by more than 5 participants with quiet environment mode active on these devices : ";

/** A code's line and the lists whose names follow it; -1 ends the lists, 6 stands for the interface list. */
struct CodeLine
{
    const char* line;
    // Three lists fit at most, as the -1 needs a place. Places left out of an initialiser become
    // 0, which is a real list, so leaving off the -1 would add the names of list 0.
    int lists[4];
};

// One past the last participant list, so it cannot clash with 0 to 5.
constexpr int kInterfaceList = 6;

// Indexed by code: the order has to follow the Code enum, with one entry for each value below
// NumCodes.
const CodeLine kCodeLines[] = {
    { "\n- This Partyline has more than 3 active interface connections on ", { kInterfaceList, -1 } },
    { kQuietOver5, { 2, 5, -1 } },
    { "\n- This Partyline is used by more than 2 participants with maximum priority and quiet environment mode "
      "active on these devices : ",
      { 2, -1 } },
    { "\n- This Partyline is used by more than 3 participants with medium priority and quite environment mode "
      "active on these devices : ",
      { 1, -1 } },
    { "\n- This Partyline is used by more than 4 participants with minimum priority and quiet environment mode "
      "active on these devices : ",
      { 0, -1 } },
    { kQuietOver5, { 2, 1, 0, -1 } },
    { "\n- This Partyline is used by more than 3 participants with maximum priority and quiet environment mode off "
      "on these devices : ",
      { 5, -1 } },
    { "\n- This partyline is used by participants with minimum priority and quiet environment mode off on these "
      "devices : ",
      { 3, -1 } },
};

// Gives -1 for a type whose keys are not counted. Collect then skips the key set but still looks
// at the interfaces, which is how a wallmount can take part.
int KeySetKindForDeviceType(int deviceType)
{
    if (IsSpeakerStationDeviceType(deviceType))
        return DT_SpeakerStationMain2WaysKeySet;
    if (deviceType == DeviceType_Beltpack)
        return DT_BeltpackMainKeySet;
    return -1;
}

bool HasBackInterfaces(int deviceType)
{
    return IsSpeakerStationDeviceType(deviceType) || deviceType == DeviceType_Wallmount;
}

// Matches the internal name exactly, case included. The array keeps ownership of the item
// returned.
PGO2_WarningRules_PartylineUsage_Item* FindItem(juce::OwnedArray<PGO2_WarningRules_PartylineUsage_Item>& items,
                                                const juce::String& name)
{
    for (auto* item : items)
        if (item->m_Kind == DT_Channel && item->m_Name == name)
            return item;
    return nullptr;
}
} // namespace

int PGO2_WarningRules_PartylineUsage::PartylineStatusComparator::compareElements(
    const PGO2_WarningRules_PartylineUsage_Item* a, const PGO2_WarningRules_PartylineUsage_Item* b)
{
    // Internal names compare as text, so "Channel|10" comes before "Channel|2".
    return a->m_Name.compare(b->m_Name);
}

void PGO2_WarningRules_PartylineUsage::_CollectKeySetUsage(
    const juce::String& deviceName, int rolePriority, const KKeySet* keySet,
    juce::OwnedArray<PGO2_WarningRules_PartylineUsage_Item>& items)
{
    // The priority comes from the document; one outside the three known levels has no list.
    if (keySet == nullptr || rolePriority < 0 || rolePriority > 2)
        return;
    // The first key that talks to a partyline creates its item; later keys, from this device or
    // another, add to the same one.
    for (auto* key : keySet->GetKeys())
    {
        if (key == nullptr || key->m_DestinationType != DT_Channel)
            continue;
        auto* item = FindItem(items, key->m_DestinationName);
        if (item == nullptr)
        {
            item = items.add(new PGO2_WarningRules_PartylineUsage_Item());
            item->m_Name = key->m_DestinationName;
        }
        // Quiet keys go to lists 0 to 2 and the others to 3 to 5: quiet off with priority 2 gives
        // 3 + 2 = 5. The name is added for each key, so a device with two such keys to one
        // partyline counts twice.
        item->m_Participants[(key->m_QuietMode ? 0 : 3) + rolePriority].add(deviceName);
    }
}

void PGO2_WarningRules_PartylineUsage::Collect(SystemFile::Ptr document,
                                               const juce::ReferenceCountedArray<NetworkModelDevice>& devices,
                                               bool fake)
{
    m_SystemFile = std::move(document);
    m_Items.clear();
    m_InterfaceUses.clear();
    m_SharedPartylines.clear();
    if (m_SystemFile == nullptr)
        return;

    // The demonstration joins every interface to the first partylines, by the internal names that keys use:
    // display names ("Channel 1" for "Channel|1") would match no key.
    juce::StringArray fakePartylines;
    for (auto* partyline : m_SystemFile->m_Partylines)
        if (fakePartylines.size() < 4)
            fakePartylines.add(partyline->GetInternalName());

    for (auto* device : devices)
    {
        const int type = device->m_DeviceType;
        auto* roles = m_SystemFile->GetRoleList(type);
        // Without a role list the device is left out altogether, its interfaces included. A role
        // that is not found below costs only the keys.
        if (roles == nullptr)
            continue;
        const auto name = device->GetInstanceName();

        if (const auto role = roles->Find(device->m_CurrentStatus.GetRoleInfo()))
        {
            const int kind = KeySetKindForDeviceType(type);
            if (kind >= 0)
                _CollectKeySetUsage(name, role->m_RolePriority, role->GetKeyset(kind).get(), m_Items);
        }

        if (! HasBackInterfaces(type))
            continue;
        auto* backs = m_SystemFile->GetIOSettingsBackList(type);
        const auto setting = backs != nullptr ? backs->Find(device->m_CurrentStatus.GetBackIOSettingsInfo()) : nullptr;
        if (setting == nullptr)
            continue;
        for (int i = 0; i < setting->m_Interfaces.size(); ++i)
        {
            const auto* itf = setting->m_Interfaces.getObjectPointer(i);
            if (itf == nullptr)
                continue;
            for (const auto& partyline : fake ? fakePartylines : itf->m_Partylines)
            {
                // An interface joins an item that a key has already made and never makes one, so
                // the keys of a device are read before its interfaces.
                auto* item = FindItem(m_Items, partyline);
                if (item == nullptr)
                    continue;
                // Added once per interface, as the size of this list is the interface count: two
                // interfaces of one device on this partyline count as two.
                item->m_Interfaces.add(name);
                // Interface numbers start at 1, so index 0 of Station is "Station #1". This list
                // and the next are filled before the codes are worked out, and keep entries for
                // partylines whose item is removed later.
                m_InterfaceUses.addIfNotAlreadyThere(name + " #" + juce::String(i + 1));
                m_SharedPartylines.addIfNotAlreadyThere(partyline);
            }
        }
    }

    PartylineStatusComparator comparator;
    m_Items.sort(comparator, true);

    for (auto* item : m_Items)
    {
        const int qMin = item->m_Participants[0].size(), qMed = item->m_Participants[1].size(),
                  qMax = item->m_Participants[2].size(), nMin = item->m_Participants[3].size(),
                  nMed = item->m_Participants[4].size(), nMax = item->m_Participants[5].size(),
                  interfaces = item->m_Interfaces.size();
        const int quiet = qMin + qMed + qMax;
        const int total = quiet + nMin + nMed + nMax + interfaces;
        // A real run judges only partylines with at least 7 uses, interfaces included, of which at
        // least one is a quiet key.
        if (! fake && (total < 7 || quiet < 1))
            continue;
        // In the order of the Code enum; "more than 3" is written as >= 4. Three quiet keys of
        // maximum priority and 4 interfaces make a total of 7 and give codes 0 and 2. Six quiet
        // keys of minimum priority and one of minimum priority with quiet off give codes 4, 5 and
        // 7.
        const bool holds[NumCodes] = { interfaces >= 4, qMax + nMax >= 6, qMax >= 3, qMed >= 4,
                                       qMin >= 5,       quiet >= 6,       nMax >= 4, nMin >= 1 };
        for (int code = 0; code < NumCodes; ++code)
            if (fake || holds[code])
                item->m_Codes.add(code);
    }
    // Runs backwards because a removal moves the later items down; going forwards would skip the
    // one after it.
    for (int i = m_Items.size(); --i >= 0;)
        if (m_Items[i]->m_Codes.isEmpty())
            m_Items.remove(i);
}

void PGO2_WarningRules_PartylineUsage::AppendRows(PGO2_WarningPanel& panel) const
{
    for (const auto* item : m_Items)
    {
        auto hint = juce::translate(kUsageHintStart);
        for (const int code : item->m_Codes)
        {
            const auto& codeLine = kCodeLines[code];
            juce::StringArray names;
            for (const int list : codeLine.lists)
            {
                if (list < 0)
                    break;
                // A name can be in several lists, or several times in one, but is shown once per
                // line, so fewer names than the line's limit may appear.
                for (const auto& name : list == kInterfaceList ? item->m_Interfaces : item->m_Participants[list])
                    names.addIfNotAlreadyThere(name);
            }
            // A code that holds in a real run has an entry in at least one of its lists. The
            // placeholder names therefore appear only in the demonstration, which sets codes
            // whatever the counts.
            hint << juce::translate(codeLine.line)
                 << (names.isEmpty() ? juce::String(kUsageFakeNames) : names.joinIntoString(", "));
        }
        // The item keeps the internal name that keys use, so it is changed to the display name
        // only here.
        panel.AppendRow(PGO2_WPI_Config::Make(PGO2_WPI_Config::Style_Warning,
                                              ItemIdentity::GetDisplayName(item->m_Name) + juce::translate(kUsageText),
                                              hint));
    }
}
