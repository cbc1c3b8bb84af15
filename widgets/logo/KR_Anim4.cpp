/*
 * Lights the triangles up to a count that follows the progress, then dims each by its place in a
 * moving wave. SetProgress only stores the goal; Animate moves the shown count towards it and
 * writes the fills.
 */
#include "widgets/logo/KR_Anim4.h"

#include "widgets/logo/KorvaneK.h"

const int KR_Anim4::m_Sequence[34] = { 31, 33, 27, 30, 22, 25, 19, 16, 15, 12, 11, 7,  8,  4,  3,  1,  0,
                                       2,  5,  6,  9,  10, 13, 14, 17, 21, 26, 24, 28, 29, 23, 20, 18, 32 };

void KR_Anim4::Init()
{
    m_target = 0;
    m_fraction = 0.0f;
    m_shownCount = 0;
    auto& shapes = m_owner->GetShapes();
    for (int pathIndex : m_Sequence)
    {
        auto* shape = shapes.add(new KR_Triangle(pathIndex));
        shape->m_fill = KR_Triangle::s_OpaqueBlack;
    }
    m_owner->SetLayer(nullptr);
}

void KR_Anim4::SetProgress(float progress)
{
    const float x = progress * 35.0f;
    m_target = (int) x;
    m_fraction = x - (float) m_target;
}

void KR_Anim4::Animate(bool)
{
    // Integer halving rises to one below the target: for 35 it runs 17, 26, 30, 32, 33, 34 and
    // stays there, which lights all 34 triangles.
    m_shownCount = (m_target + m_shownCount) / 2;
    const int n = juce::jmin(m_target, m_shownCount);

    auto& shapes = m_owner->GetShapes();
    int c = m_pulsePhase;
    for (int i = 0; i < shapes.size(); ++i)
    {
        auto* shape = shapes.getUnchecked(i);
        if (i < n)
            shape->m_nextFill = KR_Triangle::s_OpaqueWhite;
        else if (i > n)
            shape->m_nextFill = KR_Triangle::s_OpaqueBlack;
        else if (n == m_target)
            shape->m_nextFill = KR_Triangle::ScaleColour(KR_Triangle::s_OpaqueWhite, 1.0f / (2.0f - m_fraction));

        // c runs down from 16 to 0 and round again; 0 keeps the full colour, while 16 divides it
        // by 1.9, so white becomes 134.
        c = c <= 0 ? 16 : c - 1;
        shape->m_nextFill = KR_Triangle::ScaleColour(shape->m_nextFill, 1.0f / ((float) c * 0.9f * 0.0625f + 1.0f));
    }

    if (m_pulseDelay > 0)
    {
        --m_pulseDelay;
    }
    else
    {
        // The phase advances on each third call, moving the bright spot one triangle on.
        m_pulsePhase = (m_pulsePhase + 1) % 17;
        m_pulseDelay = 2;
    }
}
