#pragma once

#include "widgets/logo/KR_AnimBase.h"

/** The start-up logo: after a pause the triangles fly into place, a colour sweep runs through them under the
    rising "KORVANE" text layer, and the layer fades out, after which the logo announces the end with a change
    message. The overlay normally plays a recording of it instead of computing it. */
class KR_Anim3 : public KR_AnimBase
{
public:
    using KR_AnimBase::KR_AnimBase;

    void Init() override;
    void Animate(bool unused) override;
    int GetStep() override { return m_step; }
    int GetShowTime() override { return -1; }
    juce::String GetStatus() override;

    /** The order of the logo paths around the figure (24 and 28 twice). */
    static const int m_Seq1[36];

    static constexpr int s_PauseSteps = 20;
    static constexpr int s_SweepStart = 100;
    static constexpr int s_FadeStart = 300;

    void SetStepForTest(int step) { m_step = step; }

private:
    void _UpdateTextLayer();

    int m_step = 0;
    float m_textY = 0.0f;
    float m_textScale = 1.0f;
};
