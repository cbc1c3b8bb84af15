/*
 * Draws the toolkit's widgets in palette colours and supplies the embedded typefaces to every font
 * except the monospaced one. Construction loads the typefaces and then has the palette set the
 * colours that the drawing methods look up later. Fonts with a role come from the linked layout
 * manager, or from a fallback when none is linked. Popup items and tooltips are measured and drawn
 * through the same text layout code, so a change to their marks or fonts reaches both the size and
 * the picture. The slide switch width is shared by all instances in the process.
 */
#include "widgets/look/KLookAndFeel.h"

#include "widgets/look/EmbeddedTypeface.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel_DocumentWindowButton.h"
#include "widgets/look/KLookAndFeel_DocumentWindowSVGButton.h"

#include "WidgetsResources.h"

#include <atomic>
#include <cmath>

namespace
{
/** The embedded font file of each typeface slot, in slot order, with the family and style names the file gives. */
struct EmbeddedFont
{
    const char* data;
    int size;
    const char* family;
    const char* style;
};

// _LoadTypefaces indexes this table by slot number, so rows must move together with the slots. The
// array length is fixed at TF_Count, which means that a forgotten row still compiles and leaves
// null data at the end.
const EmbeddedFont kFonts[KLookAndFeel::TF_Count] = {
    { WidgetsResources::NotoSansSCRegular_otf, WidgetsResources::NotoSansSCRegular_otfSize, "Noto Sans SC", "Regular" },
    { WidgetsResources::NotoSansSCBold_otf, WidgetsResources::NotoSansSCBold_otfSize, "Noto Sans SC", "Bold" },
    { WidgetsResources::NotoSansSCSemiBold_otf, WidgetsResources::NotoSansSCSemiBold_otfSize, "Noto Sans SC SemiBold",
      "Regular" },
    { WidgetsResources::NotoSansItalic_ttf, WidgetsResources::NotoSansItalic_ttfSize, "Noto Sans", "Italic" },
    { WidgetsResources::NotoSansSCLight_otf, WidgetsResources::NotoSansSCLight_otfSize, "Noto Sans SC Light",
      "Regular" },
    { WidgetsResources::ComfortaaRegular_ttf, WidgetsResources::ComfortaaRegular_ttfSize, "Comfortaa", "Regular" },
    { WidgetsResources::PixelifySansMedium_ttf, WidgetsResources::PixelifySansMedium_ttfSize, "Pixelify Sans Medium",
      "Regular" },
};

// Shared by the scrollbar thumb and the switch knob: black at 60 percent (0x99 is 153 of 255),
// blurred over 3 pixels and dropped by 2.
const juce::DropShadow kSmallShadow(juce::Colour(0x99000000), 3, { 0, 2 });

// Fixed by the first slide switch ever drawn, for the life of the process.
std::atomic<int> sSlideSwitchWidth { 0 };

/** A popup item's text as drawn: "@@" makes it orange (dropping one mark), a leading "@" indents it past an
    icon column as wide as the item is high, "%" underlines it, and every "|" starts a new line. */
struct PopupItemText
{
    // The marks are peeled off in a fixed order, so "@@" has to be tested before "@". With a
    // height of 32, "@@%Save|Now" first becomes "@%Save|Now" and orange, then "%Save|Now" with an
    // indent of 32 + 7 + 7 = 46, and is finally shown underlined as "Save" above "Now". An item
    // marked "@@" is therefore always indented too, because one mark is left for the second test.
    PopupItemText(const juce::String& text, int itemHeight)
    {
        label = text;
        if (label.startsWith("@@"))
        {
            label = label.substring(1);
            orange = true;
        }
        if (label.startsWith("@"))
        {
            label = label.substring(1);
            indent = (int) (itemHeight + 7 + 7);
        }
        underlined = label.startsWith("%");
        // Takes off all leading percent signs, not just one; label keeps them.
        shown = label.trimCharactersAtStart("%").replaceCharacter('|', '\n');
    }

    /** The lines laid out in the font, unwrapped, within the given width. */
    juce::TextLayout Layout(const juce::Font& font, juce::Colour colour, float width) const
    {
        juce::AttributedString lines;
        lines.setJustification(juce::Justification::centredLeft);
        lines.setWordWrap(juce::AttributedString::none);
        lines.append(shown, font, colour);
        juce::TextLayout layout;
        // A narrow row can leave no room after the indent and the right margin, so the layout is
        // given at least one pixel.
        layout.createLayout(lines, juce::jmax(1.0f, width));
        return layout;
    }

