#pragma once

#include "tests/support/MessageLoop.h"
#include "widgets/markup/HTMLEditor.h"
#include "widgets/look/ImageResources.h"

#include <gtest/gtest.h>

namespace htmltest
{
/** Serves "hres://N" from an image store, the way the help file does; unknown ids give nothing. */
class TestImageCache : public IHTMLEditor_ResourceCache
{
public:
    void Add(int id, int width, int height, juce::Colour colour)
    {
        juce::Image image(juce::Image::ARGB, width, height, true);
        image.clear(image.getBounds(), colour);
        m_Images.SetPng(id, image);
    }

    std::unique_ptr<KDrawable> Get(const juce::String& src) override
    {
        if (! src.startsWith("hres://"))
            return nullptr;

        const int id = src.substring(7).getIntValue();
        return m_Images.GetPng(id).isValid() ? m_Images.GetDrawable(id) : nullptr;
    }

    ImageResources m_Images;
};

/** A mouse event at a position of the component, from the main mouse source. */
inline juce::MouseEvent MouseAt(juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                            0.0f, &component, &component, now, position, now, 1, false);
}

/** Paints a component (with its children) into an ARGB image of its size. */
inline juce::Image RenderOf(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, component.getWidth()), juce::jmax(1, component.getHeight()),
                      true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

/** Bounds of the pixels near a colour (each channel within the tolerance, alpha at least half). */
inline juce::Rectangle<int> BoundsOf(const juce::Image& image, juce::Colour colour, int tolerance = 60)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt(x, y);
            if (p.getAlpha() >= 128 && std::abs(p.getRed() - colour.getRed()) <= tolerance
                && std::abs(p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs(p.getBlue() - colour.getBlue()) <= tolerance)
            {
                left = juce::jmin(left, x);
                top = juce::jmin(top, y);
                right = juce::jmax(right, x);
                bottom = juce::jmax(bottom, y);
            }
        }

    return right < 0 ? juce::Rectangle<int>() : juce::Rectangle<int>(left, top, right - left + 1, bottom - top + 1);
}
} // namespace htmltest
