#pragma once

#include "model/config/KConfigDocument.h"

/** An analog output of a speaker station's rear panel: an external speaker, a hot mic, a public-address
    or talk-to-many output. Levels are kept as the editors' sliders give them. */
class KAnalogOutput : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KAnalogOutput>;

    /** Native analog-output functions. */
    enum Function
    {
        FunctionNone = 0,
        FunctionExtSpeaker = 1, ///< "extSpk"
        FunctionHotMic = 2,     ///< "hotMic"
        FunctionMicTalk = 3,    ///< "micTlk"
        FunctionPAOut = 4,      ///< "PAOut"
        FunctionTTM = 5         ///< "TTM"
    };

    KAnalogOutput(KConfigDocument* document, int index) noexcept : m_pDocument(document), m_Index(index) {}

    KConfigDocument* m_pDocument;
    int m_Index;
    int m_Function = FunctionNone;
    float m_MasterVolume = 0.0f;
    float m_OutputFader = 0.0f;
    float m_ProgramFader = -12.0f;
    float m_IFBDim = -12.0f;
    juce::String m_Channel;       ///< public address (function 4) or talk-to-many group (function 5)
    juce::String m_ProgramSource; ///< program input (functions 4 and 5)
};