    // The text after the "@" marks are gone, still holding "%" and "|".
    juce::String label;
    juce::String shown;
    // The left margin of an item without "@", equal to the margin kept on the right.
    int indent = 7;
    bool orange = false;
    bool underlined = false;
};

// Compares whole words and ignores case: "Bold Italic" and "semi-bold" contain Bold, while
// "SemiBold" does not.
bool StyleHasWord(const juce::String& style, const char* word)
{
    const juce::StringArray words = juce::StringArray::fromTokens(style, " -", "");
    for (const juce::String& w : words)
        if (w.equalsIgnoreCase(word))
            return true;
    return false;
}
} // namespace

// The layout manager may be null; _LayoutFont then returns the fallback fonts.
KLookAndFeel::KLookAndFeel(KLayoutManager* layoutManager) : m_LayoutManager(layoutManager)
{
    _LoadTypefaces();
    m_Palette.ResetLookAndFeelColours(this, false);
}

// The desktop is asked only while a message manager exists, because getInstance() would otherwise
// create a new desktop late in shutdown. A default look-and-feel other than this one is left in
// place.
KLookAndFeel::~KLookAndFeel()
{
    // Nothing may keep drawing with a look-and-feel that is going away.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && &juce::Desktop::getInstance().getDefaultLookAndFeel() == this)
        juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr);

    for (int slot = TF_Count; --slot >= 0;)
        m_Typefaces[slot] = nullptr;
}

void KLookAndFeel::_LoadTypefaces()
{
    // Read where they lie in the program and opened on first use: a face no text needs costs nothing.
    for (int slot = 0; slot < TF_Count; ++slot)
        m_Typefaces[slot] = new EmbeddedTypeface(kFonts[slot].data, (size_t) kFonts[slot].size, kFonts[slot].family,
                                                 kFonts[slot].style);
    // Faces found for fonts before this look-and-feel existed must not linger.
    juce::Typeface::clearTypefaceCache();
}

// Null when the application's default look-and-feel is of another type, so callers must check the
// result.
KLookAndFeel* KLookAndFeel::GetDefault()
{
    return dynamic_cast<KLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel());
}

// Disabled wins over focus, and focus counts when a child component has it. The darker step
// divides each channel by 1.4, so 140 becomes about 100; the brighter step halves the distance to
// white, so 155 becomes about 205.
juce::Colour KLookAndFeel::AdjustColour(juce::Colour colour, const juce::Component& component)
{
    if (! component.isEnabled())
        return colour.darker(0.4f);
    if (component.hasKeyboardFocus(true))
        return colour.brighter(1.0f);
    return colour;
}

// Zero until DrawToggleButton has run for the first time with a non-empty area.
int KLookAndFeel::GetSlideSwitchWidth()
{
    return sSlideSwitchWidth.load();
}

// The member pointer names the role, and the font is read at each call, so fonts rebuilt by
// _UpdateFonts are picked up the next time something is drawn or measured.
juce::Font KLookAndFeel::_LayoutFont(juce::Font KLayoutManager::*font, juce::Font fallback) const
{
    return m_LayoutManager != nullptr ? m_LayoutManager->*font : fallback;
}

//==============================================================================
juce::Typeface::Ptr KLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    // Apart from the monospaced font, the family name counts only when it contains " Light";
    // otherwise the style alone picks the embedded face. The display and pixel faces are never
    // chosen here and have to be requested by slot.
    const juce::String name = font.getTypefaceName();
    const juce::String style = font.getTypefaceStyle();

    if (name == juce::Font::getDefaultMonospacedFontName())
        return juce::LookAndFeel_V4::getTypefaceForFont(font);

    // The order of the tests decides mixed cases. "Bold Italic" gives the bold face because Bold
    // is tested before Italic, and a light family with the exact style "Bold" moves up to
    // semi-bold instead of full bold. Whatever matches nothing stays regular.
    TypefaceSlot slot = TF_Regular;
    if (name.contains(" Light"))
        slot = style == "Bold" ? TF_SemiBold : TF_Light;
    else if (StyleHasWord(style, "Bold"))
        slot = TF_Bold;
    else if (StyleHasWord(style, "Italic") || StyleHasWord(style, "Oblique"))
        slot = TF_Italic;

    // An empty slot falls back to JUCE's own choice.
    if (m_Typefaces[slot] == nullptr)
        return juce::LookAndFeel_V4::getTypefaceForFont(font);
    return m_Typefaces[slot];
}

