/*
 * Moves one triangle of the start-up logo from a random place to its own place in the figure. Each
 * Step builds the next fill, stroke and transform from counters for sweep, wobble, spin and
 * flight, starting from an identity transform so that nothing accumulates. KR_Anim3 steers it
 * through the loop, homing and sweep flags and reads the done flags back.
 */
#include "widgets/logo/KR_Triangle3.h"

#include "widgets/logo/KorvaneK.h"

#include <cmath>

const juce::Colour KR_Triangle3::s_Teal { (juce::uint8) 72, (juce::uint8) 179, (juce::uint8) 179 };

KR_Triangle3::KR_Triangle3(KorvaneK* owner, int pathIndex, juce::Random& random)
    : KR_Triangle(pathIndex), m_owner(owner)
{
    const juce::Rectangle<float> bounds = owner != nullptr ? owner->GetPathBounds(pathIndex) : juce::Rectangle<float>();
    m_centre = bounds.getCentre();
    // The periods are 100, 50, 33 or 25, which the counter's step of 2 covers in 50, 25, 17 or 13
    // calls.
    m_spinFrames = 100 / (random.nextInt(4) + 1);
    m_wobbleFrames = 10 + random.nextInt(30);
    const float x = (float) (random.nextInt(200) - 100);
    const float y = (float) (random.nextInt(200) - 100);
    m_position = { x, y };
    // White at both ends lets the wobble colour repeat without a jump.
    m_gradient = juce::ColourGradient(juce::Colours::white, 0.0f, 0.0f, juce::Colours::white, (float) m_wobbleFrames,
                                      0.0f, false);
    m_gradient.addColour(0.5, s_Teal);
    m_speed = 1.3f * bounds.getWidth();
}

void KR_Triangle3::Step()
{
    const float twoPi = juce::MathConstants<float>::twoPi;
    juce::AffineTransform transform;

    if (m_sweepFrames > 0)
    {
        m_nextFill = m_gradient.getColourAtPosition((double) m_sweepFrame / (double) m_sweepFrames).getARGB();
        if (++m_sweepFrame >= m_sweepFrames)
        {
            m_sweepFrame = 0;
            // While the flag is set the sweep starts over; otherwise it ends and the last fill
            // stays.
            if (! m_sweepPending)
            {
                m_sweepFrames = 0;
                m_sweepDone = true;
            }
        }
    }

    // The wobble and spin counters step by 2 over periods that may be odd: a cycle ends when the counter
    // reaches or passes the period.
    if (m_wobbleFrames > 0)
    {
        m_wobbleFrame += 2;
        bool wrapped = false;
        if (m_wobbleFrame >= m_wobbleFrames)
        {
            m_wobbleFrame = 0;
            wrapped = true;
        }
        const float a = (float) m_wobbleFrame * twoPi / (float) m_wobbleFrames;
        // Moving the centre to the origin first makes the triangle shear about itself.
        transform = juce::AffineTransform::translation(-m_centre.x, -m_centre.y)
                        .followedBy(juce::AffineTransform::shear(std::sin(a), std::cos(a)))
                        .translated(m_centre.x, m_centre.y);
        m_nextFill = m_gradient.getColourAtPosition((double) m_wobbleFrame / (double) m_wobbleFrames).getARGB();
        if (wrapped && ! m_wobbleLoop)
        {
            m_wobbleFrames = 0;
            m_wobbleDone = true;
        }
    }

    if (m_spinFrames > 0)
    {
        m_spinFrame += 2;
        bool wrapped = false;
        if (m_spinFrame >= m_spinFrames)
        {
            m_spinFrame = 0;
            wrapped = true;
        }
        const float b = (float) m_spinFrame * twoPi / (float) m_spinFrames;
        transform = transform.followedBy(juce::AffineTransform::rotation(b, m_centre.x, m_centre.y));
        if (wrapped && ! m_spinLoop)
        {
            m_spinFrames = 0;
            m_spinDone = true;
        }
    }

    if (m_homing)
    {
        // The radius shrinks while the angle turns, giving a spiral. With a path width of 10 the
        // speed is 13, so a distance of 100 is used up on the eighth call.
        m_angle += juce::MathConstants<float>::pi / 20.0f;
        m_distance -= m_speed;
        if (m_distance < 1.0f)
        {
            m_arrived = true;
            m_position = m_centre;
        }
        else
        {
            m_position = m_centre + juce::Point<float>(std::cos(m_angle), std::sin(m_angle)) * m_distance;
        }
    }
    else
    {
        const juce::Point<float> d = m_position - m_centre;
        m_distance = std::sqrt(d.x * d.x + d.y * d.y);
        if (d.x == 0.0f)
            m_angle = d.y < 0.0f ? -juce::MathConstants<float>::halfPi : juce::MathConstants<float>::halfPi;
        else
            m_angle = std::atan2(d.y, d.x);
    }

    if (m_nextStroke != 0)
    {
        const int alpha = juce::jmin(255, juce::roundToInt((float) (m_nextStroke >> 24) * 0.95f));
        // Rounding would trap a small alpha, as 9 times 0.95 gives 8.55 and rounds back to 9.
        // Cutting below 11 brings the stroke to 0, which KR_Anim3 waits for.
        m_nextStroke = alpha < 11 ? 0u : ((m_nextStroke & 0x00ffffffu) | ((juce::uint32) alpha << 24));
    }

    // After arrival the shift is zero, so once wobble and spin are over the triangle sits exactly
    // on its path.
    const juce::Point<float> shift = m_position - m_centre;
    m_nextTransform = transform.translated(shift.x, shift.y);
}
