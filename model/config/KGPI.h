#pragma once

#include "model/config/KConfigDocument.h"

struct DM_GPI;

/** A general-purpose input of a rear panel: what the device does when the input is raised. */
class KGPI : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KGPI>;

    /** Native GPI functions (DM_GPIFunction). */
    enum Function
    {
        FunctionNone = 0,
        FunctionSysMicKill = 1,    ///< "sysMicKill"
        FunctionSysMute = 2,       ///< "sysSysMut"
        FunctionSysSilent = 3,     ///< "sysSysSlt"
        FunctionControlOutput = 4, ///< "sysCtrlOut": a control output
        FunctionSpstMicMute = 5,   ///< "spstMicMut"
        FunctionTalk = 6,          ///< "talk": a key
        FunctionCall = 7,          ///< "call": a key
        FunctionAD = 8,            ///< "AD": a key
        FunctionSpstAltAD = 9,     ///< "spstAltAD": a key
        FunctionToggleMic = 10,    ///< "togMic"
        FunctionCallPartyline = 11 ///< "sysc1pl": a partyline
    };

    KGPI(KConfigDocument* document, int index) noexcept : m_pDocument(document), m_Index(index) {}

    /** The data type of the asset a function refers to: a control output for 4, a partyline for 11,
        none for every other function. */
    static int GetAssetDataType(int function) noexcept;
    int GetAssetDataType() const noexcept { return GetAssetDataType(m_Function); }

    /** True for the functions that refer to a key by its button index (6 to 9). */
    static bool UsesButtonIndex(int function) noexcept
    {
        return function >= FunctionTalk && function <= FunctionSpstAltAD;
    }

    /** Function, active low, button index and the name of the record's channel. */
    void From_DM_GPI(const DM_GPI& record);

    KConfigDocument* m_pDocument;
    int m_Index;
    int m_Function = FunctionNone;
    bool m_ActiveLow = false;
    int m_ButtonIndex = 0;
    juce::String m_Channel; ///< control output (function 4) or partyline (function 11)
};