//==============================================================================
void KLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                 bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    // The thumb is inset by 2 pixels on every side. In a vertical bar 10 wide, a thumb starting at
    // 50 with size 40 is painted 6 wide and 36 long from 52. The lower limit of 0 keeps a thumb
    // shorter than 4 from getting a negative size.
    const juce::Rectangle<int> thumb =
        vertical ? juce::Rectangle<int>(x + 2, thumbStart + 2, juce::jmax(0, width - 4), juce::jmax(0, thumbSize - 4))
                 : juce::Rectangle<int>(thumbStart + 2, y + 2, juce::jmax(0, thumbSize - 4), juce::jmax(0, height - 4));

    kSmallShadow.drawForRectangle(g, thumb);
    g.setColour(mouseOver || mouseDown ? bar.findColour(CPID_Scrollbar_Down)
                                       : bar.findColour(juce::ScrollBar::ColourIds::thumbColourId));
    g.fillRect(thumb);
}

int KLookAndFeel::getDefaultScrollbarWidth()
{
    return 10;
}

//==============================================================================
void KLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                        bool down)
{
    const bool on = button.getToggleState();
    // The state colour is read from the button, so a colour set on a single button counts, and is
    // then shifted for disabled or focused.
    juce::Colour colour = AdjustColour(
        button.findColour(on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId), button);
    // A press is visible only while the button is also highlighted.
    if (highlighted)
        colour = colour.contrasting(down ? 0.2f : 0.05f);

    // With the half-pixel start, this puts the outline on pixel centres: a button 100 wide gets a
    // path from 0.5 to 99.5.
    const float w = (float) juce::jmax(0, button.getWidth() - 1);
    const float h = (float) juce::jmax(0, button.getHeight() - 1);
    juce::Path outline;
    // The four false flags switch off the curve at each corner, so this is a plain rectangle and
    // the corner sizes have no effect.
    outline.addRoundedRectangle(0.5f, 0.5f, w, h, (float) button.getHeight() / 2.0f, (float) button.getHeight() / 2.0f,
                                false, false, false, false);
    g.setColour(colour);
    g.fillPath(outline);

    // A button that is off is framed in the on colour. That colour comes from the look-and-feel,
    // so an on colour set on the button itself does not change the frame.
    if (! on)
    {
        g.setColour(findColour(juce::TextButton::buttonOnColourId));
        g.strokePath(outline, juce::PathStrokeType(2.0f));
    }
}

juce::Font KLookAndFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // A button 30 high gets an 18 high font; the lower limit keeps the height above zero when the
    // button has none.
    return juce::Font(juce::jlimit(0.1f, 10000.0f, (float) buttonHeight * 0.6f), juce::Font::bold);
}

