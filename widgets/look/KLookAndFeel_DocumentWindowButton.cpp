/*
 * Paints a title-bar button as one of two vector shapes, chosen by the toggle state, and expresses
 * the disabled, pressed and hovered states through the colours alone.
 */
#include "widgets/look/KLookAndFeel_DocumentWindowButton.h"

KLookAndFeel_DocumentWindowButton::KLookAndFeel_DocumentWindowButton(const juce::String& name, juce::Colour colour,
                                                                     const juce::Path& normalShape,
                                                                     const juce::Path& toggledShape)
    : juce::Button(name), m_Colour(colour), m_NormalShape(normalShape), m_ToggledShape(toggledShape)
{
}

void KLookAndFeel_DocumentWindowButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    // Grey remains when the top-level component is not a ResizableWindow or its look-and-feel is
    // not a LookAndFeel_V4.
    juce::Colour background = juce::Colours::grey;
    if (auto* window = dynamic_cast<juce::ResizableWindow*>(getTopLevelComponent()))
        if (auto* lookAndFeel = dynamic_cast<juce::LookAndFeel_V4*>(&window->getLookAndFeel()))
            background =
                lookAndFeel->getCurrentColourScheme().getUIColour(juce::LookAndFeel_V4::ColourScheme::widgetBackground);
    g.fillAll(background);

    juce::Colour shapeColour = m_Colour;
    if (! isEnabled() || down)
        shapeColour = shapeColour.withAlpha((juce::uint8) 0x99);

    // Hovering inverts the button. A disabled or pressed shape colour has alpha 0x99, so this
    // second fill blends with the background painted above.
    if (highlighted)
    {
        g.fillAll(shapeColour);
        shapeColour = background;
    }
    g.setColour(shapeColour);

    const juce::Path& shape = getToggleState() ? m_ToggledShape : m_NormalShape;
    const float h = (float) getHeight();
    // At a height of 30, 9 is taken off each side, leaving a centred square of 12.
    const float reducedBy = 0.3f * h;
    const juce::Rectangle<float> square =
        juce::Rectangle<float>(h, h).withCentre(getLocalBounds().toFloat().getCentre()).reduced(reducedBy);
    g.fillPath(shape, shape.getTransformToScaleToFit(square, true));
}
