/*
 * Finds program sources that more than one device feature feeds and turns each into an error row.
 * Collect walks the devices, looks up in the document the back I/O setting and connect patch they
 * report, and hands the program names set there to _AddIssuer, which gathers them per program in
 * m_Items. It then sorts the items and drops those without a conflict. AppendRows only reads
 * m_Items, so it shows the result of the last Collect.
 */
#include "tool/pages/online/PGO2_WarningRules_ProgramConflict.h"

#include "tool/pages/online/PGO2_WarningPanel.h"

namespace
{
using ConflictItem = PGO2_WarningRules_ProgramConflict_Item;

// _AddIssuer indexes this with the enum value, so the order must stay analog input (0), connect
// patch (1), and a new kind needs its own entry.
const char* const kIssuerSuffix[] = { " Analog Input", " Connect Patch" }; // by IssuerKind
// This and the pieces below are passed to juce::translate one by one and so act as lookup keys: an
// edited text misses its translation and appears as written. Their leading and trailing spaces
// join the sentence.
const char* const kConflictText = " assigned on multiple Speakerstations";
const char* const kConflictHintStart =
    "Please follow these recommendations :\n\nOnly one SpeakerStation feature can issue the program '";
const char* const kHintSources = "'.\nHere are the conflicting sources:";
const char* const kPartAnalog = "Back I/O Settings ";
const char* const kPartConnect = "Connect Patch ";
const char* const kMissingAnalog = "the program input analog signal";
const char* const kMissingConnect = "the Vantor program source";
const char* const kChangeStart = "\n\nPlease change the ";
const char* const kChangeMiddle = "of the Speakerstation not connected to ";

constexpr int kProgramLine = 4; // an inbound line's destination kind for a program source
} // namespace

// Compares the internal name only, so programs of different kinds with the same name count as
// equal here, though _FindProgramStatus keeps them apart.
int PGO2_WarningRules_ProgramConflict::ProgramStatusComparator::compareElements(const ConflictItem* a,
                                                                                const ConflictItem* b)
{
    return a->m_Program.m_InternalName.compare(b->m_Program.m_InternalName);
}

// The array owns the new item, so the returned pointer survives later additions but not a clear or
// the item's removal.
ConflictItem* PGO2_WarningRules_ProgramConflict::_FindProgramStatus(const ItemIdentity& program,
                                                                    juce::OwnedArray<ConflictItem>& items)
{
    for (auto* item : items)
        if (item->m_Program == program)
            return item;
    auto* item = items.add(new ConflictItem());
    item->m_Program = program;
    return item;
}

void PGO2_WarningRules_ProgramConflict::_AddIssuer(const juce::String& programName, const juce::String& deviceName,
                                                   ConflictItem::IssuerKind kind)
{
    // A name that the document doesn't list as a program source is passed over. The identity is
    // taken from the program found, so an analog input and a patch line naming the same program
    // end up in one item.
    const auto program = m_SystemFile->m_ProgramSources.Find(programName);
    if (program == nullptr)
        return;
    auto* item = _FindProgramStatus(ItemIdentity(program->GetItemType(), program->GetInternalName()), m_Items);
    item->m_Issuers.add({ deviceName + kIssuerSuffix[kind], kind });
}

void PGO2_WarningRules_ProgramConflict::Collect(SystemFile::Ptr document,
                                                const juce::ReferenceCountedArray<NetworkModelDevice>& devices,
                                                bool fake)
{
    m_SystemFile = std::move(document);
    // Emptied before the null check, so no rows of the previous run remain when there is no
    // document.
    m_Items.clear();
    if (m_SystemFile == nullptr)
        return;

    for (auto* device : devices)
    {
        const int type = device->m_DeviceType;
        const auto name = device->GetInstanceName();
        if (IsSpeakerStationDeviceType(type) || type == DeviceType_Wallmount)
        {
            auto* backs = m_SystemFile->GetIOSettingsBackList(type);
            if (const auto setting =
                    backs != nullptr ? backs->Find(device->m_CurrentStatus.GetBackIOSettingsInfo()) : nullptr)
                for (auto* input : setting->m_AnalogInputs)
                    if (input != nullptr && input->m_ProgramSource.isNotEmpty())
                        _AddIssuer(input->m_ProgramSource, name, ConflictItem::Issuer_AnalogInput);
        }
        // Not an else branch: one station can add issuers of both kinds, even for the same
        // program.
        if (type == DeviceType_SpeakerStation || type == DeviceType_SpeakerStation84)
        {
            if (const auto patch =
                    m_SystemFile->m_InterconnectPatches.Find(device->m_CurrentStatus.GetInterconnectPatchInfo()))
                for (auto* line : patch->m_InChannels)
                    if (line != nullptr && line->m_ChannelType == kProgramLine && line->m_ChannelName.isNotEmpty())
                        _AddIssuer(line->m_ChannelName, name, ConflictItem::Issuer_ConnectPatch);
        }
    }

    ProgramStatusComparator comparator;
    m_Items.sort(comparator, true);
    // Issuers are counted, not devices: a station whose analog input and patch both name the
    // program gives 2 and stays. With fake set, single-issuer items stay as well. The loop runs
    // backwards because remove() moves later items down.
    if (! fake)
        for (int i = m_Items.size(); --i >= 0;)
            if (m_Items[i]->m_Issuers.size() < 2)
                m_Items.remove(i);
}

void PGO2_WarningRules_ProgramConflict::AppendRows(PGO2_WarningPanel& panel) const
{
    for (const auto* item : m_Items)
    {
        const auto program = ItemIdentity::GetDisplayName(item->m_Program.m_InternalName);
        auto hint = juce::translate(kConflictHintStart) + program + juce::translate(kHintSources);
        bool analog = false, connect = false;
        for (const auto& issuer : item->m_Issuers)
        {
            hint << "\n- " << issuer.m_Text;
            // The kind decides, not the text: a device may be named "Analog-1".
            analog = analog || issuer.m_Kind == ConflictItem::Issuer_AnalogInput;
            connect = connect || issuer.m_Kind == ConflictItem::Issuer_ConnectPatch;
        }
        juce::String part, missing;
        if (analog)
        {
            part << juce::translate(kPartAnalog);
            missing << juce::translate(kMissingAnalog);
        }
        // With both kinds the sentence reads "Back I/O Settings or Connect Patch of the
        // Speakerstation". The part texts end in a space and the missing texts don't, hence the
        // two spellings of "or".
        if (analog && connect)
        {
            part << "or ";
            missing << " or ";
        }
        if (connect)
        {
            part << juce::translate(kPartConnect);
            missing << juce::translate(kMissingConnect);
        }
        hint << juce::translate(kChangeStart) << part << juce::translate(kChangeMiddle) << missing << ".";
        panel.AppendRow(
            PGO2_WPI_Config::Make(PGO2_WPI_Config::Style_Error, program + juce::translate(kConflictText), hint));
    }
}