// For a free-standing button of 100 by 30 the font is 18 high, the corner size 15, and each side
// indent is the smaller of 11 and 2 + 15 / 2, so 9. The text gets 82 by 22 pixels. A side
// connected to a neighbour uses 15 / 4 instead and its indent drops to 5.
void KLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const juce::Font font = getTextButtonFont(button, button.getHeight());
    g.setFont(font);
    g.setColour(AdjustColour(button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                                       : juce::TextButton::textColourOffId),
                             button));

    const int w = button.getWidth();
    const int h = button.getHeight();
    const int yIndent = juce::jmin(4, juce::roundToInt((float) h * 0.3f));
    const int cornerSize = juce::jmin(w, h) / 2;
    const int fontHeight = juce::roundToInt(font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin(fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin(fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = w - leftIndent - rightIndent;

    // On a very narrow button the indents can use up the whole width; no text is drawn then.
    if (textWidth > 0)
        g.drawFittedText(button.getButtonText(), leftIndent, yIndent, textWidth, h - yIndent * 2,
                         juce::Justification::centred, 2);
}

void KLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    DrawToggleButton(g, button.getButtonText(), button.getLocalBounds(), button.getToggleState(), button.isEnabled(),
                     highlighted, down);
}

// The caption, the highlight and the press are ignored: only the switch itself is drawn, in a
// state given by the two flags. Code without a juce::ToggleButton can call this directly.
void KLookAndFeel::DrawToggleButton(juce::Graphics& g, const juce::String&, juce::Rectangle<int> area, bool toggledOn,
                                    bool enabled, bool, bool)
{
    // The exchange stores the area's width only while the shared value is still 0. If the first
    // switch is 44 wide, a later one with an area 60 wide is also drawn 44 wide, at the area's
    // left edge. The exchange is atomic, so two first draws cannot both set the width.
    int expected = 0;
    sSlideSwitchWidth.compare_exchange_strong(expected, area.getWidth());
    const float W = (float) sSlideSwitchWidth.load();
    const float h = (float) area.getHeight();
    const float x0 = (float) area.getX();
    const float y0 = (float) area.getY();

    // The track has a fixed height of 11 and is centred: in an area 20 high it starts 4.5 pixels
    // down. The corner radius of 5.5 below is half of that height, which makes the ends round.
    const juce::Rectangle<float> track(x0 + 2.0f, y0 + (h - 11.0f) / 2.0f, W - 4.0f, 11.0f);
    juce::Colour fill, outline;
    if (! enabled)
    {
        fill = findColour(CPID_Disabled_Bkg);
        outline = findColour(CPID_Disabled_Fg);
    }
    else if (toggledOn)
    {
        // While enabled, the track uses fixed colours and does not follow the palette; only the
        // knob does.
        fill = juce::Colour(0xff64c7cc);
        outline = juce::Colour(0xffffffff);
    }
    else
    {
        fill = juce::Colour(0xff323b40);
        outline = juce::Colour(0xff839498);
    }
    g.setColour(fill);
    g.fillRoundedRectangle(track, 5.5f);
    g.setColour(outline);
    g.drawRoundedRectangle(track, 5.5f, 1.0f);

    // The knob keeps 2 pixels free all round. With a width of 44 and a height of 20 its diameter
    // is 16, and its left edge is at 2 when off and at 44 - 2 - 16 = 26 when on.
    const float d = h - 4.0f;
    const juce::Rectangle<float> knob(x0 + (toggledOn ? W - 2.0f - d : 2.0f), y0 + (h - d) / 2.0f, d, d);
    juce::Path knobPath;
    knobPath.addEllipse(knob);
    // The shadow goes on after the track and before the knob, so it falls on the track and the
    // knob covers its middle.
    kSmallShadow.drawForPath(g, knobPath);
    g.setColour(! enabled
                    ? findColour(CPID_Disabled_Fg)
                    : findColour(toggledOn ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
    g.fillPath(knobPath);
}

//==============================================================================
int KLookAndFeel::getAlertWindowButtonHeight()
{
    return 35;
}

juce::Font KLookAndFeel::getAlertWindowTitleFont()
{
    return _LayoutFont(&KLayoutManager::m_FontBold, juce::LookAndFeel_V4::getAlertWindowTitleFont());
}

juce::Font KLookAndFeel::getAlertWindowMessageFont()
{
    return _LayoutFont(&KLayoutManager::m_FontRegular, juce::LookAndFeel_V4::getAlertWindowMessageFont());
}

juce::Font KLookAndFeel::getAlertWindowFont()
{
    return _LayoutFont(&KLayoutManager::m_FontRegular, juce::LookAndFeel_V4::getAlertWindowFont());
}

//==============================================================================
void KLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Only an editor placed directly in an alert window turns to the palette's disabled
    // background; elsewhere a disabled editor keeps its own background colour.
    if (dynamic_cast<juce::AlertWindow*>(editor.getParentComponent()) != nullptr)
    {
        g.setColour(editor.isEnabled() ? editor.findColour(juce::TextEditor::backgroundColourId)
                                       : findColour(CPID_Disabled_Bkg));
        g.fillRect(0, 0, width, height);
        return;
    }
    g.fillAll(editor.findColour(juce::TextEditor::backgroundColourId));
}

//==============================================================================
juce::AttributedString KLookAndFeel::createFileChooserHeaderText(const juce::String& title,
                                                                 const juce::String& instructions)
{
    const juce::Colour colour = findColour(juce::FileChooserDialogBox::titleTextColourId);
    juce::AttributedString text;
    text.setJustification(juce::Justification::centred);
    // The two line breaks leave an empty line between the title and the instructions.
    text.append(title + "\n\n", _LayoutFont(&KLayoutManager::m_FontBold, juce::Font(17.5f, juce::Font::bold)), colour);
    text.append(instructions, _LayoutFont(&KLayoutManager::m_FontRegular, juce::Font(17.5f)), colour);
    return text;
}

void KLookAndFeel::drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File& file,
                                      const juce::String& filename, juce::Image* icon,
                                      const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                                      bool isDirectory, bool isItemSelected, int itemIndex,
                                      juce::DirectoryContentsDisplayComponent& component)
{
    // Names LookAndFeel_V2 explicitly to get its row drawing in place of the one inherited through
    // LookAndFeel_V4.
    juce::LookAndFeel_V2::drawFileBrowserRow(g, width, height, file, filename, icon, fileSizeDescription,
                                             fileTimeDescription, isDirectory, isItemSelected, itemIndex, component);
}

void KLookAndFeel::layoutFileBrowserComponent(juce::FileBrowserComponent& browser,
                                              juce::DirectoryContentsDisplayComponent* list,
                                              juce::FilePreviewComponent* preview, juce::ComboBox* currentPathBox,
                                              juce::TextEditor* filenameBox, juce::Button* goUpButton)
{
    // The height is shared out from the top: path row, then file name row, then the rest. A
    // browser of 640 by 410 gives b = 400, rows of 29 and 29, a middle of 342 and iw = 600. When
    // the height runs short the middle goes first, then the file name row, and no part becomes
    // negative.
    const int b = juce::jmax(0, browser.getHeight() - 10);
    const int top = juce::jmin(b, 29);
    const int bottom = juce::jmin(b - top, 29);
    const int middle = b - top - bottom;
    int iw = juce::jmax(0, browser.getWidth() - 40);

    if (currentPathBox != nullptr)
        currentPathBox->setBounds(20, 5, iw - 50, top);
    // With iw = 600 the path box ends at 570 and the button covers 576 to 620, flush with the
    // right edge of the content.
    if (goUpButton != nullptr)
        goUpButton->setBounds(iw - 24, 5, 44, top);

    // The first 100 pixels of the row stay free, so with iw = 600 the box starts at 120 and is 500
    // wide.
    if (filenameBox != nullptr)
    {
        filenameBox->setBounds(juce::jmin(iw, 100) + 20, top + middle + 5, iw - juce::jmin(iw, 100), bottom);
        const juce::Font font = _LayoutFont(&KLayoutManager::m_FontRegular, filenameBox->getFont());
        // setFont covers text entered from now on, applyFontToAllText the text that is already
        // there; both are needed for one uniform font.
        filenameBox->setFont(font);
        filenameBox->applyFontToAllText(font);
    }

    // The preview takes the right third, and iw shrinks only now, because the rows above and below
    // span the full width. With iw = 600 the preview covers 420 to 620 and the list is left with
    // 400.
    if (preview != nullptr)
    {
        preview->setBounds(iw - iw / 3 + 20, top + 5, iw / 3, middle);
        iw -= iw / 3;
    }

    // A list of another kind keeps its own row height but still gets its bounds below. Both casts
    // yield null for a null list.
    if (auto* fileList = dynamic_cast<juce::FileListComponent*>(list))
        fileList->setRowHeight(25);

    if (auto* listComponent = dynamic_cast<juce::Component*>(list))
        listComponent->setBounds(20, top + 15, juce::jmax(iw, 0), juce::jmax(0, middle - 20));
}

//==============================================================================
void KLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

void KLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable*, const juce::Colour* textColour)
{
    const int w = area.getWidth();
    const int h = juce::jmax(0, area.getHeight());

    if (isSeparator)
    {
        // A separator row 19 high gets its one-pixel line at 9, inset by 17 on both sides.
        const int s = juce::jmin(h, juce::roundToInt((float) h * 0.5f - 0.5f));
        g.setColour(juce::Colour(0xff333c40));
        g.fillRect(17, s, juce::jmax(0, w - 34), juce::jmin(h - s, 1));
        return;
    }

    // A tick beats the item's own colour, which beats the palette. The orange mark then overrides
    // all three, and the highlight or disabled shift is applied last, so it affects orange items
    // as well.
    juce::Colour colour = isTicked                ? findColour(CPID_Combobox_Menu_Selected_Fg)
                          : textColour != nullptr ? *textColour
                                                  : findColour(CPID_Combobox_Menu_Fg);
    const PopupItemText item(text, h);
    if (item.orange)
        colour = juce::Colour(0xffffa500);
    if (isActive && isHighlighted)
        colour = colour.brighter(1.0f);
    else if (! isActive)
        colour = colour.darker(0.4f);

    // This colour serves the arrow and the shortcut text; the item's text carries its colour
    // inside the layout.
    g.setColour(colour);
    if (hasSubMenu)
    {
        // The arrow is 8 high and centred: in a row 32 high it spans 12 to 20, with its tip 5
        // pixels from the right edge.
        const float top = (float) (h - 8) / 2.0f;
        juce::Path arrow;
        arrow.addTriangle((float) w - 10.0f, top, (float) w - 5.0f, top + 4.0f, (float) w - 10.0f, top + 8.0f);
        g.fillPath(arrow);
    }

    const juce::Font font = getPopupMenuFont();
    // In a row of 200 by 32 a plain item's text starts at 7 and is 186 wide, and an indented one
    // starts at 46 and is 147 wide. getIdealPopupMenuItemSize adds the same indent and right
    // margin, so the two must change together.
    const juce::Rectangle<int> textArea(item.indent, 0, w - item.indent - 7, h);
    item.Layout(font, colour, (float) textArea.getWidth()).draw(g, textArea.toFloat());

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont(font);
        g.drawText(shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }

    if (item.underlined)
    {
        // The line lies on the row's last pixel and starts and ends 7 pixels in, whatever the
        // text's indent.
        const int left = area.getX() + 7;
        const int width = (area.getX() + w - 7) - left;
        if (width > 0)
        {
            g.setColour(findColour(CPID_Combobox_Menu_Separator));
            g.fillRect(left, area.getY() + h - 1, width, 1);
        }
    }
}

