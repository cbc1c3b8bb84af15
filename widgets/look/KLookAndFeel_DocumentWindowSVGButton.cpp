/*
 * Shows store pictures as child components of a title-bar button and tints them for its state. The
 * constructor only keeps the ids, so nothing is visible until _RebuildDrawables has fetched the
 * pictures, added them as children, coloured them and placed them. After that, mouse movement and
 * exit recompute the colours through _StateColour.
 */
#include "widgets/look/KLookAndFeel_DocumentWindowSVGButton.h"

#include "widgets/look/KLookAndFeel.h"

KLookAndFeel_DocumentWindowSVGButton::KLookAndFeel_DocumentWindowSVGButton(const juce::String& name, int imageId,
                                                                           int secondImageId, int colourId,
                                                                           int secondColourId)
    : juce::Button(name), m_ImageId(imageId), m_SecondImageId(secondImageId), m_ColourId(colourId),
      m_SecondColourId(secondColourId)
{
}

KLookAndFeel_DocumentWindowSVGButton::~KLookAndFeel_DocumentWindowSVGButton() = default;

void KLookAndFeel_DocumentWindowSVGButton::_RebuildDrawables()
{
    // With another kind of look-and-feel as the default, the pictures already held stay as they
    // are.
    auto* lookAndFeel = KLookAndFeel::GetDefault();
    if (lookAndFeel == nullptr)
        return;
    ImageResources& store = lookAndFeel->GetImageResources();

    if (m_ImageId != 0)
        m_First = store.GetDrawable(m_ImageId);
    // A second id equal to the first still fetches a separate drawable, so the two can carry
    // different colours.
    const int secondId = m_SecondImageId < 0 ? m_ImageId : m_SecondImageId;
    if (secondId != 0)
        m_Second = store.GetDrawable(secondId);

    if (m_ImageId != 0)
    {
        if (m_First != nullptr)
            addAndMakeVisible(*m_First);
        // The second picture is added without being made visible.
        if (m_Second != nullptr)
            addChildComponent(*m_Second);
        _UpdateDrawablesColours();
    }
    // Newly fetched drawables have no bounds yet, and the button's own size need not change to
    // trigger a layout.
    resized();
}

juce::Colour KLookAndFeel_DocumentWindowSVGButton::_StateColour(int colourId)
{
    juce::Colour colour = findColour(colourId);
    if (! isEnabled())
        colour = colour.darker(0.4f);
    else if (hasKeyboardFocus(true))
        colour = colour.brighter(1.0f);
    // Hovering adds to the focus effect: a focused button is brightened by 1.0 and then by 0.4. A
    // disabled one is only darkened.
    if (isMouseOver(true) && isEnabled())
        colour = colour.brighter(0.4f);
    return colour;
}

void KLookAndFeel_DocumentWindowSVGButton::_UpdateDrawablesColours()
{
    if (m_ImageId == 0)
        return;
    m_FirstColour = _StateColour(m_ColourId);
    m_SecondColour = _StateColour(m_SecondColourId < 0 ? m_ColourId : m_SecondColourId);
    if (m_First != nullptr)
        m_First->replaceColour(m_FirstColour);
    if (m_Second != nullptr)
        m_Second->replaceColour(m_SecondColour);
    repaint();
}

void KLookAndFeel_DocumentWindowSVGButton::mouseMove(const juce::MouseEvent& e)
{
    juce::Button::mouseMove(e);
    _UpdateDrawablesColours();
}

void KLookAndFeel_DocumentWindowSVGButton::mouseExit(const juce::MouseEvent& e)
{
    // Button::mouseExit resets the over and down state.
    juce::Button::mouseExit(e);
    _UpdateDrawablesColours();
}

void KLookAndFeel_DocumentWindowSVGButton::resized()
{
    // A 7-pixel margin: a 30 by 30 button gives 16 by 16. Below 14 pixels the size stops at 0
    // instead of going negative.
    const juce::Rectangle<int> bounds(7, 7, juce::jmax(0, getWidth() - 14), juce::jmax(0, getHeight() - 14));
    if (m_First != nullptr)
        m_First->setBounds(bounds);
    if (m_Second != nullptr)
        m_Second->setBounds(m_First != nullptr ? m_First->getBounds() : bounds);
}

void KLookAndFeel_DocumentWindowSVGButton::paintButton(juce::Graphics&, bool, bool) {}
