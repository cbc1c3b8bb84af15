/*
 * Dims the fills of all triangles a little each frame and then turns the next one in the sequence
 * white, wrapping at the end.
 */
#include "widgets/logo/KR_Anim2.h"

#include "widgets/logo/KR_Anim3.h"
#include "widgets/logo/KorvaneK.h"

void KR_Anim2::Init()
{
    m_step = 0;
    auto& shapes = m_owner->GetShapes();
    for (int pathIndex : KR_Anim3::m_Seq1)
    {
        auto* shape = shapes.add(new KR_Triangle(pathIndex));
        shape->m_fill = KR_Triangle::s_OpaqueBlack;
    }
    m_owner->SetLayer(nullptr);
}

void KR_Anim2::Animate(bool)
{
    auto& shapes = m_owner->GetShapes();
    if (shapes.isEmpty())
        return;
    m_step = (m_step + 1) % shapes.size();
    // Fading comes before lighting, so the lit triangle shows full white; its bytes then go from
    // 255 to 241 and 228.
    for (auto* shape : shapes)
        shape->m_nextFill = KR_Triangle::ScaleColour(shape->m_nextFill, s_TrailFactor);
    shapes.getUnchecked(m_step)->m_nextFill = KR_Triangle::s_OpaqueWhite;
}
