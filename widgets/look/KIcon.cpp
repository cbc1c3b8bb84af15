/*
 * Shows a recoloured copy of a stored picture with an optional caption over it. SetImageID fetches
 * and tints the copy once, while paint looks the caption's colour up each time; after a palette
 * change SetImageID must run again for the picture to follow.
 */
#include "widgets/look/KIcon.h"

#include "widgets/look/KLookAndFeel.h"

#include <cmath>

KIcon::KIcon() = default;

KIcon::~KIcon() = default;

void KIcon::SetImageID(int imageId, int colourId)
{
    m_ImageID = imageId;
    // Dropped first, so that without a default look-and-feel no old picture remains.
    m_Image.reset();
    if (auto* lookAndFeel = KLookAndFeel::GetDefault())
        m_Image = lookAndFeel->GetImageResources().GetDrawable(imageId);
    m_ColourID = colourId;
    if (m_Image != nullptr)
        m_Image->replaceColour(findColour(m_ColourID));
}

void KIcon::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    juce::Drawable* drawable = m_Image != nullptr ? m_Image->GetDrawable() : nullptr;

    if (m_Image != nullptr)
    {
        // The shadow leaves 3 pixels free on each side: 24 by 24 draws into 18 by 18.
        const juce::Rectangle<float> area =
            m_Shadow ? juce::Rectangle<float>(3.0f, 3.0f, (float) juce::jmax(0, w - 6), (float) juce::jmax(0, h - 6))
                     : juce::Rectangle<float>(0.0f, 0.0f, (float) w, (float) h);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        if (drawable != nullptr)
            drawable->drawWithin(g, area, juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, 1.0f);
    }

    // The caption is placed by fractions of the picture's own width; without a picture it has none.
    if (m_Caption.isEmpty() || m_Image == nullptr)
        return;
    const juce::AffineTransform transform = m_Image->getTransform();
    // The determinant is an area factor: doubling both axes gives 4, hence a scale of 2.
    const float scale = std::sqrt(std::abs(transform.getDeterminant()));
    const float naturalWidth = drawable != nullptr ? drawable->getDrawableBounds().getWidth() : 0.0f;
    const int x0 = (int) (naturalWidth * m_CaptionStart * scale);
    // An end of 0 means the component's right edge.
    const float x1 = m_CaptionEnd != 0.0f ? scale * m_CaptionEnd * naturalWidth : (float) w;

    juce::Font font = m_CaptionFont;
    font.setHeight(0.7f * (float) h);
    g.setColour(findColour(m_ColourID));
    g.setFont(font);
    g.drawFittedText(m_Caption, x0, 0, (int) x1 - x0, h, juce::Justification(m_CaptionJustification), 1);
}
