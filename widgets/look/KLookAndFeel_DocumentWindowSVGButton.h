#pragma once

#include "widgets/look/KDrawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A title-bar button of a toolkit-drawn window (close) drawn with pictures of the image store, recoloured
    by state at every change. Message thread. */
class KLookAndFeel_DocumentWindowSVGButton : public juce::Button
{
public:
    /** A negative second id means: the same as the first. */
    KLookAndFeel_DocumentWindowSVGButton(const juce::String& name, int imageId, int secondImageId, int colourId,
                                         int secondColourId);
    ~KLookAndFeel_DocumentWindowSVGButton() override;

    void _RebuildDrawables();
    void _UpdateDrawablesColours();

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void resized() override;
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    KDrawable* GetFirstDrawable() const { return m_First.get(); }
    juce::Colour GetFirstColour() const { return m_FirstColour; }

private:
    juce::Colour _StateColour(int colourId);

    int m_ImageId;
    int m_SecondImageId;
    std::unique_ptr<KDrawable> m_First;
    std::unique_ptr<KDrawable> m_Second;
    int m_ColourId;
    int m_SecondColourId;
    juce::Colour m_FirstColour;
    juce::Colour m_SecondColour;

    JUCE_DECLARE_NON_COPYABLE(KLookAndFeel_DocumentWindowSVGButton)
};
