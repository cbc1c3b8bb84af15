#pragma once

#include "document/SystemFile.h"
#include "foundation/ItemIdentity.h"
#include "network/NetworkModelDevice.h"

class PGO2_WarningPanel;

/** One program source and the speaker-station features that feed it. */
class PGO2_WarningRules_ProgramConflict_Item
{
public:
    /** What feeds the program: an analog input of a back I/O setting or a connect patch's inbound line. */
    enum IssuerKind
    {
        Issuer_AnalogInput,
        Issuer_ConnectPatch
    };

    struct Issuer
    {
        juce::String m_Text; ///< device name and " Analog Input" or " Connect Patch"
        IssuerKind m_Kind;
    };

    ItemIdentity m_Program;
    juce::Array<Issuer> m_Issuers;
};

/** The warning panel's program-conflict rule: program sources fed by more than one analog input or connect
    patch of the online devices. Message thread. */
class PGO2_WarningRules_ProgramConflict
{
public:
    PGO2_WarningRules_ProgramConflict() = default;

    void Collect(SystemFile::Ptr document, const juce::ReferenceCountedArray<NetworkModelDevice>& devices, bool fake);
    void AppendRows(PGO2_WarningPanel& panel) const;

    /** The item of that program (same kind, same internal name), appended when there is none. */
    static PGO2_WarningRules_ProgramConflict_Item*
    _FindProgramStatus(const ItemIdentity& program, juce::OwnedArray<PGO2_WarningRules_ProgramConflict_Item>& items);

    struct ProgramStatusComparator
    {
        static int compareElements(const PGO2_WarningRules_ProgramConflict_Item* a,
                                   const PGO2_WarningRules_ProgramConflict_Item* b);
    };

    const juce::OwnedArray<PGO2_WarningRules_ProgramConflict_Item>& GetItems() const noexcept { return m_Items; }

private:
    void _AddIssuer(const juce::String& programName, const juce::String& deviceName,
                    PGO2_WarningRules_ProgramConflict_Item::IssuerKind kind);

    SystemFile::Ptr m_SystemFile;
    juce::OwnedArray<PGO2_WarningRules_ProgramConflict_Item> m_Items;

    JUCE_DECLARE_NON_COPYABLE(PGO2_WarningRules_ProgramConflict)
};
