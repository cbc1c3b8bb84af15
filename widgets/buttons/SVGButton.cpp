/*
 * Splits an image button in two: the outer component keeps the settings, and an inner juce::Button
 * fills it, takes the mouse, holds the toggle state and paints. The inner button fetches its
 * pictures once, during construction, and from then on only shows, hides, recolours and places
 * them. Focus, hover and enablement changes lead to a recolouring, while a size change recomputes
 * the picture bounds and the caption offset that painting later uses. Clicks and focus are passed
 * back to the outer button, which reports them as its own.
 */
#include "widgets/buttons/SVGButton.h"

#include "widgets/help/HelpProvider.h"
#include "widgets/look/KLookAndFeel.h"

#include <cmath>

namespace
{
// Gap added to the computed width when the caller of AdjustWidthForHeight passes a margin of 0.
constexpr int kSVGButtonSpacing = 7;

juce::Font SVGButtonCaptionFont()
{
    // Without a default layout manager the caption still gets a usable font.
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontSemiBold;
    return juce::Font(17.5f);
}

/** Margins of the fixed types only, as the sizing counts them. */
int FixedMargin(KLayoutManager::MarginType type)
{
    switch (type)
    {
        case KLayoutManager::MT_2:
        case KLayoutManager::MT_7:
        case KLayoutManager::MT_10:
        case KLayoutManager::MT_20: return KLayoutManager::GetMargin(type, 0, 0);
        // AdjustWidthForHeight runs before the width is known, so other margin types count as 0
        // there; resized() asks for them with the real size.
        default: return 0;
    }
}
} // namespace

//==============================================================================
SVGButton::SVGButton(KLayoutManager::MarginType marginType, int imageId, int colourId, int backgroundColourId,
                     int toggledColourId, int toggledBackgroundColourId, int helpId)
    : SVGButton(marginType, imageId, juce::String(), colourId, backgroundColourId, toggledColourId,
                toggledBackgroundColourId, helpId)
{
}

SVGButton::SVGButton(KLayoutManager::MarginType marginType, int imageId, const juce::String& caption, int colourId,
                     int backgroundColourId, int toggledColourId, int toggledBackgroundColourId, int helpId)
    : KButtonBase(false, juce::String()), m_ImageId(imageId), m_ToggledImageId(-1), m_Caption(caption),
      m_ColourId(colourId), m_BackgroundColourId(backgroundColourId), m_ToggledColourId(toggledColourId),
      m_ToggledBackgroundColourId(toggledBackgroundColourId), m_MarginType(marginType), m_HelpHandler(this, helpId),
      m_Button(*this)
{
    // m_Button is the last member declared, so its constructor, which reads the image and colour
    // ids of this object, finds them already set. Keep that order when adding members.
    addAndMakeVisible(m_Button);
}

SVGButton::SVGButton(KLayoutManager::MarginType marginType, int imageId, int toggledImageId, int colourId,
                     int toggledColourId, int helpId)
    : KButtonBase(false, juce::String()), m_ImageId(imageId), m_ToggledImageId(toggledImageId), m_ColourId(colourId),
      m_BackgroundColourId(-1), m_ToggledColourId(toggledColourId), m_ToggledBackgroundColourId(-1),
      m_MarginType(marginType), m_HelpHandler(this, helpId), m_Button(*this)
{
    addAndMakeVisible(m_Button);
}

SVGButton::~SVGButton() = default;

bool SVGButton::getToggleState() const
{
    return m_Button.getToggleState();
}

void SVGButton::setToggleState(bool on)
{
    // No click is sent, yet juce still calls buttonStateChanged() on the inner button when the
    // state changes, and that swaps the pictures.
    m_Button.setToggleState(on, juce::dontSendNotification);
}

void SVGButton::resized()
{
    m_Button.setBounds(0, 0, getWidth(), getHeight());
    // Lay out again even when the size did not change.
    m_Button.resized();
}

void SVGButton::_LayoutCaption(juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& caption,
                               float wrapWidth)
{
    // addJustifiedText appends, so the old glyphs must go first. The y of 0 is the baseline of the
    // first line, which puts the top of the bounding box above 0; users of the glyphs have to
    // subtract the box origin.
    glyphs.clear();
    glyphs.addJustifiedText(font, caption, 0.0f, 0.0f, wrapWidth, juce::Justification::centred, 0.0f);
}

