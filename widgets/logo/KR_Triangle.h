#pragma once

#include <juce_graphics/juce_graphics.h>

/** One triangle of the animated logo: the index of the logo path it draws and two states, current (painted)
    and next (written by the animation). The logo's timer copies next into current under the logo's lock.
    An opaque black fill means "not filled". */
class KR_Triangle
{
public:
    explicit KR_Triangle(int pathIndex) : m_pathIndex(pathIndex) {}
    virtual ~KR_Triangle() = default;

    /** Multiplies red, green and blue by the factor (each truncated), keeping alpha. */
    static juce::uint32 ScaleColour(juce::uint32 argb, float factor);

    /** The current state becomes a copy of the next one. */
    void Publish()
    {
        m_fill = m_nextFill;
        m_stroke = m_nextStroke;
        m_transform = m_nextTransform;
    }

    static constexpr juce::uint32 s_OpaqueBlack = 0xff000000;
    static constexpr juce::uint32 s_OpaqueWhite = 0xffffffff;

    int m_pathIndex;
    juce::uint32 m_fill = s_OpaqueBlack;
    juce::uint32 m_stroke = 0;
    juce::AffineTransform m_transform;
    juce::uint32 m_nextFill = 0;
    juce::uint32 m_nextStroke = 0;
    juce::AffineTransform m_nextTransform;
};

/** The logo's one image layer (the start-up text), with an opacity and a transform, current and next. */
class KR_Image
{
public:
    virtual ~KR_Image() = default;

    void Publish()
    {
        m_opacity = m_nextOpacity;
        m_transform = m_nextTransform;
    }

    juce::Image m_image;
    float m_opacity = 0.0f;
    juce::AffineTransform m_transform;
    float m_nextOpacity = 0.0f;
    juce::AffineTransform m_nextTransform;
};
