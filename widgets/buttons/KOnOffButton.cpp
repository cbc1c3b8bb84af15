/*
 * Builds a labelled on/off switch from an inner toggle component that paints itself and reports
 * presses. A mouse press or Return goes from the toggle to this object as its listener, and the
 * toggle's state stays put until someone calls setToggleState. While painting, the toggle reads
 * its texts and its colour choice back from the owner, so it must not outlive it.
 */
#include "widgets/buttons/KOnOffButton.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

namespace
{
const juce::DropShadow kKnobShadow(juce::Colour(0x99000000), 3, { 0, 2 });

juce::Font SwitchFont()
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontSemiBold;
    return juce::Font(17.5f);
}
} // namespace

KOnOffButton::KOnOffButton(const juce::String& caption, const juce::String& onText, const juce::String& offText,
                           int textColourId, int backgroundColourId, int helpId)
    : KBaseButtonWithLabel(caption, textColourId, backgroundColourId, helpId, 1.7f, 0), m_OnText(onText),
      m_OffText(offText)
{
    auto toggle = std::make_unique<_ToggleButton>(*this);
    addAndMakeVisible(*toggle);
    toggle->addListener(this);
    _SetToggle(std::move(toggle));
}

KOnOffButton::~KOnOffButton()
{
    // The base class owns the toggle, so it is still alive here and can be unhooked before the
    // base destroys it.
    if (auto* toggle = GetToggle())
        toggle->removeListener(this);
}

void KOnOffButton::SetAltOnColours(bool alternate)
{
    m_AltOnColours = alternate;
    if (auto* toggle = GetToggle())
        toggle->repaint();
}

//==============================================================================
KOnOffButton::_ToggleButton::_ToggleButton(KOnOffButton& owner) : KButtonBase(false, juce::String()), m_Owner(owner)
{
    setWantsKeyboardFocus(true);
}

void KOnOffButton::_ToggleButton::mouseDown(const juce::MouseEvent&)
{
    // Reports on the press, not on the release. A disabled switch stays silent because
    // _NotifyClicked checks the enablement.
    _NotifyClicked(this);
}

bool KOnOffButton::_ToggleButton::keyPressed(const juce::KeyPress& key)
{
    // _NotifyClicked would ignore a disabled switch anyway; returning false here also lets the key
    // travel on to the parent instead of being swallowed.
    if (! isEnabled())
        return false;
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        _NotifyClicked(this);
        return true;
    }
    return false;
}

// Leaves the bounds alone: the switch has no width of its own to ask for and paints to whatever
// size it is given.
void KOnOffButton::_ToggleButton::AdjustWidthForHeight(int, int) {}

void KOnOffButton::_ToggleButton::paint(juce::Graphics& g)
{
    const bool on = getToggleState();
    const float w = (float) getWidth();
    const float h = (float) getHeight();

    // The alternate colours count only in the on state, so the off state looks the same with
    // either setting.
    const bool alt = on && m_Owner.m_AltOnColours;
    juce::Colour text = findColour(alt  ? CPID_OnOffButton_Alt_On_Fg
                                   : on ? CPID_OnOffButton_On_Fg
                                        : CPID_OnOffButton_Off_Fg);
    juce::Colour knob = findColour(alt  ? CPID_OnOffButton_Alt_On_Ball
                                   : on ? CPID_OnOffButton_On_Ball
                                        : CPID_OnOffButton_Off_Ball);
    const juce::Colour outline = findColour(alt  ? CPID_OnOffButton_Alt_On_Outline
                                            : on ? CPID_OnOffButton_On_Outline
                                                 : CPID_OnOffButton_Off_Outline);
    const juce::Colour track = findColour(alt  ? CPID_OnOffButton_Alt_On_Bkg
                                          : on ? CPID_OnOffButton_On_Bkg
                                               : CPID_OnOffButton_Off_Bkg);

    // The knob diameter d is held back by the width or the height, whichever is tighter, and the
    // track is 0.7 of it high. At 60 by 25, d is min(27, 22.5) = 22.5 and e is 15.75, so the knob
    // stands out above and below the track.
    const float d = juce::jmin(0.45f * w, 0.9f * h);
    const float e = 0.7f * d;

    // Only the knob and the text show the state; the track keeps its colours.
    if (! isEnabled())
    {
        text = text.darker(0.4f);
        knob = knob.darker(0.4f);
    }
    else if (hasKeyboardFocus(true))
    {
        text = text.brighter(1.0f);
        knob = knob.brighter(1.0f);
    }

    const juce::Rectangle<float> trackArea(2.0f, (h - e) / 2.0f, w - 4.0f, e);
    g.setColour(track);
    g.fillRoundedRectangle(trackArea, 0.5f * e);
    g.setColour(outline);
    g.drawRoundedRectangle(trackArea, 0.5f * e, 1.0f);

    juce::Font font = SwitchFont();
    font.setHeight(0.5f * d);
    g.setFont(font);
    g.setColour(text);
    // The text gets the part of the track the knob leaves free. At width 60 with d 22.5, on puts
    // the text at 2 to 35.5 and the knob at 35.5 to 58; off puts the knob at 2 to 24.5 and the
    // text at 24.5 to 58.
    const juce::Rectangle<float> textArea(on ? 2.0f : 2.0f + d, (h - e) / 2.0f, w - 4.0f - d, e);
    g.drawText(on ? m_Owner.m_OnText : m_Owner.m_OffText, textArea, juce::Justification::centred, true);

    juce::Path knobPath;
    knobPath.addEllipse(on ? w - 2.0f - d : 2.0f, (h - d) / 2.0f, d, d);
    // The shadow is drawn before the knob is filled, so the knob covers its inner part.
    kKnobShadow.drawForPath(g, knobPath);
    g.setColour(knob);
    g.fillPath(knobPath);
}
