/*
 * Runs the start-up animation as phases chosen by the range m_step lies in. It counts 20 pause
 * frames, then holds at 20 until each triangle has arrived and ended its turns, jumps to 100 and
 * starts one sweep per frame, holds again until sweeps and strokes are over, and jumps to 300 to
 * fade the text. KR_Triangle3::Step does the movement, while Animate sets the flags that let its
 * loops end.
 */
#include "widgets/logo/KR_Anim3.h"

#include "widgets/look/KLayoutManager.h"
#include "widgets/logo/KR_Triangle3.h"
#include "widgets/logo/KorvaneK.h"

#include <cmath>

// The order of the entries is also the order of the shapes, so it fixes the path of the sweep here
// and of the light in KR_Anim2.
const int KR_Anim3::m_Seq1[36] = { 31, 33, 27, 30, 22, 25, 19, 16, 15, 12, 11, 7,  8,  4,  3,  1,  0,  2,
                                   5,  6,  9,  10, 13, 14, 17, 21, 26, 24, 28, 29, 23, 20, 18, 24, 28, 32 };

namespace
{
const char* const kLogoText = "KORVANE";
}

void KR_Anim3::Init()
{
    m_step = 0;
    juce::Random random;
    random.setSeedRandomly();

    auto& shapes = m_owner->GetShapes();
    for (int pathIndex : m_Seq1)
    {
        auto* shape = shapes.add(new KR_Triangle3(m_owner, pathIndex, random));
        shape->m_nextFill = 0;
    }

    const float size = m_owner->GetSize();
    juce::Font font =
        KLayoutManager::GetDefault() != nullptr ? KLayoutManager::GetDefault()->m_FontLogo : juce::Font(36.0f);
    font.setHeight((float) (int) (size * 0.8f));
    const int width = juce::jmax(1, (int) std::ceil(font.getStringWidthFloat(kLogoText)));
    const int height = juce::jmax(1, (int) std::ceil(font.getHeight()));

    auto layer = std::make_unique<KR_Image>();
    layer->m_image = juce::Image(juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g(layer->m_image);
        g.setColour(juce::Colours::white);
        g.setFont(font);
        g.drawText(kLogoText, 0, 0, width, height, juce::Justification::centred, false);
    }
    layer->m_nextOpacity = 0.0f;
    layer->m_nextTransform = juce::AffineTransform::translation(0.0f, size * 1.5f);
    m_owner->SetLayer(std::move(layer));

    m_textScale = 1.0f;
    m_textY = size * 1.5f;
}

juce::String KR_Anim3::GetStatus()
{
    return "m_AnimationStep1(" + juce::String(m_step) + ")";
}

void KR_Anim3::_UpdateTextLayer()
{
    if (auto* layer = m_owner->GetLayer())
        layer->m_nextTransform = juce::AffineTransform::scale(m_textScale).translated(0.0f, m_textY);
}

void KR_Anim3::Animate(bool)
{
    auto& shapes = m_owner->GetShapes();
    auto each = [&shapes](auto&& action) {
        for (auto* shape : shapes)
            if (auto* t3 = dynamic_cast<KR_Triangle3*>(shape))
                action(*t3);
    };

    if (m_step < s_PauseSteps)
    {
        ++m_step;
        return;
    }

    if (m_step < s_SweepStart)
    {
        bool allSettled = true;
        each([&allSettled](KR_Triangle3& t) {
            t.Step();
            if (! t.m_arrived)
            {
                // A Step without homing measures the angle and distance to the centre, the values
                // homing then works on, so the flag goes up after that Step.
                t.m_homing = true;
                allSettled = false;
            }
            else if (! t.m_wobbleDone || ! t.m_spinDone)
            {
                // Both finish their current turn.
                t.m_wobbleLoop = false;
                t.m_spinLoop = false;
                allSettled = false;
            }
        });
        if (allSettled)
            m_step = s_SweepStart;
        juce::Thread::sleep(5);
        return;
    }

    auto* layer = m_owner->GetLayer();
    if (m_step < s_FadeStart)
    {
        if (layer != nullptr)
            layer->m_nextOpacity = 1.0f;
        m_textY -= 0.1f;
        m_textScale -= 0.001f;
        _UpdateTextLayer();

        // Step 100 maps to shape 0 and step 135 to shape 35. Past the last shape m_step stays at
        // 136 while the running sweeps finish.
        const int index = m_step - s_SweepStart;
        if (juce::isPositiveAndBelow(index, shapes.size()))
        {
            if (auto* t = dynamic_cast<KR_Triangle3*>(shapes.getUnchecked(index)); t != nullptr && t->m_sweepPending)
            {
                t->m_sweepFrom = t->m_nextFill;
                t->m_sweepTo = KR_Triangle3::s_Teal.getARGB();
                t->m_sweepFrames = 50;
                t->m_sweepFrame = 0;
                // The gradient starts at the present fill, so the colour does not jump. Step also
                // reads m_gradient for the wobble, which the settling phase has already ended.
                t->m_gradient = juce::ColourGradient(juce::Colour(t->m_nextFill), 0.0f, 0.0f, KR_Triangle3::s_Teal,
                                                     50.0f, 0.0f, false);
                // With the flag cleared, Step ends the sweep after one pass instead of repeating
                // it.
                t->m_sweepPending = false;
                t->m_sweepDone = false;
                t->m_nextStroke = KR_Triangle::s_OpaqueWhite;
            }
            ++m_step;
        }

        bool allSwept = true;
        each([&allSwept](KR_Triangle3& t) {
            t.Step();
            if (! t.m_sweepDone || t.m_nextStroke != 0)
                allSwept = false;
        });
        if (allSwept)
            m_step = s_FadeStart;
        return;
    }

    ++m_step;
    m_textY -= 0.1f;
    m_textScale -= 0.001f;
    if (layer != nullptr)
    {
        // At 0.03 a frame, full opacity is used up on the 34th frame, as 33 frames leave about
        // 0.01.
        layer->m_nextOpacity -= 0.03f;
        _UpdateTextLayer();
        if (layer->m_nextOpacity <= 0.0f)
        {
            layer->m_nextOpacity = 0.0f;
            m_owner->sendChangeMessage();
        }
    }
}
