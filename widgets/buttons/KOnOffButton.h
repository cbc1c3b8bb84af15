#pragma once

#include "widgets/buttons/KBaseButtonWithLabel.h"

/** A caption with a painted sliding switch that shows an "on" or "off" text in its track. Clicks and the
    Return key are reported; the owner sets the new state. Message thread. */
class KOnOffButton : public KBaseButtonWithLabel
{
public:
    KOnOffButton(const juce::String& caption, const juce::String& onText, const juce::String& offText, int textColourId,
                 int backgroundColourId, int helpId);
    ~KOnOffButton() override;

    /** The switch itself: it takes the keyboard focus and reports to the KOnOffButton. */
    class _ToggleButton : public KButtonBase
    {
    public:
        explicit _ToggleButton(KOnOffButton& owner);

        void mouseDown(const juce::MouseEvent& e) override;
        bool keyPressed(const juce::KeyPress& key) override;
        void AdjustWidthForHeight(int height, int margin) override;
        void paint(juce::Graphics& g) override;

    private:
        KOnOffButton& m_Owner;
    };

    const juce::String& GetOnText() const { return m_OnText; }
    const juce::String& GetOffText() const { return m_OffText; }

private:
    juce::String m_OnText;
    juce::String m_OffText;

    JUCE_DECLARE_NON_COPYABLE(KOnOffButton)
};
