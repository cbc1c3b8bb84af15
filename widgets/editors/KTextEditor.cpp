/*
 * Keeps a text within a fixed number of lines and a fixed width by measuring it against the width
 * of a '.' in the current font. Owner data flows from value through Reset into textField; typing
 * flows through textEditorTextChanged, which re-flows the text or restores lastText; _Commit
 * carries the result back into value and reports it. Programmatic setText calls send no change
 * message, so neither path triggers the other. For the fitted display types resized must have run
 * before typing can be measured, because it sets the font and dotWidth that _Fits relies on.
 */
#include "widgets/editors/KTextEditor.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

#include <cmath>

namespace
{
constexpr int kDotPad = 12;
constexpr float kMaxFontHeight = 21.0f;

// Height units per line of text for 100 units across, as used by CalcSize and the font fit.
constexpr float kLineHeightPer100 = 24.0f;
constexpr float kFontUnitsPerLine = 16.0f;

// The row is selected + 2 * alternate, so row 3 is both. The columns are background, text,
// highlight and highlighted text, in the order _StateColourIds reads them.
const int kStateColours[4][4] = {
    { CPID_TextEditor_Bkg, CPID_TextEditor_Fg, CPID_TextEditor_Highlight_Bkg, CPID_TextEditor_Highlight_Fg },
    { CPID_TextEditor_Selected_Bkg, CPID_TextEditor_Selected_Fg, CPID_TextEditor_Selected_Highlight_Bkg,
      CPID_TextEditor_Selected_Highlight_Fg },
    { CPID_TextEditor_Alt_Bkg, CPID_TextEditor_Alt_Fg, CPID_TextEditor_Alt_Highlight_Bkg,
      CPID_TextEditor_Alt_Highlight_Fg },
    { CPID_TextEditor_Alt_Selected_Bkg, CPID_TextEditor_Alt_Selected_Fg, CPID_TextEditor_Alt_Selected_Highlight_Bkg,
      CPID_TextEditor_Alt_Selected_Highlight_Fg },
};

juce::Font TextFieldFont()
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontDisplay;
    return juce::Font();
}

void ClearHighlight(juce::TextEditor& editor)
{
    // Setting the caret, even to where it already is, drops the selection.
    editor.setCaretPosition(editor.getCaretPosition());
}

/** The lines of a text split at every line feed; an empty text has none, a trailing line feed gives a last
    empty line. */
juce::StringArray SplitLines(const juce::String& text)
{
    juce::StringArray lines;
    if (text.isEmpty())
        return lines;
    int start = 0;
    for (;;)
    {
        // The index returned counts from the start of the whole text. "A\nB" is found at 1 and
        // continues at 2; for "A\n" the search starts at the text's end, finds nothing and adds
        // the empty last line.
        const int end = text.indexOfChar(start, '\n');
        if (end < 0)
        {
            lines.add(text.substring(start));
            return lines;
        }
        lines.add(text.substring(start, end));
        start = end + 1;
    }
}

void DrawErrorFrame(juce::Graphics& g, juce::Rectangle<float> frame, juce::Colour colour)
{
    g.setColour(colour);
    g.drawRect(frame, 1.0f);
    // The second line sits one pixel further in, giving a two-pixel frame; the limits stop a tiny
    // field from producing a negative size.
    g.drawRect(frame.getX() + 1.0f, frame.getY() + 1.0f, juce::jmax(0.0f, frame.getWidth() - 2.0f),
               juce::jmax(0.0f, frame.getHeight() - 2.0f), 1.0f);
}
} // namespace

const juce::String& KTextEditor::GetAllowedCharacters()
{
    // The second '&' is part of the set as it has always been; it changes nothing.
    static const juce::String allowed = "|\n &\"#$%&'()*+,-./@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_abcdefghijklmnopqrstuvwxyz{}~"
                                        "0123456789";
    return allowed;
}

//==============================================================================
KTextEditor::KTextEditor(EditionCallback* callback, KTextEditorDisplayTypes type, int)
    : displayType((int) type), displayKind((int) type & 0x7f), textField(*this)
{
    editionCaller.m_Callback = callback;
    editionCaller.m_Source = this;

    if (displayKind == DT_TwoLines)
    {
        // Widths are in units of a quarter '.', as widthScale is 4: 70 units are 17.5 dots and 150
        // units are 37.5.
        textField.maxLines = 2;
        textField.maxWidth = 70;
        // Word wrap stays off, because textEditorTextChanged inserts the line breaks itself and
        // counts them against maxLines.
        textField.setMultiLine(true, false);
        textField.setReturnKeyStartsNewLine(true);
    }
    else if (displayKind == DT_OneLine || displayKind == DT_OneLineWithDot)
    {
        textField.maxLines = 1;
        textField.maxWidth = 150;
    }
    // A field fitted to its text has nothing to scroll to; scroll bars left from a layout before the fitting
    // would only cover its lines.
    if (textField.maxWidth > 0)
        textField.setScrollbarsShown(false);

    if ((displayType & DT_ReadOnly) != 0)
    {
        textField.setReadOnly(true);
        textField.setWantsKeyboardFocus(false);
    }

    addAndMakeVisible(textField);
    _UpdateColours();
    // The editor ignores clicks on its own area around the field, while the field still receives
    // them.
    setInterceptsMouseClicks(false, true);
}

