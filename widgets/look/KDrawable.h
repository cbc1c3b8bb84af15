#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A private copy of one picture of the image store, as a component that its owner places and recolours.
    It lets every click through to the component under it. Message thread only. */
class KDrawable : public juce::Component
{
public:
    KDrawable();
    ~KDrawable() override;

    /** Replaces the colour the picture currently has (the SVG's main colour at first) with the given one.
        A PNG picture gets the colour in every visible pixel that is not a white highlight; the store's image
        is never changed. */
    void replaceColour(juce::Colour colour);

    void paint(juce::Graphics& g) override;

    juce::Drawable* GetDrawable() const { return m_Drawable.get(); }
    juce::Colour GetCurrentColour() const { return m_CurrentColour; }

private:
    friend class ImageResources;

    void _SetSource(const juce::Drawable& source, juce::Colour currentColour);

    std::unique_ptr<juce::Drawable> m_Drawable;
    juce::Colour m_CurrentColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KDrawable)
};
