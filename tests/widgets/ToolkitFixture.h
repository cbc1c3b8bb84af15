#pragma once

#include "foundation/SharedTimerManager.h"
#include "foundation/ThrottledNotificationManager.h"
#include "tests/support/MessageLoop.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace widgetstest
{
/** The toolkit as a program starts it: the look-and-feel (which becomes the default), then its layout manager. */
struct Toolkit
{
    KLookAndFeel m_LookAndFeel { &m_Layout };
    KLayoutManager m_Layout;
};

/** A message loop, the shared-timer and throttle services, and a started toolkit for each test. */
class ToolkitTest : public testsupport::MessageLoopTest
{
protected:
    KLookAndFeel& LookAndFeel() { return m_Toolkit->m_LookAndFeel; }
    KLayoutManager& Layout() { return m_Toolkit->m_Layout; }

    std::unique_ptr<SharedTimerManager> m_Timers = std::make_unique<SharedTimerManager>();
    std::unique_ptr<ThrottledNotificationManager> m_Throttles = std::make_unique<ThrottledNotificationManager>();
    std::unique_ptr<Toolkit> m_Toolkit = std::make_unique<Toolkit>();
};

/** A synthetic mouse event at a position of a component, with the given modifiers. */
inline juce::MouseEvent MouseAt(juce::Component& component, juce::Point<float> position,
                                juce::ModifierKeys modifiers = {})
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}

/** Paints a component (with its children) into an ARGB image of its size. */
inline juce::Image Render(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, component.getWidth()), juce::jmax(1, component.getHeight()),
                      true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    return image;
}

/** The pixel at (x, y) as 0xAARRGGBB, unpremultiplied. */
inline juce::uint32 PixelAt(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y).getARGB();
}

/** True when some pixel in the area has exactly this colour. */
inline bool AreaHasColour(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y) == colour)
                return true;
    return false;
}

/** Bounds of the pixels whose colour is close to the given one (each channel within the tolerance). */
inline juce::Rectangle<int> BoundsOfColour(const juce::Image& image, juce::Colour colour, int tolerance = 8)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const juce::Colour p = image.getPixelAt(x, y);
            if (p.getAlpha() < 128)
                continue;
            if (std::abs(p.getRed() - colour.getRed()) <= tolerance
                && std::abs(p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs(p.getBlue() - colour.getBlue()) <= tolerance)
            {
                left = juce::jmin(left, x);
                top = juce::jmin(top, y);
                right = juce::jmax(right, x);
                bottom = juce::jmax(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    return { left, top, right - left + 1, bottom - top + 1 };
}
} // namespace widgetstest
