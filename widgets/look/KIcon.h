#pragma once

#include "widgets/look/KDrawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Shows one picture of the image store in one colour, optionally with a caption beside it and a tooltip.
    Pages use it for status and kind symbols. The owner sets the caption fields directly. Message thread. */
class KIcon : public juce::Component, public juce::SettableTooltipClient
{
public:
    KIcon();
    ~KIcon() override;

    /** Fetches the picture and colours it; a later colour change needs another call. Does not repaint. */
    void SetImageID(int imageId, int colourId);

    void paint(juce::Graphics& g) override;

    int GetImageID() const { return m_ImageID; }
    KDrawable* GetImage() const { return m_Image.get(); }

    bool m_Shadow = false;
    juce::String m_Caption;
    float m_CaptionStart = 0.0f;
    float m_CaptionEnd = 0.0f;
    juce::Font m_CaptionFont;
    int m_CaptionJustification = juce::Justification::centred;

private:
    int m_ImageID = -1;
    std::unique_ptr<KDrawable> m_Image;
    int m_ColourID = 0;

    JUCE_DECLARE_NON_COPYABLE(KIcon)
};
