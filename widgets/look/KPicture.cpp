/*
 * Draws a store picture into the component's bounds, looking it up by id at every paint, so
 * changing the id needs only a repaint.
 */
#include "widgets/look/KPicture.h"

#include "widgets/look/KLookAndFeel.h"

KPicture::KPicture(int imageId, juce::RectanglePlacement placement) : m_ImageID(imageId), m_Placement(placement)
{
    // Mouse clicks pass through to whatever lies underneath.
    setInterceptsMouseClicks(false, false);
}

KPicture::~KPicture() = default;

void KPicture::SetImageID(int imageId)
{
    if (imageId == m_ImageID)
        return;
    m_ImageID = imageId;
    repaint();
}

juce::Image KPicture::GetImage() const
{
    if (auto* lookAndFeel = KLookAndFeel::GetDefault())
        return lookAndFeel->GetImageResources().GetPng(m_ImageID);
    return {};
}

void KPicture::paint(juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    g.setOpacity(1.0f);
    g.drawImage(GetImage(), getLocalBounds().toFloat(), m_Placement);
}
