#pragma once

#include "widgets/logo/KR_AnimBase.h"

/** The progress bar: the logo's triangles light up in sequence as far as the progress goes, the count
    catching up by halves, with a wave of brightness running through them. */
class KR_Anim4 : public KR_AnimBase
{
public:
    using KR_AnimBase::KR_AnimBase;

    void Init() override;
    void Animate(bool unused) override;
    int GetStep() override { return 0; }
    int GetShowTime() override { return -1; }
    /** p from 0 to 1; below 0 lights nothing. */
    void SetProgress(float progress) override;

    /** The order in which the triangles light up (each path once). */
    static const int m_Sequence[34];

    int GetTarget() const { return m_target; }
    float GetFraction() const { return m_fraction; }
    int GetShownCount() const { return m_shownCount; }

private:
    int m_target = 0;
    float m_fraction = 0.0f;
    int m_pulsePhase = 0;
    int m_pulseDelay = 0;
    int m_shownCount = 0;
};