juce::Font KLookAndFeel::getPopupMenuFont()
{
    return _LayoutFont(&KLayoutManager::m_FontBold, juce::LookAndFeel_V4::getPopupMenuFont());
}

void KLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                             int& idealWidth, int& idealHeight)
{
    // The incoming width acts as a lower limit as well as a result, so the caller has to set it
    // before the call.
    idealWidth = juce::jmax(idealWidth, 60);
    idealHeight = juce::jmax(standardMenuItemHeight, 32);
    if (isSeparator)
    {
        // A separator of the minimum row height gets 19 pixels, 32 * 0.6 rounded down.
        idealHeight = (int) ((float) idealHeight * 0.6f);
        return;
    }
    // Measured as drawn: without the marks, in the drawing font, after the indent, every line; a row of
    // several lines grows to hold them (which widens an indent that follows the row's height).
    const juce::TextLayout lines = PopupItemText(text, idealHeight).Layout(getPopupMenuFont(), {}, 1.0e6f);
    // One line of text normally fits the standard height; only several lines make the row grow.
    idealHeight = juce::jmax(idealHeight, (int) std::ceil(lines.getHeight()));
    // The text is parsed again because the indent depends on the final height: a row that grew
    // from 32 to 50 needs an indent of 64, not 46. Using the first indent would make the row too
    // narrow by the difference.
    const PopupItemText item(text, idealHeight);
    idealWidth = juce::jmax(idealWidth, item.indent + (int) std::ceil(lines.getWidth()) + 7);
}

