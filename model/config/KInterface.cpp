/*
 * Moves one interface's settings between the configuration model and the native record. The
 * program input and partylines are held here by internal name but in the record as pointers, so
 * writing looks each name up through the document and reading takes the names from the objects
 * pointed to. The native program inputs and partylines must therefore exist before an interface is
 * written. The two setters mark the document as modified; reading a record does not.
 */
#include "model/config/KInterface.h"

#include "foundation/QuestionAsker.h"
#include "model/native/DM_IOSettingRear.h"

void KInterface::_MarkModified()
{
    if (m_pDocument != nullptr)
        m_pDocument->SetModifiedFlag(true);
}

void KInterface::SetProgramSource(const juce::String& internalName)
{
    // An unchanged name ends here, so choosing the same input again leaves the document unmarked.
    if (internalName == m_ProgramSource)
        return;
    m_ProgramSource = internalName;
    _MarkModified();
}

void KInterface::SetPartylines(const juce::StringArray& names)
{
    // The comparison follows the order of the names, so the same partylines in another order count
    // as a change.
    if (names == m_Partylines)
        return;
    m_Partylines = names;
    _MarkModified();
}

void KInterface::To_DM_Interface(DM_Interface& record, bool functionalityEnabled)
{
    record.interfaceFunctionalityEnabled = functionalityEnabled;
    record.interfaceGPI = (uint32_t) m_GPIFunction;
    record.interfaceGPIActiveLow = m_GPIActiveLow;
    record.interfaceGPO = (uint32_t) m_GPOFunction;
    record.interfaceGPOActiveLow = m_GPOActiveLow;

    record.inputAudio.bandpassFilter = m_BandpassFilter;
    // A negative gain wraps in this cast, -3 becoming 4294967293; the cast to int on reading
    // brings back -3.
    record.inputAudio.gain = (uint32_t) m_Gain;
    record.inputAudio.VOXreleaseTime = (uint32_t) m_VOXReleaseTime;
    record.inputAudio.VOXthreshold = m_VOXThreshold;

    record.outputAudio.masterVolume = m_MasterVolume;
    record.outputAudio.outputFader = m_OutputFader;
    record.outputAudio.programFader = m_ProgramFader;
    record.outputAudio.IFBdim = m_IFBDim;

    record.programSource = m_pDocument != nullptr ? m_pDocument->Find_DM_ProgramSource(m_ProgramSource) : nullptr;
    // An empty name means no program input and stays silent. A name without a native object is
    // reported, and the rest of the record is still filled, with a null source.
    if (m_ProgramSource.isNotEmpty() && record.programSource == nullptr)
        QuestionAsker::Message(QuestionAsker::IconError, "ERROR",
                               "The Program Input '" + m_ProgramSource + "' referred from the Interface "
                                   + juce::String(m_Index + 1) + "' settings is not present in the native data model.");

    record.stlevel = m_SplitMode ? splitModeLevel : noSplitModeLevel;

    // Partylines are appended, so the record's list must be empty on entry or repeated writes
    // would list them twice.
    if (m_pDocument != nullptr)
        for (auto& name : m_Partylines)
            if (auto* partyline = dynamic_cast<DM_Partyline*>(m_pDocument->Find_DM_Channel(DM_CT_Partyline, name)))
                record.partylines.push_back(partyline);
}

void KInterface::From_DM_Interface(const DM_Interface& record)
{
    m_GPIFunction = (int) record.interfaceGPI;
    m_GPIActiveLow = record.interfaceGPIActiveLow;
    m_GPOFunction = (int) record.interfaceGPO;
    m_GPOActiveLow = record.interfaceGPOActiveLow;

    m_BandpassFilter = record.inputAudio.bandpassFilter;
    m_Gain = (int) record.inputAudio.gain;
    m_VOXReleaseTime = (int) record.inputAudio.VOXreleaseTime;
    m_VOXThreshold = record.inputAudio.VOXthreshold;

    m_MasterVolume = record.outputAudio.masterVolume;
    m_OutputFader = record.outputAudio.outputFader;
    m_ProgramFader = record.outputAudio.programFader;
    m_IFBDim = record.outputAudio.IFBdim;

    // A level of -20 turns split mode on and would be written back as 0, so levels in between are
    // not kept.
    m_SplitMode = record.stlevel >= noSplitModeLevel + 1;
    m_ProgramSource =
        record.programSource != nullptr ? juce::String::fromUTF8(record.programSource->name.c_str()) : juce::String();
    m_Partylines.clear();
    for (auto* partyline : record.partylines)
        if (partyline != nullptr)
            m_Partylines.add(juce::String::fromUTF8(partyline->name.c_str()));
}

bool KInterface::Compare(const KInterface* other) const
{
    return other != nullptr && other->m_GPIFunction == m_GPIFunction && other->m_GPIActiveLow == m_GPIActiveLow
           && other->m_GPOFunction == m_GPOFunction && other->m_GPOActiveLow == m_GPOActiveLow
           && other->m_ProgramSource == m_ProgramSource && other->m_Partylines == m_Partylines
           && other->m_BandpassFilter == m_BandpassFilter && other->m_SplitMode == m_SplitMode
           && other->m_Gain == m_Gain && other->m_VOXReleaseTime == m_VOXReleaseTime
           && other->m_VOXThreshold == m_VOXThreshold && other->m_MasterVolume == m_MasterVolume
           && other->m_OutputFader == m_OutputFader && other->m_ProgramFader == m_ProgramFader
           && other->m_IFBDim == m_IFBDim;
}