void SVGButton::AdjustWidthForHeight(int height, int margin)
{
    // No text is lower than a height of 0, so the search below would tell nothing; a fixed width
    // is used instead.
    if (height == 0)
    {
        setBounds(getX(), getY(), 100, 0);
        return;
    }

    // Example: height 30 with a picture and a fixed margin of 4 gives fixed = 34 and a first wrap
    // width of 66. If the caption then measures 60 wide and less than 30 high, a margin argument
    // of 0 becomes 7 and the button gets 60 + 34 + 7 = 101 pixels. An empty caption skips the
    // search and leaves 34 + 7 = 41.
    const juce::Font font = SVGButtonCaptionFont();
    float fixed = 0.0f;
    float wrap = 100.0f;
    if (m_ImageId != 0)
    {
        fixed = (float) height;
        wrap = 100.0f - (float) height;
    }
    const int m = FixedMargin(m_MarginType);
    fixed += (float) m;
    wrap -= (float) m;

    // Widen the wrap until the caption is lower than the button. A caption that already sits on one line
    // cannot get any lower, so the search also ends there, whatever the height.
    const float singleLineWidth = font.getStringWidthFloat(m_Caption);
    // At least one pixel, so that each round really widens the wrap and the loop ends.
    const float step = juce::jmax(1.0f, std::ceil(font.getStringWidthFloat("E")));
    juce::GlyphArrangement glyphs;
    float bw = 0.0f;
    while (m_Caption.isNotEmpty())
    {
        _LayoutCaption(glyphs, font, m_Caption, wrap);
        const juce::Rectangle<float> box = glyphs.getBoundingBox(0, -1, false);
        bw = box.getWidth();
        if (box.getHeight() < (float) height || wrap >= singleLineWidth)
            break;
        wrap += step;
    }

    if (margin == 0)
        margin = kSVGButtonSpacing;
    setBounds(getX(), getY(), (int) (bw + fixed + (float) margin), height);
}

//==============================================================================
SVGButton::MyButton::MyButton(SVGButton& owner)
    : juce::Button(owner.getName()), m_Owner(owner), m_CaptionFont(SVGButtonCaptionFont())
{
    // Most buttons show no caption: the arrangement's reserved room for 128 glyphs is taken only for one.
    m_CaptionGlyphs.clear();
    _RebuildDrawables();
}

SVGButton::MyButton::~MyButton()
{
    // The pictures are child components owned here; a juce component leaves its parent when it is
    // destroyed, so they go while the button is still whole.
    m_ToggledPicture.reset();
    m_Picture.reset();
}

void SVGButton::MyButton::clicked(const juce::ModifierKeys& modifiers)
{
    // Tested before the help overlay, so a shift-click is reported even while the overlay shows.
    if (modifiers.isShiftDown())
    {
        m_Owner._NotifyShiftClicked(&m_Owner);
        return;
    }
    // While the help overlay shows, the user points at buttons to read their help.
    if (HelpProvider::IsShowing())
        return;
    m_Owner._NotifyClicked(&m_Owner);
}

void SVGButton::MyButton::focusGained(FocusChangeType cause)
{
    juce::Button::focusGained(cause);
    m_Owner._NotifyFocused(&m_Owner);
    _UpdateDrawablesColours();
}

void SVGButton::MyButton::focusLost(FocusChangeType cause)
{
    juce::Button::focusLost(cause);
    _UpdateDrawablesColours();
}

void SVGButton::MyButton::mouseMove(const juce::MouseEvent& e)
{
    juce::Button::mouseMove(e);
    _UpdateDrawablesColours();
}

void SVGButton::MyButton::mouseExit(const juce::MouseEvent& e)
{
    juce::Button::mouseExit(e);
    _UpdateDrawablesColours();
}

void SVGButton::MyButton::enablementChanged()
{
    juce::Button::enablementChanged();
    _UpdateDrawablesColours();
}

void SVGButton::MyButton::buttonStateChanged()
{
    // Caption-only buttons have nothing to swap. Otherwise the normal and the toggled picture are
    // never visible together.
    if (m_Picture == nullptr)
        return;
    const bool on = getToggleState();
    m_Picture->setVisible(! on);
    if (m_ToggledPicture != nullptr)
        m_ToggledPicture->setVisible(on);
}

void SVGButton::MyButton::_RebuildDrawables()
{
    auto* lookAndFeel = KLookAndFeel::GetDefault();
    if (lookAndFeel == nullptr)
        return;
    ImageResources& store = lookAndFeel->GetImageResources();

    if (m_Owner.m_ImageId != 0)
        m_Picture = store.GetDrawable(m_Owner.m_ImageId);
    // A negative toggled id means the same image in both states. It is still fetched a second
    // time, because each state needs a drawable of its own to carry its own colour.
    const int toggledId = m_Owner.m_ToggledImageId < 0 ? m_Owner.m_ImageId : m_Owner.m_ToggledImageId;
    if (toggledId != 0)
        m_ToggledPicture = store.GetDrawable(toggledId);

    if (m_Owner.m_ImageId == 0 || m_Picture == nullptr)
        return;
    addAndMakeVisible(*m_Picture);
    // Added hidden; buttonStateChanged() below decides which of the two is seen.
    if (m_ToggledPicture != nullptr)
        addChildComponent(*m_ToggledPicture);
    buttonStateChanged();
    _UpdateDrawablesColours();
}