int KLookAndFeel::getPopupMenuBorderSize()
{
    return 2;
}

int KLookAndFeel::getPopupMenuBorderSizeWithOptions(const juce::PopupMenu::Options& options)
{
    // Combo box menus pass their label's height as the item height, so a box whose label is 32
    // high gets the thin border of 2, and other heights get 8.
    return options.getStandardItemHeight() == 32 ? getPopupMenuBorderSize() : 8;
}

//==============================================================================
void KLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const bool enabled = box.isEnabled();
    g.setColour(enabled ? box.findColour(juce::ComboBox::backgroundColourId) : juce::Colour(0xff242b2e));
    g.fillRect(0, 0, width, height);

    // The casts give both branches one type, since the two ids come from different enums. The
    // pressed outline shows only while the menu is open.
    const int outlineId =
        box.isPopupActive() && enabled ? (int) CPID_Combobox_DownOutline : (int) juce::ComboBox::outlineColourId;
    // The arrow below reuses this colour, so focus brightens the frame and the arrow together. A
    // disabled box uses fixed colours for all its parts.
    const juce::Colour outline = enabled ? AdjustColour(box.findColour(outlineId), box) : juce::Colour(0xff1f2426);
    g.setColour(outline);
    g.drawRect(juce::Rectangle<float>(1.0f, 1.0f, (float) juce::jmax(0, width - 2), (float) juce::jmax(0, height - 2)),
               2.0f);

    // For a box of 100 by 25 the arrow's base runs from 84 to 92 at height 10, with the tip at 88,
    // 15.
    const float top = (float) (height - 5) / 2.0f;
    juce::Path arrow;
    arrow.addTriangle((float) width - 16.0f, top, (float) width - 8.0f, top, (float) width - 12.0f, top + 5.0f);
    g.setColour(enabled ? outline : juce::Colour(0xff475c66));
    g.fillPath(arrow);
}

juce::PopupMenu::Options KLookAndFeel::getOptionsForComboBoxPopupMenu(juce::ComboBox& box, juce::Label& label)
{
    // The menu is at least as wide as the box and stays in one column. A label lower than 32 does
    // not make lower rows, because getIdealPopupMenuItemSize raises them to 32, but it does select
    // the wider menu border.
    return juce::PopupMenu::Options()
        .withTargetComponent(&box)
        .withItemThatMustBeVisible(box.getSelectedId())
        .withMinimumWidth(box.getWidth())
        .withMaximumNumColumns(1)
        .withStandardItemHeight(label.getHeight());
}

