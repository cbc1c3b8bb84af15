/*
 * Wraps an inner juce::Button that fills the whole component, paints the caption or icon and
 * receives the clicks. The outer object holds the caption, icon and colour ids, which the inner
 * one reads through its owner reference; the toggle state lives in the inner button. Caption
 * glyphs are laid out when the size or font height changes and merely drawn while painting, so a
 * change to either must be followed by a new layout.
 */
#include "widgets/buttons/KTextButton.h"

#include "widgets/help/HelpProvider.h"
#include "widgets/look/KLayoutManager.h"

namespace
{
constexpr int kTextButtonSpacing = 7;
constexpr float kSizingWrapWidth = 300.0f;

juce::Font TextButtonCaptionFont()
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontBold;
    return juce::Font(17.5f, juce::Font::bold);
}
} // namespace

KTextButton::KTextButton(const juce::String& caption, int textColourId, int backgroundColourId, int toggledTextColourId,
                         int toggledBackgroundColourId, int helpId, bool withShadow)
    : KButtonBase(withShadow, juce::String()), m_Caption(caption), m_TextColourId(textColourId),
      m_BackgroundColourId(backgroundColourId), m_ToggledTextColourId(toggledTextColourId),
      m_ToggledBackgroundColourId(toggledBackgroundColourId),
      m_HelpHandler(std::make_unique<HelpHandler>(this, helpId)), m_Button(*this)
{
    // An opaque component promises to cover its whole area, so JUCE does not paint what lies
    // behind it. paintButton keeps that promise with fillAll, which needs background colours
    // without transparency.
    m_Button.setOpaque(true);
    addAndMakeVisible(m_Button);
}

KTextButton::~KTextButton() = default;

bool KTextButton::getToggleState() const
{
    // Asks the inner button, because the base class's own flag is not updated by this class.
    return m_Button.getToggleState();
}

void KTextButton::setToggleState(bool on)
{
    m_Button.setToggleState(on, juce::dontSendNotification);
}

void KTextButton::SetColourIDs(int textColourId, int backgroundColourId, int toggledTextColourId,
                               int toggledBackgroundColourId)
{
    m_TextColourId = textColourId;
    m_BackgroundColourId = backgroundColourId;
    m_ToggledTextColourId = toggledTextColourId;
    m_ToggledBackgroundColourId = toggledBackgroundColourId;
    m_Button.repaint();
}

void KTextButton::SetHelpID(int helpId)
{
    // The old handler is destroyed before the new one is made. Assigning directly would build the
    // new one first, with two handlers on the same button for a moment.
    m_HelpHandler.reset();
    m_HelpHandler = std::make_unique<HelpHandler>(this, helpId);
}

void KTextButton::setPath(const juce::Path& icon, int margin, ScaleModes mode)
{
    m_Icon = icon;
    m_IconMargin = margin;
    m_IconScaleMode = mode;
    // Needed for the repaint at its end; the icon's scale is worked out anew at each paint.
    resized();
}

void KTextButton::resized()
{
    m_Button.setBounds(0, 0, getWidth(), getHeight());
    // setBounds reaches the inner resized() only when the size changes. Laying out here as well
    // covers a font height changed by AdjustWidthForHeight while the bounds stayed the same.
    if (m_Caption.isNotEmpty())
        m_Button._LayoutCaption(getWidth(), getHeight());
    m_Button.repaint();
}

void KTextButton::AdjustWidthForHeight(int height, int margin)
{
    if (margin == 0)
        margin = kTextButtonSpacing;
    // The font height must be set before measuring, since the width depends on it: a height of 25
    // gives a font height of 20.
    m_Button.m_CaptionFont.setHeight((float) height * 0.8f);

    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(m_Button.m_CaptionFont, m_Caption, 0.0f, 0.0f, kSizingWrapWidth,
                            juce::Justification::centred, 0.0f);
    // Measures the widest line after wrapping at 300 pixels; -1 stands for all glyphs. A 60 pixel
    // caption with the standard margin gives 2 * 7 + 60 = 74.
    const float bw = glyphs.getBoundingBox(0, -1, true).getWidth();
    setBounds(getX(), getY(), (int) ((float) (2 * margin) + bw), height);
    resized();
}