// Disabled excludes the focus and hover effects, but those two add up. A channel of 100 becomes 71
// when disabled, 177 with focus, and 199 with focus and the mouse over the button. Children count
// for both tests, so the pictures on top do not interrupt the effect.
juce::Colour SVGButton::MyButton::_StateColour(int colourId)
{
    juce::Colour colour = findColour(colourId);
    if (! isEnabled())
        colour = colour.darker(0.4f);
    else if (hasKeyboardFocus(true))
        colour = colour.brighter(1.0f);
    if (isMouseOver(true) && isEnabled())
        colour = colour.brighter(0.4f);
    return colour;
}

void SVGButton::MyButton::_UpdateDrawablesColours()
{
    m_PictureColour = _StateColour(m_Owner.m_ColourId);
    m_ToggledPictureColour =
        _StateColour(m_Owner.m_ToggledColourId < 0 ? m_Owner.m_ColourId : m_Owner.m_ToggledColourId);
    if (m_Owner.m_ImageId != 0)
    {
        if (m_Picture != nullptr)
            m_Picture->replaceColour(m_PictureColour);
        if (m_ToggledPicture != nullptr)
            m_ToggledPicture->replaceColour(m_ToggledPictureColour);
    }
    // Needed even without pictures, as the caption and the background are drawn by paintButton.
    repaint();
}

void SVGButton::MyButton::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const bool hasCaption = m_Owner.m_Caption.isNotEmpty();
    // Beside a caption the picture gets a square as high as the button: at 120 x 30 with a margin
    // of 4 it lies at (4, 4) and measures 22 x 22.
    const juce::Rectangle<int> area = hasCaption ? juce::Rectangle<int>(0, 0, h, h) : juce::Rectangle<int>(0, 0, w, h);
    const int m = KLayoutManager::GetMargin(m_Owner.m_MarginType, w, h);

    if (m_Picture != nullptr)
    {
        const juce::Rectangle<int> bounds(m, m, juce::jmax(area.getWidth() - 2 * m, 0),
                                          juce::jmax(area.getHeight() - 2 * m, 0));
        m_Picture->setBounds(bounds);
        if (m_ToggledPicture != nullptr)
            m_ToggledPicture->setBounds(bounds);
    }

    if (hasCaption)
    {
        const bool withPicture = m_Picture != nullptr;
        const int left = withPicture ? h : m;
        const int reserved = withPicture ? 0 : 2 * m;
        _LayoutCaption(m_CaptionGlyphs, m_CaptionFont, m_Owner.m_Caption, (float) (w - reserved));
        const juce::Rectangle<float> box = m_CaptionGlyphs.getBoundingBox(0, -1, false);
        // Moves the glyph box to the middle of the room right of the picture. At 120 x 30 a box 60
        // wide starting at x = 30 gives 30 + (15 - 30) = 15, so the text begins at 45. The integer
        // casts keep the offset on whole pixels.
        m_CaptionOffset = { (float) (left + (int) (((float) (w - left) - box.getWidth()) * 0.5f - box.getX())),
                            (float) (int) (((float) h - box.getHeight()) * 0.5f - box.getY()) };
    }
}

void SVGButton::MyButton::paintButton(juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    const int w = getWidth();
    const int h = getHeight();

    // Two-picture toggles draw no background; an id of -1 means no background was given.
    const int backgroundId = on ? m_Owner.m_ToggledBackgroundColourId : m_Owner.m_BackgroundColourId;
    if (m_Owner.m_ToggledImageId < 0 && backgroundId >= 0)
    {
        juce::Colour background = findColour(backgroundId);
        if (! isEnabled())
            background = background.darker(0.4f);
        g.fillAll(background);
        if (hasKeyboardFocus(false))
        {
            g.setColour(background.brighter(0.8f));
            g.drawRect(2, 2, juce::jmax(w - 4, 0), juce::jmax(h - 4, 0), 1);
        }
    }

    // A button no wider than its height has room for the picture's square only. The caption uses
    // the plain palette colour, without the focus, hover or disabled shades.
    if (m_Owner.m_Caption.isNotEmpty() && w > h)
    {
        const int colourId = on && m_Owner.m_ToggledColourId >= 0 ? m_Owner.m_ToggledColourId : m_Owner.m_ColourId;
        g.setColour(findColour(colourId));
        m_CaptionGlyphs.draw(g, juce::AffineTransform::translation(m_CaptionOffset));
    }
}

void SVGButton::SetColourIds(int colourId, int toggledColourId)
{
    m_ColourId = colourId;
    m_ToggledColourId = toggledColourId;
    // Also repaints, which brings the caption to the new ids, since paintButton reads them
    // directly.
    m_Button._UpdateDrawablesColours();
    m_Button.buttonStateChanged();
}
