#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The common drawing of the pictures' key buttons: the shape inset by 3 pixels, its drop shadow, the fill,
    an optional outline and an optional centred text. Message thread. */
class DeviceKeyButtonPainter
{
public:
    /** The shape of a button of that size: a circle, or a rectangle with fully rounded ends. */
    static juce::Path MakeShape(int width, int height, bool circle, float inset = 0.0f);

    static void Paint(juce::Graphics& g, int width, int height, bool circle, const juce::FillType& fill,
                      juce::Colour outline, bool withOutline, const juce::String& text, juce::Colour textColour);
};
