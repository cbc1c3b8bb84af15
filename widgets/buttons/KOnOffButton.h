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

    /** Draws the on state in the palette's alternate on colours (a switch that stands out from its
        neighbours); the off state keeps the ordinary colours. Repaints. */
    void SetAltOnColours(bool alternate);
    bool GetAltOnColours() const noexcept { return m_AltOnColours; }

private:
    juce::String m_OnText;
    juce::String m_OffText;
    bool m_AltOnColours = false;

    JUCE_DECLARE_NON_COPYABLE(KOnOffButton)
};
