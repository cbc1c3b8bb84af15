#pragma once

#include "document/SystemFile.h"
#include "network/NetworkModelDevice.h"

class PGO2_WarningPanel;

/** One partyline as the online devices use it: the keys that talk to it, split by quiet-environment flag and
    role priority, the interfaces connected to it, and the codes of the recommendations it breaks. */
class PGO2_WarningRules_PartylineUsage_Item
{
public:
    /** The participant lists: quiet with minimum, medium, maximum priority, then quiet off likewise. */
    static constexpr int NumLists = 6;

    int m_Kind = 0; ///< always the partyline kind
    juce::String m_Name;
    juce::StringArray m_Participants[NumLists];
    juce::StringArray m_Interfaces;
    juce::Array<int> m_Codes;
};

/** The warning panel's partyline-usage rules: partylines used by more participants or interfaces than the
    quiet environment mode is recommended for. Also records which interfaces take part, for the panel's
    developer row. Message thread. */
class PGO2_WarningRules_PartylineUsage
{
public:
    enum Code
    {
        InterfaceOver3 = 0,
        TotalMaxCountOver5 = 1,
        QuietMaxOver2 = 2,
        QuietMedOver3 = 3,
        QuietMinOver4 = 4,
        TotalQuiteOver5 = 5,
        NormalMaxOver3 = 6,
        NormalMinOver0 = 7,
        NumCodes = 8
    };

    PGO2_WarningRules_PartylineUsage() = default;

    void Collect(SystemFile::Ptr document, const juce::ReferenceCountedArray<NetworkModelDevice>& devices, bool fake);
    void AppendRows(PGO2_WarningPanel& panel) const;

    /** Adds the keys of one key set to the items; priorities outside 0 to 2 count nowhere. */
    static void _CollectKeySetUsage(const juce::String& deviceName, int rolePriority, const KKeySet* keySet,
                                    juce::OwnedArray<PGO2_WarningRules_PartylineUsage_Item>& items);

    struct PartylineStatusComparator
    {
        static int compareElements(const PGO2_WarningRules_PartylineUsage_Item* a,
                                   const PGO2_WarningRules_PartylineUsage_Item* b);
    };

    const juce::OwnedArray<PGO2_WarningRules_PartylineUsage_Item>& GetItems() const noexcept { return m_Items; }
    /** Device name, " #" and interface number, each once, in the order found. */
    const juce::StringArray& GetInterfaceUses() const noexcept { return m_InterfaceUses; }
    const juce::StringArray& GetSharedPartylines() const noexcept { return m_SharedPartylines; }

private:
    SystemFile::Ptr m_SystemFile;
    juce::OwnedArray<PGO2_WarningRules_PartylineUsage_Item> m_Items;
    juce::StringArray m_InterfaceUses;
    juce::StringArray m_SharedPartylines;

    JUCE_DECLARE_NON_COPYABLE(PGO2_WarningRules_PartylineUsage)
};
