/*
 * Fills a microphone's settings from a per-kind table, copies them into a native block and
 * compares two microphones. The constructor picks the row whose kind matches and overwrites the
 * member defaults with it. The VOX times and thresholds and the output limit are not in the table,
 * so they start the same for each kind.
 */
#include "model/config/KMic.h"

#include "model/config/KDataTypes.h"
#include "model/native/DM_IOSetting.h"

namespace
{
struct InitialValues
{
    int kind;
    bool electret, bandpassFilter, inputLimiter;
    int gain;
};

const InitialValues initialValues[] = {
    { DT_HeadsetMic, false, true, true, 46 },
    { DT_GooseneckMic, true, true, true, 40 },
    { DT_KWLANMic, false, true, false, 42 },
};
} // namespace

KMic::KMic(KConfigDocument* document, int micKind) : m_pDocument(document), m_MicKind(micKind)
{
    // A kind without a row keeps the member defaults, for example a gain of 0 instead of the
    // headset's 46.
    for (const auto& values : initialValues)
    {
        if (values.kind != micKind)
            continue;
        m_Electret = values.electret;
        m_BandpassFilter = values.bandpassFilter;
        m_InputLimiter = values.inputLimiter;
        m_Gain = values.gain;
    }
}

void KMic::To_DM_MicrophoneInput(DM_MicrophoneInput& block) const
{
    block.bandpassFilter = m_BandpassFilter;
    block.inputLimiter = m_InputLimiter;
    block.gain = (uint32_t) m_Gain;
    block.VOXreleaseTime = (uint32_t) m_VOXReleaseTime;
    block.VOXthreshold = m_VOXThreshold;
    block.outlim = m_OutputLimit;
    block.electret = m_Electret;
}

bool KMic::Compare(const KMic* other) const
{
    // The owning document is left out, so microphones of two documents can be equal.
    return other != nullptr && other->m_MicKind == m_MicKind && other->m_Electret == m_Electret
           && other->m_BandpassFilter == m_BandpassFilter && other->m_InputLimiter == m_InputLimiter
           && other->m_Gain == m_Gain && other->m_VOXReleaseTime == m_VOXReleaseTime
           && other->m_VOXThreshold == m_VOXThreshold && other->m_OutputLimit == m_OutputLimit;
}
