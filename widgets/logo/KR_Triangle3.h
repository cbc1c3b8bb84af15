#pragma once

#include "widgets/logo/KR_Triangle.h"

class KorvaneK;

/** A triangle of the start-up animation: it flies in from a random place while wobbling and spinning, then
    takes part in a colour sweep with a fading white outline. Step computes one frame into the next state. */
class KR_Triangle3 : public KR_Triangle
{
public:
    /** Takes the centre and width from the logo path's bounds and draws its random numbers from `random`:
        the spin divisor, the wobble period, then the x and y position. */
    KR_Triangle3(KorvaneK* owner, int pathIndex, juce::Random& random);

    /** One frame: sweep, wobble, spin, travel and outline fade into the next state. */
    void Step();

    static const juce::Colour s_Teal;

    KorvaneK* m_owner;
    juce::Point<float> m_centre;
    juce::Point<float> m_position;
    juce::uint32 m_sweepFrom = 0;
    juce::uint32 m_sweepTo = 0;
    int m_sweepFrames = 0;
    int m_sweepFrame = 0;
    juce::ColourGradient m_gradient;
    bool m_sweepPending = true;
    bool m_sweepDone = false;
    float m_thirdAmplitude = 0.0f; // a third cycle whose period stays 0: it never acts
    int m_thirdPeriod = 0;
    int m_thirdFrame = 0;
    bool m_thirdEnabled = true;
    int m_spinFrames = 0;
    int m_spinFrame = 0;
    bool m_spinLoop = true;
    bool m_spinDone = false;
    int m_wobbleFrames = 0;
    int m_wobbleFrame = 0;
    bool m_wobbleLoop = true;
    bool m_wobbleDone = false;
    float m_angle = 0.0f;
    float m_distance = 0.0f;
    float m_speed = 0.0f;
    bool m_homing = false;
    bool m_arrived = false;
};