//==============================================================================
KTextButton::MyButton::MyButton(KTextButton& owner)
    : juce::Button(owner.getName()), m_Owner(owner), m_CaptionFont(TextButtonCaptionFont())
{
}

KTextButton::MyButton::~MyButton() = default;

void KTextButton::MyButton::clicked()
{
    // While help is showing, the click ends here. Otherwise listeners are given the outer button,
    // not this inner one, and its toggle state is unchanged because a juce::Button does not flip
    // on a click by default.
    if (HelpProvider::IsShowing())
        return;
    m_Owner._NotifyClicked(&m_Owner);
}

void KTextButton::MyButton::resized()
{
    if (m_Owner.m_Caption.isNotEmpty())
        _LayoutCaption(getWidth(), getHeight());
}

void KTextButton::MyButton::_LayoutCaption(int width, int height)
{
    m_CaptionGlyphs.clear();
    m_CaptionGlyphs.addJustifiedText(m_CaptionFont, m_Owner.m_Caption, 0.0f, 0.0f, (float) width,
                                     juce::Justification::centred, 0.0f);
    const juce::Rectangle<float> box = m_CaptionGlyphs.getBoundingBox(0, -1, false);
    // The first baseline lies at y 0, so the glyph box starts above zero and its origin has to be
    // subtracted. With height 25 and a box 20 high starting at -16, the offset is 2.5 + 16 = 18.5,
    // cut to 18 whole pixels.
    m_CaptionOffset = { (float) (int) (((float) width - box.getWidth()) * 0.5f - box.getX()),
                        (float) (int) (((float) height - box.getHeight()) * 0.5f - box.getY()) };
}

void KTextButton::MyButton::paintButton(juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    const int w = getWidth();
    const int h = getHeight();

    juce::Colour background = findColour(on ? m_Owner.m_ToggledBackgroundColourId : m_Owner.m_BackgroundColourId);
    // The focus frame below is derived from this darkened colour too; the caption or icon keeps
    // its normal colour.
    if (! isEnabled())
        background = background.darker(0.4f);
    g.fillAll(background);
    if (hasKeyboardFocus(false))
    {
        g.setColour(background.brighter(0.8f));
        // The frame sits 2 pixels inside the edge; jmax keeps its size from going negative in a
        // button under 4 pixels.
        g.drawRect(2, 2, juce::jmax(w - 4, 0), juce::jmax(h - 4, 0), 1);
    }

    g.setColour(findColour(on ? m_Owner.m_ToggledTextColourId : m_Owner.m_TextColourId));
    const juce::Path& icon = m_Owner.m_Icon;
    if (! icon.isEmpty())
    {
        const juce::Rectangle<float> bounds = icon.getBounds();
        const float margin2 = (float) (2 * m_Owner.m_IconMargin);
        // A path without width or height, such as a straight line, would divide by zero, so that
        // axis gets scale 1. A 40 by 20 icon in a 100 by 30 button with margin 5 gives sx 90 / 40
        // = 2.25 and sy 20 / 20 = 1: SM_Fit and SM_Height use 1, SM_Width uses 2.25 and runs past
        // the height.
        const float sx = bounds.getWidth() > 0.0f ? ((float) w - margin2) / bounds.getWidth() : 1.0f;
        const float sy = bounds.getHeight() > 0.0f ? ((float) h - margin2) / bounds.getHeight() : 1.0f;
        float s = 1.0f;
        switch (m_Owner.m_IconScaleMode)
        {
            case SM_Fit: s = juce::jmin(sx, sy); break;
            case SM_Width: s = sx; break;
            case SM_Height: s = sy; break;
            case SM_None:
            default: s = 1.0f; break;
        }
        // The centring ignores the path's own origin.
        g.fillPath(icon, juce::AffineTransform::scale(s).translated(((float) w - bounds.getWidth() * s) * 0.5f,
                                                                    ((float) h - bounds.getHeight() * s) * 0.5f));
        return;
    }
    if (m_Owner.m_Caption.isNotEmpty())
        m_CaptionGlyphs.draw(g, juce::AffineTransform::translation(m_CaptionOffset));
}
