#pragma once

#include "widgets/logo/KR_AnimBase.h"

/** The spinner: a white light runs around the logo's triangles, leaving a fading trail. */
class KR_Anim2 : public KR_AnimBase
{
public:
    using KR_AnimBase::KR_AnimBase;

    void Init() override;
    void Animate(bool unused) override;
    int GetStep() override { return m_step; }

    /** Each frame the trail keeps this share of its brightness. */
    static constexpr float s_TrailFactor = 0.9473684f;

private:
    int m_step = 0;
};
