#pragma once

#include "model/config/KConfigDocument.h"

struct DM_MicrophoneInput;

/** A microphone input of a front I/O setting: headset, gooseneck or the wireless client's microphone. */
class KMic : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KMic>;

    /** A microphone of that kind (a DataTypes value 25, 26 or 27) with the kind's initial values. */
    KMic(KConfigDocument* document, int micKind);

    /** Writes the microphone into a native microphone block. */
    void To_DM_MicrophoneInput(DM_MicrophoneInput& block) const;

    bool Compare(const KMic* other) const;

    KConfigDocument* m_pDocument;
    int m_MicKind;
    bool m_Electret = false;
    bool m_BandpassFilter = true;
    bool m_InputLimiter = true;
    int m_Gain = 0;
    int m_VOXReleaseTime = 500;
    int m_VOXThreshold = -64;
    int m_OutputLimit = 0;
};