KTextEditor::~KTextEditor() = default;

void KTextEditor::Reset()
{
    // No change message is sent, so the text is shown as stored, without fitting. As value changes
    // only on commit, this also discards typing in progress when Escape calls it.
    textField.setText(value.replace("|", "\n"), false);
    invalid = value.isEmpty();
    // A keystroke refused right after this must fall back to what is shown now, not to older typing.
    textField.lastText = textField.getText();
    textField.lastCaret = textField.getCaretPosition();
    repaint();
}

void KTextEditor::_StateColourIds(int& background, int& text, int& highlight, int& highlightedText) const
{
    const int state = (selected ? 1 : 0) + (alternate ? 2 : 0);
    background = kStateColours[state][0];
    text = kStateColours[state][1];
    highlight = kStateColours[state][2];
    highlightedText = kStateColours[state][3];
}

void KTextEditor::_UpdateColours()
{
    int background, text, highlight, highlightedText;
    _StateColourIds(background, text, highlight, highlightedText);
    textField.setColour(juce::TextEditor::backgroundColourId, findColour(background));
    textField.setColour(juce::TextEditor::textColourId, findColour(text));
    textField.setColour(juce::TextEditor::highlightColourId, findColour(highlight));
    textField.setColour(juce::TextEditor::highlightedTextColourId, findColour(highlightedText));
    // setColour affects only text inserted later; the text already in the field needs this call.
    textField.applyColourToAllText(findColour(text), true);
    repaint();
}

void KTextEditor::CalcSize(float& width, float& height) const
{
    // Two lines give r = 0.48. A box of 200 x 100 is taller than that, so the height drops to 96
    // and the result is 204 x 98. A box of 200 x 50 is too flat, so the width shrinks to about
    // 104.2 instead.
    const float r = (float) textField.maxLines * kLineHeightPer100 / 100.0f;
    if (r > height / width)
        width = height / r;
    else
        height = width * r;
    width += 4.0f;
    height += 2.0f;
}

void KTextEditor::AsyncGrabKeyboardFocus()
{
    // A call made while the editor is not showing is dropped, not remembered.
    if (! isShowing() || hasKeyboardFocus(true))
        return;
    // The editor may be deleted or hidden before the message runs, so the pointer and the
    // visibility are checked again.
    juce::MessageManager::callAsync([editor = juce::Component::SafePointer<KTextEditor>(this)] {
        if (editor != nullptr && editor->isShowing())
            editor->grabKeyboardFocus();
    });
}

