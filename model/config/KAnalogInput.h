#pragma once

#include "model/config/KConfigDocument.h"

/** An analog input of a speaker station's rear panel, fed into the system as a program input. */
class KAnalogInput : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KAnalogInput>;

    KAnalogInput(KConfigDocument* document, int index) noexcept : m_pDocument(document), m_Index(index) {}

    KConfigDocument* m_pDocument;
    int m_Index; ///< position in its setting, from 0
    bool m_BandpassFilter = false;
    int m_Gain = 0;
    int m_VOXReleaseTime = 500;
    int m_VOXThreshold = -64;
    juce::String m_ProgramSource; ///< internal name of the program input it feeds; empty for none
};
