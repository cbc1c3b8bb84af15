/*
 * Shows a caption in the left half and a row of exclusive options in the right half. A click on an
 * option goes to the owner, which stores the id, updates the options' toggle states and then
 * notifies through m_Caller. Adding or removing options lays the row out again.
 */
#include "widgets/buttons/RadioButtons.h"

#include "widgets/look/ColourPalette.h"

#include <cmath>

namespace
{
constexpr int kOptionGap = 7;
constexpr int kOptionHeight = 25;
} // namespace

RadioButtons::RadioButtons(EditionCallback* callback, EditionCallbackSource* source, const juce::String& caption,
                           int helpId)
    : m_BackgroundColourId(CPID_Transparent), m_HelpHandler(this, helpId)
{
    m_Caller.m_Callback = callback;
    // Without a given source, this control itself is named as the source of the edit.
    m_Caller.m_Source = source != nullptr ? source : this;
    m_Caller.m_Throttled = false;

    m_Caption.colourID = CPID_WidgetOptionContent_Fg;
    m_Caption.text = caption;
    m_Caption._SetArrangement(m_Caption.getWidth());
    addAndMakeVisible(m_Caption);
}

// Members go in reverse order: the help handler, the options (last first), the caption, the caller.
RadioButtons::~RadioButtons() = default;

void RadioButtons::AddOption(int id, const juce::String& text)
{
    auto* option = m_Options.add(new RB(*this, id, text));
    addAndMakeVisible(option);
    // The new option changes the width of the others, so the whole row is laid out again.
    resized();
}

void RadioButtons::RemoveAllOptions()
{
    // m_SelectedId is left as it was, although no option shows it any more.
    m_Options.clear();
    resized();
}

void RadioButtons::_OnOptionClicked(int id)
{
    // The id and the toggles are updated before Notify, so the callback finds the new selection in
    // place. dontSendNotification keeps the toggle changes from counting as clicks, which would
    // lead back here. Clicking the option already selected notifies again.
    m_SelectedId = id;
    for (auto* option : m_Options)
        option->setToggleState(option->GetId() == id, juce::dontSendNotification);
    m_Caller.Notify();
}

void RadioButtons::paint(juce::Graphics& g)
{
    // A negative colour id means no background is painted.
    if (m_BackgroundColourId < 0)
        return;
    juce::Colour colour = findColour(m_BackgroundColourId);
    if (! isEnabled())
        colour = colour.darker(0.4f);
    else if (hasKeyboardFocus(true))
        colour = colour.brighter(1.0f);
    g.fillAll(colour);
}

void RadioButtons::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    m_Caption.setBounds(0, 0, w / 2, h);
    const int n = m_Options.size();
    if (n == 0)
        return;
    // n options have n - 1 gaps between them. At width 400 with 3 options this is (200 - 21 + 7) /
    // 3 = 62, placing them at 200, 269 and 338, the last ending at 400. A remainder from the
    // division stays free at the right. The early return above avoids dividing by zero.
    const int optionWidth = (w / 2 - kOptionGap * n + kOptionGap) / n;
    for (int i = 0; i < n; ++i)
        m_Options[i]->setBounds(w / 2 + i * (optionWidth + kOptionGap), (h - kOptionHeight) / 2, optionWidth,
                                kOptionHeight);
}

//==============================================================================
RadioButtons::RB::RB(RadioButtons& owner, int id, const juce::String& text)
    : juce::Button("RadioButton"), m_Owner(owner), m_Id(id), m_Text(text)
{
    m_Shadower = getLookAndFeel().createDropShadowerForComponent(*this);
    // A look and feel may supply no shadower, in which case the option has no shadow.
    if (m_Shadower != nullptr)
        m_Shadower->setOwner(this);
}

RadioButtons::RB::~RB()
{
    // The shadower works on this component, so it goes first, while the button is still complete.
    m_Shadower.reset();
}

void RadioButtons::RB::clicked()
{
    m_Owner._OnOptionClicked(m_Id);
}

void RadioButtons::RB::focusGained(FocusChangeType cause)
{
    juce::Button::focusGained(cause);
    repaint();
}

void RadioButtons::RB::focusLost(FocusChangeType cause)
{
    juce::Button::focusLost(cause);
    repaint();
}

void RadioButtons::RB::paintButton(juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    const int w = getWidth();
    const int h = getHeight();
    const juce::Colour background = findColour(on ? CPID_Header_DownButtonBkg : CPID_Header_ButtonBkg);
    g.fillAll(background);

    // A label wider than the option is drawn smaller rather than cut.
    juce::Font font = g.getCurrentFont();
    // Rounding up keeps a label that is a fraction too wide from passing as a fit. In a 62 pixel
    // option there is room for 58, so a label 80 wide at font height 14 shrinks to 14 * 58 / 80 =
    // 10.15.
    const int textWidth = (int) std::ceil(font.getStringWidthFloat(m_Text));
    if (textWidth > w - 4 && textWidth > 0)
        font.setHeight(font.getHeight() * (float) (w - 4) / (float) textWidth);
    g.setFont(font);
    g.setColour(findColour(on ? CPID_Header_DownButtonFg : CPID_Header_ButtonFg));
    g.drawText(m_Text, 0, 0, w, h, juce::Justification::centred, true);

    if (hasKeyboardFocus(false))
    {
        // The frame colour comes from the current background, so it follows the selected state.
        g.setColour(background.brighter(0.8f));
        g.drawRect(2, 2, juce::jmax(w - 4, 0), juce::jmax(h - 4, 0), 1);
    }
}
