/*
 * Builds a button outline and paints it in layers: shadow, fill, optional outline, then text.
 * Paint calls MakeShape once for the body and again, further inset, for the outline.
 */
#include "tool/pages/roleio/DeviceKeyButtonPainter.h"

namespace
{
const juce::DropShadow kShadow(juce::Colour(0x99000000), 3, { 0, 2 });
constexpr float kInset = 3.0f;
} // namespace

juce::Path DeviceKeyButtonPainter::MakeShape(int width, int height, bool circle, float inset)
{
    // Clamped at zero so that a tiny button gives an empty shape, not a negative size. At height
    // 50 the rectangle is 44 high and its corner radius 22, exactly half.
    const float w = juce::jmax(0.0f, (float) width - 2.0f * (kInset + inset));
    const float h = juce::jmax(0.0f, (float) height - 2.0f * (kInset + inset));
    const juce::Rectangle<float> area(kInset + inset, kInset + inset, w, h);
    juce::Path shape;
    if (circle)
        shape.addEllipse(area);
    else
        shape.addRoundedRectangle(area, juce::jmax(0.0f, ((float) height - 6.0f) / 2.0f - inset));
    return shape;
}

void DeviceKeyButtonPainter::Paint(juce::Graphics& g, int width, int height, bool circle, const juce::FillType& fill,
                                   juce::Colour outline, bool withOutline, const juce::String& text,
                                   juce::Colour textColour)
{
    const juce::Path shape = MakeShape(width, height, circle);
    kShadow.drawForPath(g, shape);
    g.setFillType(fill);
    g.fillPath(shape);

    if (withOutline)
    {
        // A stroke straddles its path, so insetting by half the thickness keeps it inside the
        // body: height 70 gives thickness 5, inset 2.5.
        const float thickness = (float) height / 14.0f;
        g.setColour(outline);
        g.strokePath(MakeShape(width, height, circle, thickness / 2.0f), juce::PathStrokeType(thickness));
    }
    if (text.isNotEmpty())
    {
        g.setColour(textColour);
        g.drawText(text, 0, 0, width, height, juce::Justification::centred, true);
    }
}