void KLookAndFeel::drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    const juce::Rectangle<int> area = getLabelBorderSize(label).subtractedFrom(label.getBounds());
    juce::Font font = label.getLookAndFeel().getLabelFont(label);
    juce::String text;
    if (box.isEnabled())
    {
        g.setColour(findColour(juce::ComboBox::textColourId));
        font = font.italicised();
        text = box.getTextWhenNothingSelected();
    }
    else
    {
        g.setColour(juce::Colour(0xff475c66));
        // A disabled box shows dashes instead of its own prompt text.
        text = "---";
    }
    g.setFont(font);
    // Allows as many lines as fit, but at least one: an area 40 high with a 17.5 font takes two.
    // The scale of 1 forbids squeezing the text horizontally.
    g.drawFittedText(text, area, label.getJustificationType(),
                     juce::jmax(1, (int) ((float) area.getHeight() / font.getHeight())), 1.0f);
}

//==============================================================================
void KLookAndFeel::drawLabel(juce::Graphics& g, juce::Label& label)
{
    g.fillAll(label.findColour(juce::Label::backgroundColourId));

    // During editing the text editor on top shows the text, so only the background and the frame
    // are painted here.
    if (! label.isBeingEdited())
    {
        const float alpha = label.isEnabled() ? 1.0f : 0.5f;
        const juce::Font font(getLabelFont(label));
        g.setColour(label.findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(font);
        const juce::Rectangle<int> textArea = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
        // Never squeeze the text horizontally.
        g.drawFittedText(label.getText(), textArea, label.getJustificationType(),
                         juce::jmax(1, (int) ((float) textArea.getHeight() / font.getHeight())), 1.0f);
        g.setColour(label.findColour(juce::Label::outlineColourId).withMultipliedAlpha(alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour(label.findColour(juce::Label::outlineColourId));
    }
    g.drawRect(label.getLocalBounds());
}

//==============================================================================
void KLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider)
{
    // Bars and vertical sliders keep JUCE's drawing; the code below assumes a horizontal track.
    if (slider.isBar() || ! slider.isHorizontal())
    {
        juce::LookAndFeel_V4::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                               slider);
        return;
    }

    const bool enabled = slider.isEnabled();
    const float cy = (float) y + (float) height / 2.0f;
    const juce::PathStrokeType stroke(3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.startNewSubPath((float) x, cy);
    track.lineTo((float) (x + width), cy);
    g.setColour(AdjustColour(findColour(CPID_SliderTrack), slider));
    g.strokePath(track, stroke);

    // Painted over the full track, from its left end to the cursor, so it has to come second.
    juce::Path used;
    used.startNewSubPath((float) x, cy);
    used.lineTo(sliderPos, cy);
    g.setColour(enabled ? findColour(CPID_SliderUsedTrack) : findColour(CPID_Disabled_Fg));
    g.strokePath(used, stroke);

    g.setColour(enabled ? AdjustColour(findColour(CPID_SliderCursor), slider) : findColour(CPID_Disabled_Fg));
    // The value is used as the full side of the square cursor, so the square reaches 8.5 pixels to
    // each side of the position.
    const float r = (float) getSliderThumbRadius(slider);
    g.drawRect(juce::Rectangle<float>(sliderPos - r / 2.0f, cy - r / 2.0f, r, r), 2.0f);
    // A 2 pixel frame on a rectangle of 3 by 5 leaves no hole, so this shows as a solid mark at
    // the exact position.
    g.drawRect(juce::Rectangle<float>(sliderPos - 1.5f, cy - 2.5f, 3.0f, 5.0f), 2.0f);
}

int KLookAndFeel::getSliderThumbRadius(juce::Slider&)
{
    // JUCE's slider layout also insets the track by this amount at both ends, which leaves room
    // for the cursor at the lowest and highest value.
    return 17;
}

//==============================================================================
void KLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                              int titleSpaceX, int, const juce::Image*, bool)
{
    // An empty bar has nothing to paint. Otherwise only the window's name is drawn; the icon
    // passed in is not used.
    if (w == 0 || h == 0)
        return;
    g.fillAll(findColour(CPID_Popup_Header_Bkg));
    g.setColour(findColour(CPID_Popup_Header_Fg));
    g.setFont(_LayoutFont(&KLayoutManager::m_FontBold, juce::Font(17.5f, juce::Font::bold)));
    // The title may use the whole bar's width from its start.
    g.drawText(window.getName(), titleSpaceX, 0, w, h, juce::Justification::centredLeft, true);
}

// Returns a new button that the caller must own, or null for an unknown type. Minimise and
// maximise receive the header colour as it is at this moment, while close receives palette ids.
juce::Button* KLookAndFeel::createDocumentWindowButton(int buttonType)
{
    // Relative to the unit square in which the minus and plus shapes are defined, so a line is 15
    // percent of the shape's size.
    constexpr float thickness = 0.15f;
    if (buttonType == juce::DocumentWindow::minimiseButton)
    {
        juce::Path shape;
        shape.addLineSegment({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        return new KLookAndFeel_DocumentWindowButton("minimise", findColour(CPID_Popup_Header_Fg), shape, shape);
    }
    if (buttonType == juce::DocumentWindow::maximiseButton)
    {
        juce::Path shape;
        shape.addLineSegment({ 0.5f, 0.0f, 0.5f, 1.0f }, thickness);
        shape.addLineSegment({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);

        // The symbol for the toggled state is built in units of 100: an open corner line behind a
        // square that starts at 45, 45.
        juce::Path fullscreen;
        fullscreen.startNewSubPath(45.0f, 100.0f);
        fullscreen.lineTo(0.0f, 100.0f);
        fullscreen.lineTo(0.0f, 0.0f);
        fullscreen.lineTo(100.0f, 0.0f);
        fullscreen.lineTo(100.0f, 45.0f);
        fullscreen.addRectangle(45.0f, 45.0f, 100.0f, 100.0f);
        // Replaces the path with its own outline, 30 units wide, because filling the bare path
        // would give solid areas instead of lines. Source and destination may be the same path.
        juce::PathStrokeType(30.0f).createStrokedPath(fullscreen, fullscreen);
        return new KLookAndFeel_DocumentWindowButton("maximise", findColour(CPID_Popup_Header_Fg), shape, fullscreen);
    }
    if (buttonType == juce::DocumentWindow::closeButton)
    {
        auto* button =
            new KLookAndFeel_DocumentWindowSVGButton("close", ImageResources::IMG_Cancel, ImageResources::IMG_Cancel,
                                                     CPID_Popup_Header_Fg, CPID_Popup_Header_Fg);
        button->_RebuildDrawables();
        return button;
    }
    return nullptr;
}

// A line starting with "@" loses the mark and becomes bold: "@Speed" above "in percent" gives a
// bold heading over plain text. Every line, the last included, ends with a break, and long lines
// wrap at 400 pixels.
juce::TextLayout KLookAndFeel::MyLayoutTooltipText(const juce::String& text, juce::Colour colour)
{
    const juce::StringArray lines = juce::StringArray::fromLines(text);
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::centredLeft);
    for (const juce::String& line : lines)
    {
        if (line.startsWith("@"))
            attributed.append(line.substring(1) + "\n", juce::Font(13.0f, juce::Font::bold), colour);
        else
            attributed.append(line + "\n", juce::Font(13.0f), colour);
    }
    juce::TextLayout layout;
    layout.createLayout(attributed, 400.0f);
    return layout;
}

juce::Rectangle<int> KLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    // The colour does not matter here, as only the size is used.
    const juce::TextLayout layout = MyLayoutTooltipText(tipText, juce::Colours::black);
    const int w = (int) (layout.getWidth() + 14.0f);
    const int h = (int) (layout.getHeight() + 6.0f);
    // The tip opens towards the larger part of the parent area. On an area 1920 wide starting at
    // 0, a tip 200 wide for a pointer at 1500 starts at 1500 - 212 = 1288; for a pointer at 300 it
    // starts at 324. The vertical choice works the same way with smaller gaps.
    const int x =
        parentArea.getX() + parentArea.getWidth() / 2 < screenPos.x ? screenPos.x - (w + 12) : screenPos.x + 24;
    const int y =
        parentArea.getY() + parentArea.getHeight() / 2 < screenPos.y ? screenPos.y - (h + 6) : screenPos.y + 6;
    // A tip that would still cross an edge is moved back inside the area.
    return juce::Rectangle<int>(x, y, w, h).constrainedWithin(parentArea);
}

void KLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> area(0.0f, 0.0f, (float) width, (float) height);
    g.setColour(findColour(juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle(area, 5.0f);
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle(0.5f, 0.5f, (float) juce::jmax(0, width - 1), (float) juce::jmax(0, height - 1), 5.0f, 1.0f);

    const juce::TextLayout layout = MyLayoutTooltipText(text, findColour(juce::TooltipWindow::textColourId));
    // The left offset of 7 is half of the 14 that getTooltipBounds adds to the width, so changing
    // one means changing the other.
    layout.draw(g, juce::Rectangle<float>(7.0f, 1.0f, (float) width, (float) height));
}
