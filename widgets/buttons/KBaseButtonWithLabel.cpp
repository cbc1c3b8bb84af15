/*
 * Combines a caption on the left and an optional toggle on the right into one button. The toggle
 * holds the on/off state, and its click and focus events are passed on with this button as the
 * source, so listeners deal with the whole. Widths follow from the height and the toggle ratio.
 */
#include "widgets/buttons/KBaseButtonWithLabel.h"

namespace
{
constexpr int kStandardSpacing = 7;
} // namespace

KBaseButtonWithLabel::KBaseButtonWithLabel(const juce::String& text, int textColourId, int backgroundColourId,
                                           int helpId, float toggleRatio, int toggleMargin)
    : KButtonBase(false, juce::String()), m_BackgroundColourId(backgroundColourId), m_ToggleRatio(toggleRatio),
      m_ToggleMargin(toggleMargin), m_HelpHandler(std::make_unique<HelpHandler>(this, helpId))
{
    m_Caption.colourID = textColourId;
    m_Caption.text = text;
    m_Caption._SetArrangement(m_Caption.getWidth());
    addAndMakeVisible(m_Caption);
    // Opaque only when paint fills the whole area with a colour of full alpha; otherwise the
    // parent has to be painted behind it.
    setOpaque(m_BackgroundColourId >= 0 && findColour(m_BackgroundColourId).getAlpha() == 0xFF);
}

// Members go in reverse order: the help handler, the toggle, then the caption.
KBaseButtonWithLabel::~KBaseButtonWithLabel() = default;

bool KBaseButtonWithLabel::getToggleState() const
{
    // Without a toggle the state reads as off, and setting it has no effect.
    return m_Toggle != nullptr && m_Toggle->getToggleState();
}

void KBaseButtonWithLabel::setToggleState(bool on)
{
    if (m_Toggle != nullptr)
        m_Toggle->setToggleState(on);
}

void KBaseButtonWithLabel::AdjustWidthForHeight(int height, int margin)
{
    // Comes first because the total below uses the caption's new width. With height 20, ratio 2
    // and margin 0, the button becomes caption + 7 + 40 wide.
    m_Caption.AdjustWidth(height);
    if (margin == 0)
        margin = kStandardSpacing;
    setBounds(getX(), getY(), m_Caption.getWidth() + margin + (int) (m_ToggleRatio * (float) height), height);
}

void KBaseButtonWithLabel::paint(juce::Graphics& g)
{
    if (m_BackgroundColourId < 0)
        return;
    juce::Colour colour = findColour(m_BackgroundColourId);
    if (! isEnabled())
        colour = colour.darker(0.4f);
    else if (hasKeyboardFocus(true))
        colour = colour.brighter(1.0f);
    g.fillAll(colour);
}

void KBaseButtonWithLabel::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int th = h - 2 * m_ToggleMargin;
    // For 200 x 30 with margin 3 and ratio 2, the toggle is 48 x 24 at x 152 and the caption gets
    // 145 pixels.
    const float tw = (float) th * m_ToggleRatio;
    if (m_Toggle != nullptr)
        m_Toggle->setBounds((int) ((float) w - tw), m_ToggleMargin, (int) tw, th);
    m_Caption.setBounds(0, 0, (int) ((float) w - tw - (float) kStandardSpacing), h);
}

void KBaseButtonWithLabel::buttonClicked(KButtonBase*)
{
    _NotifyClicked(this);
}

void KBaseButtonWithLabel::buttonShiftClicked(KButtonBase*)
{
    _NotifyShiftClicked(this);
}

void KBaseButtonWithLabel::buttonFocused(KButtonBase*)
{
    _NotifyFocused(this);
}

void KBaseButtonWithLabel::SetHelpID(int helpId)
{
    if (m_HelpHandler->GetHelpId() == helpId)
        return;
    // The old handler is destroyed before the new one is built, so two never exist for this button
    // at once.
    m_HelpHandler.reset();
    m_HelpHandler = std::make_unique<HelpHandler>(this, helpId);
}
