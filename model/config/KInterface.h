#pragma once

#include "model/config/KConfigDocument.h"

struct DM_Interface;

/** One of the two audio interfaces of a speaker station's rear panel to external equipment: its control
    lines, its levels, the program input it plays and the partylines it joins. */
class KInterface : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KInterface>;

    KInterface(KConfigDocument* document, int index) noexcept : m_pDocument(document), m_Index(index) {}

    void SetProgramSource(const juce::String& internalName);
    void SetPartylines(const juce::StringArray& names);

    /** Fills a native interface; a program input the native model lacks is reported in an error box,
        partylines it lacks are dropped. */
    void To_DM_Interface(DM_Interface& record, bool functionalityEnabled);

    /** Reads the values back ("itfFctEn" is not read). */
    void From_DM_Interface(const DM_Interface& record);

    bool Compare(const KInterface* other) const;

    /** Sidetone levels of the native record: split mode on gives 0, off -63; read back, -62 and above is on. */
    static constexpr int splitModeLevel = 0;
    static constexpr int noSplitModeLevel = -63;

    KConfigDocument* m_pDocument;
    int m_Index;
    int m_GPIFunction = 0; ///< 0 none, 1 "callIn", 2 "micKill", 3 "tlkIn"
    bool m_GPIActiveLow = false;
    int m_GPOFunction = 0; ///< 0 none, 1 "callOut", 2 "tlkOut"
    bool m_GPOActiveLow = false;
    juce::String m_ProgramSource;
    juce::StringArray m_Partylines;
    bool m_BandpassFilter = false;
    bool m_SplitMode = false;
    int m_Gain = 0;
    int m_VOXReleaseTime = 500;
    int m_VOXThreshold = -64;
    int m_MasterVolume = 0;
    int m_OutputFader = 0;
    int m_ProgramFader = -12;
    int m_IFBDim = -12;

private:
    void _MarkModified();
};
