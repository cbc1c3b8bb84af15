#pragma once

#include "model/config/KConfigDocument.h"

struct DM_GPO;

/**
    A general-purpose output of a rear panel: what drives it. A speaker station's outputs list the
    channels that drive them; the desktop / wall-mount station's one output uses two flags instead
    for its call and talk functions (two-flag mode, fixed when the output is made).
*/
class KGPO : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KGPO>;

    /** Native GPO functions (DM_GPOFunction). */
    enum Function
    {
        FunctionNone = 0,
        FunctionMicKill = 1,       ///< "MicKill"
        FunctionSysMute = 2,       ///< "sysMut"
        FunctionSysSilent = 3,     ///< "sysSil"
        FunctionRecordOn = 4,      ///< "recOn"
        FunctionCall = 5,          ///< "Call": partylines
        FunctionTalk = 6,          ///< "Talk": partylines
        FunctionControlOutput = 7, ///< "ctrlOut": one control output
        FunctionPA = 8,            ///< "pa": public addresses
        FunctionTTM = 9            ///< "ttm": talk-to-many groups
    };

    KGPO(KConfigDocument* document, int index, bool twoFlagMode)
        : m_pDocument(document), m_Index(index), m_TwoFlagMode(twoFlagMode)
    {
        m_ChannelFlags.add(false);
        m_ChannelFlags.add(false);
    }

    /** The functions that are driven by a list of channels: 5, 6, 8 and 9. */
    static bool IsListFunction(int function) noexcept
    {
        return function == FunctionCall || function == FunctionTalk || function == FunctionPA
               || function == FunctionTTM;
    }

    /** The data type of the channels a list function lists (none for other functions). */
    static int GetChannelsDataType(int function) noexcept;

    /** A new function starts without channels; anything but the control-output function forgets its
        control output. Nothing happens (and nothing is marked) for the current function. */
    void SetFunction(int function);

    /** Fills a native GPO; channels that the native model lacks are dropped. */
    void To_DM_GPO(DM_GPO& record, bool functionalityEnabled);

    /** Reads function, active low and what drives the output back ("GPOFctEn" is not read). */
    void From_DM_GPO(const DM_GPO& record);

    KConfigDocument* m_pDocument;
    int m_Index;
    int m_Function = FunctionNone;
    bool m_ActiveLow = false;
    juce::String m_ControlOutput; ///< function 7
    const bool m_TwoFlagMode;
    juce::StringArray m_Channels;     ///< list functions, speaker stations
    juce::Array<bool> m_ChannelFlags; ///< functions 5 and 6 in two-flag mode ("chAL", "chAR")

private:
    void _ResetChannelFlags();
};
