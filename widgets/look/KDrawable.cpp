#include "widgets/look/KDrawable.h"

KDrawable::KDrawable() : m_CurrentColour(0x00000000)
{
    setInterceptsMouseClicks(false, false);
}

KDrawable::~KDrawable()
{
    deleteAllChildren();
    m_Drawable.reset();
}

void KDrawable::_SetSource(const juce::Drawable& source, juce::Colour currentColour)
{
    m_Drawable = source.createCopy();
    m_CurrentColour = currentColour;

    // Each of the four values is rounded on its own, so a picture that starts off the origin still reaches
    // its right and bottom edges.
    const juce::Rectangle<float> bounds = m_Drawable->getDrawableBounds();
    setSize(juce::roundToInt(bounds.getX()) + juce::roundToInt(bounds.getWidth()),
            juce::roundToInt(bounds.getY()) + juce::roundToInt(bounds.getHeight()));
}

void KDrawable::replaceColour(juce::Colour colour)
{
    if (m_Drawable == nullptr)
        return;

    if (auto* drawableImage = dynamic_cast<juce::DrawableImage*>(m_Drawable.get()))
    {
        const juce::Image source = drawableImage->getImage();
        juce::Image copy = source.createCopy();
        bool changed = false;
        if (copy.isValid() && copy.getFormat() == juce::Image::ARGB)
        {
            // Work on the stored (premultiplied) bytes: semi-transparent white edges have colour bytes below 250
            // and take the colour, opaque white highlights keep theirs.
            const juce::Image::BitmapData pixels(copy, juce::Image::BitmapData::readWrite);
            for (int y = 0; y < pixels.height; ++y)
            {
                for (int x = 0; x < pixels.width; ++x)
                {
                    auto* p = reinterpret_cast<juce::PixelARGB*>(pixels.getPixelPointer(x, y));
                    if (p->getAlpha() != 0 && p->getRed() <= 249 && p->getGreen() <= 249 && p->getBlue() <= 249)
                    {
                        p->setARGB(p->getAlpha(), colour.getRed(), colour.getGreen(), colour.getBlue());
                        changed = true;
                    }
                }
            }
        }
        drawableImage->setImage(copy);
        if (changed)
            repaint();
    }
    else
    {
        m_Drawable->replaceColour(m_CurrentColour, colour);
    }
    m_CurrentColour = colour;
}

void KDrawable::paint(juce::Graphics& g)
{
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    if (m_Drawable != nullptr)
        m_Drawable->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