void KTextEditor::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    const int L = displayKind == DT_OneLineWithDot ? kDotPad : 0;
    const juce::BorderSize<int> border = textField.getBorder();
    const float vb = (float) border.getTopAndBottom();
    const float hb = (float) border.getLeftAndRight();
    const float ls = textField.getLineSpacing();
    const int N = textField.maxLines;

    juce::Rectangle<int> field;
    if (N > 0 && textField.maxWidth > 0)
    {
        const juce::Font& base = textField.baseFont;
        const float w0 = base.getStringWidthFloat(".");
        // Pixels available per unit, the tighter of height and width. Example: one line, H = 24,
        // vertical border 2, line spacing 1 gives 17 / 16 = 1.0625; W = 300, extraWidth 16,
        // horizontal border 4 gives 280 / 150, about 1.87, so the height decides.
        const float f = juce::jmin((((float) H - vb - 4.0f) - (float) N * ls) / ((float) N * kFontUnitsPerLine),
                                   ((float) W - (float) L - (float) extraWidth - hb) / (float) textField.maxWidth);
        // Scales the base font until a '.' is f * widthScale pixels wide. With a '.' a quarter of
        // the font height, 1.0625 * 4 * 4 gives a font height of 17. The test avoids dividing by a
        // zero width.
        float h = w0 > 0.0f ? f * (float) textField.widthScale * base.getHeight() / w0 : kMaxFontHeight;
        // The lines get 16 units each, which holds a face whose '.' is a quarter of its height; a face with a
        // narrower '.' would make the field taller than the editor and lose the lines' feet.
        h = juce::jmin(h, (((float) H - vb - 4.0f) - (float) N * ls) / (float) N);
        // A box too small for any text still gets a font a glyph can be made of.
        h = juce::jlimit(1.0f, kMaxFontHeight, h);
        const juce::Font applied = base.withHeight(h);
        // Measured on the applied font, since _Fits divides widths in that font by it; a value
        // from baseFont would shift the limit with the zoom.
        textField.dotWidth = applied.getStringWidthFloat(".");

        // Continuing the example, dotWidth is 4.25, so fw = 16 + 4 + 150 * 4.25 / 4, cut to 179,
        // and fh = 17 + 2 + 1 + 4 = 24, which fills the height exactly.
        const int fw = (int) ((float) extraWidth + hb
                              + (float) textField.maxWidth * textField.dotWidth / (float) textField.widthScale);
        const int fh = (int) (h * (float) N + vb + ls * (float) N + 4.0f);
        // The field is centred in what remains right of L, which leaves room for the dot's strip
        // on its left.
        field = { L + (W - L - fw) / 2, (H - fh) / 2, fw, fh };
        textField.setBounds(field);
        textField.applyFontToAllText(applied, true);
    }
    else
    {
        // Without fitting, dotWidth is left alone; textEditorTextChanged returns before measuring
        // when maxWidth is 0.
        field = { 2, 0, W - 4, H };
        textField.setBounds(field);
    }

    if (displayKind == DT_OneLineWithDot)
    {
        // The strip touches the field's left edge and the frame encloses both, so they look like
        // one field.
        padRect = juce::Rectangle<int>(field.getX() - kDotPad, field.getY(), kDotPad, field.getHeight()).toFloat();
        frameRect =
            juce::Rectangle<int>(field.getX() - kDotPad, field.getY(), field.getWidth() + kDotPad, field.getHeight())
                .toFloat();
    }
    else
    {
        padRect = {};
        frameRect = field.toFloat();
    }
}

void KTextEditor::paint(juce::Graphics& g)
{
    if (displayKind != DT_OneLineWithDot)
        return;

    int background, text, highlight, highlightedText;
    _StateColourIds(background, text, highlight, highlightedText);
    // The strip uses the field's own background for the current state, so the colours must come
    // from the same table row.
    g.setColour(findColour(background));
    g.fillRect(padRect);
    if (dot)
    {
        // The 12 pixel strip gives a dot of 6, placed 2 pixels right of the strip's centre,
        // towards the text.
        const float d = (float) (int) (padRect.getWidth() / 2.0f);
        g.setColour(findColour(text));
        g.fillEllipse(padRect.getX() + 2.0f + (padRect.getWidth() - d) / 2.0f,
                      padRect.getY() + (padRect.getHeight() - d) / 2.0f, d, d);
    }
}

void KTextEditor::paintOverChildren(juce::Graphics& g)
{
    // A disabled editor gets neither error frame nor outline.
    if (! isEnabled())
        return;

    if (invalid || error)
        DrawErrorFrame(g, frameRect, findColour(CPID_Error));

    if (hasKeyboardFocus(true) && ! textField.isReadOnly() && textField.isEnabled())
    {
        // Looked up on this component, not on textField, whose own outline colours are
        // transparent.
        g.setColour(findColour(juce::TextEditor::focusedOutlineColourId));
        g.drawRect(frameRect, 2.0f);
    }
    else
    {
        g.setColour(findColour(juce::TextEditor::outlineColourId));
        g.drawRect(frameRect, 1.0f);
    }
}

void KTextEditor::_Commit()
{
    // The pair "\r\n" is replaced first, otherwise it would become two breaks. Trimming comes
    // before that, so "AB\nCD\n" is stored as "AB|CD" without an empty last line.
    const juce::String v = textField.getText().trim().replace("\r\n", "|").replaceCharacters("\r\n", "||");

    ClearHighlight(textField);
    textField.moveCaretToEnd();
    repaint();

    // Return followed by focus loss commits twice; the second call finds nothing new and ends here
    // without a report.
    if (v == value)
        return;
    // Stored before Reset, which shows value, and before _Notify, so the callback already reads
    // the new text.
    value = v;
    _UpdateColours();
    Reset();
    _Notify();
}

void KTextEditor::_Notify()
{
    editionCaller.Notify(throttled);
}

//==============================================================================
KTextEditor::MyTextEditor::MyTextEditor(KTextEditor& ownerEditor) : owner(&ownerEditor), baseFont(TextFieldFont())
{
    // The owner draws the frame.
    setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setSelectAllWhenFocused(true);
    // A limit of -1 means no maximum length; length is governed by the fitting instead.
    setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(-1, GetAllowedCharacters()), true);
    addListener(this);
    setFont(baseFont);
}

KTextEditor::MyTextEditor::~MyTextEditor()
{
    removeListener(this);
}

void KTextEditor::MyTextEditor::focusGained(FocusChangeType cause)
{
    juce::TextEditor::focusGained(cause);
    // Passing true extends the selection to the end and so keeps the whole text selected; a
    // read-only or disabled field passes false and shows no selection.
    moveCaretToEnd(! isReadOnly() && isEnabled());
    // The owner draws the focus frame, so it has to repaint; on focus loss _Commit does this.
    owner->repaint();
}

void KTextEditor::MyTextEditor::focusLost(FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    owner->_Commit();
}

void KTextEditor::MyTextEditor::enablementChanged()
{
    juce::TextEditor::enablementChanged();
    ClearHighlight(*this);
    setSelectAllWhenFocused(! isReadOnly() && isEnabled());
}

void KTextEditor::MyTextEditor::returnPressed()
{
    // With two lines Return belongs to the text, so that field commits on focus loss only.
    if (maxLines < 2)
        owner->_Commit();
}

void KTextEditor::MyTextEditor::escapePressed()
{
    owner->Reset();
}

bool KTextEditor::MyTextEditor::_Fits(const juce::String& text) const
{
    // Before the first layout nothing is known to fit.
    if (dotWidth <= 0.0f)
        return false;
    // Converts pixels to units. With a '.' of 5 pixels, a text of 80 pixels is 64 units and fits a
    // limit of 70, while 90 pixels is 72 and does not.
    return (float) widthScale * (getFont().getStringWidthFloat(text) / dotWidth) <= (float) maxWidth;
}

void KTextEditor::MyTextEditor::textEditorTextChanged(juce::TextEditor&)
{
    if (maxWidth == 0)
    {
        lastText = getText();
        lastCaret = getCaretPosition();
        return;
    }

    juce::StringArray lines = SplitLines(getText());
    bool changed = false;
    int i = 0;
    while (i < lines.size())
    {
        // Checked on each pass because a split below may add a line. The count comes before blank
        // lines are removed, so "A\n\nB" is refused in a two-line field.
        if (lines.size() > maxLines)
        {
            // Refuse the change: back to the text and caret before it.
            setText(lastText, false);
            // lastText and lastCaret are written only once a text is accepted, so the state
            // restored here is the last accepted one.
            setCaretPosition(lastCaret);
            return;
        }

        const juce::String line = lines[i].trimStart();
        if (line.isEmpty())
        {
            // A blank line before others is removed, and i stays put because the next line moves
            // into its place. A blank last line is kept, otherwise Return could never open the
            // second line.
            if (i < lines.size() - 1)
            {
                lines.remove(i);
            }
            else
            {
                lines.set(i, {});
                ++i;
            }
            continue;
        }

        const int length = line.length();
        int split = -1;
        bool hasTail = false;
        juce::String tail;

        // Word pass: break at the last space before which the head fits.
        for (int p = length; p >= 1;)
        {
            // The first try is the whole line, later ones end at a space. If only five characters
            // of "AB CD EF" fit, p goes from 8 to 5, leaving "AB CD" and the tail "EF"; the space
            // at 5 is dropped.
            if (_Fits(line.substring(0, p)))
            {
                split = p;
                hasTail = p < length;
                if (hasTail)
                    tail = line.substring(p + 1);
                break;
            }
            int q = p - 1;
            while (q >= 1 && line[q] != ' ')
                --q;
            if (q < 1)
                break;
            p = q;
        }

        // Character pass: break inside the word.
        if (split < 0)
        {
            // Reached when no break at a space fits, as with one long word: if five characters
            // fit, "ABCDEFG" becomes "ABCDE" and "FG", with nothing dropped. If not even one
            // character fits, split stays -1 and the line is kept whole.
            for (int p = length; p >= 1; --p)
            {
                if (_Fits(line.substring(0, p)))
                {
                    split = p;
                    hasTail = p < length;
                    if (hasTail)
                        tail = line.substring(p);
                    break;
                }
            }
        }

        if (split >= 0 && hasTail)
        {
            // The tail moves to the start of the next line, which the next pass measures in turn.
            // On the last line it becomes a new line, and the check at the top of the loop refuses
            // the edit if that is one too many.
            lines.set(i, line.substring(0, split));
            if (i + 1 < lines.size())
                lines.set(i + 1, tail + lines[i + 1]);
            else
                lines.add(tail);
            changed = true;
        }
        else
        {
            lines.set(i, line);
        }
        ++i;
    }

    const juce::String t = lines.joinIntoString("\n");
    // The re-flowed text, not the raw typing, is what a later refusal returns to.
    lastText = t;
    setText(t, false);
    if (changed)
        setCaretPosition(getCaretPosition() + 1);
    lastCaret = getCaretPosition();
}
