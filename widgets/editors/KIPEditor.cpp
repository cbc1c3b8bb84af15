/*
 * Shows an IPv4 address as four text fields on one painted box, turning a KIP into field texts and
 * back. SetIP fills the fields and GetIP joins their texts again, so the address lives in those
 * texts and its kind beside them. A field notes its text on gaining the focus, filters keys while
 * it is being edited, and on losing the focus compares the two and notifies through its owner's
 * editionCaller. The owner paints box and dots beneath the fields and error frames above them,
 * while SetSubnetMask decides which fields are enabled.
 */
#include "widgets/editors/KIPEditor.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

namespace
{
constexpr int kFieldCount = 4;

juce::Font FieldFont()
{
    // KIPEditorWithLabel::GetEditorWidth measures with the same font and the same fallback height;
    // the two must stay in step or the octets no longer fit the width it returns.
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontRegular;
    return juce::Font(17.5f);
}

/** Keys a field hands to the text editor besides digits: editing and caret keys, and with the command key
    select all, copy, paste and cut. */
bool IsEditingKey(const juce::KeyPress& key)
{
    static const int editingKeys[] = { juce::KeyPress::returnKey, juce::KeyPress::escapeKey,
                                       juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey,
                                       juce::KeyPress::homeKey,   juce::KeyPress::endKey,
                                       juce::KeyPress::leftKey,   juce::KeyPress::rightKey };
    // Only the key code is compared, so modifiers do not matter: Shift with an arrow key passes
    // too and can extend a selection.
    for (int code : editingKeys)
        if (key.getKeyCode() == code)
            return true;

    // Some platforms give these keys no text character while the command key is down; the key code names
    // the letter then.
    const juce::String letters("aAcCvVxX");
    const juce::juce_wchar c = key.getTextCharacter();
    const int code = key.getKeyCode();
    return key.getModifiers().isCommandDown()
           && ((c != 0 && letters.containsChar(c))
               || (code > 0 && code < 128 && letters.containsChar((juce::juce_wchar) code)));
}
} // namespace

KIPEditor::KIPEditor(EditionCallback* callback, EditionCallbackSource* source)
{
    editionCaller.m_Callback = callback;
    editionCaller.m_Source = source != nullptr ? source : this;

    for (int i = 0; i < kFieldCount; ++i)
    {
        auto* field = fields.add(new FieldEditor(*this));
        // Starting from "0" gives GetIP four filled octets even before the first SetIP.
        field->setText("0", false);
        addAndMakeVisible(field);
    }
}

KIPEditor::~KIPEditor() = default;

void KIPEditor::SetIP(const KIP& ip)
{
    // The kind is taken before the comparison because GetIP builds its result with it; it also
    // stays changed when equal fields make the method return early.
    kind = ip.kind;
    if (GetIP().CompareFields(ip))
        return;
    for (int i = 0; i < kFieldCount; ++i)
        fields[i]->setText(ip.GetField(i), false);
    repaint();
}

KIP KIPEditor::GetIP() const
{
    juce::StringArray texts;
    for (auto* field : fields)
        texts.add(field->getText());
    KIP ip(kind);
    ip.SetFromString(texts.joinIntoString("."));
    return ip;
}

void KIPEditor::SetReadOnly(bool readOnly)
{
    for (auto* field : fields)
        field->setReadOnly(readOnly);
    repaint();
}

void KIPEditor::_SetFieldColour(FieldEditor& field, juce::Colour colour)
{
    field.setColour(juce::TextEditor::textColourId, colour);
    // Text already in a JUCE text editor keeps the colour it was inserted with, so it is
    // recoloured along with the colour for new text.
    field.applyColourToAllText(colour, true);
}

void KIPEditor::SetSubnetMask(const KIP& mask)
{
    // The reference comes from colourTemplate, not from the fields, because this method overwrites
    // their colours: brightening or darkening those again would drift further with each call.
    const juce::Colour reference = colourTemplate.findColour(juce::TextEditor::textColourId);

    if (mask.IsNull())
    {
        editableOctets = -1;
        for (auto* field : fields)
        {
            _SetFieldColour(*field, reference);
            field->setEnabled(true);
        }
        return;
    }

    juce::uint32 m = 0;
    int lastOctet = 0;
    for (int i = 0; i < kFieldCount; ++i)
    {
        const int octet = KIP::GetOctetValue(mask.GetField(i));
        m += (juce::uint32) octet << (8 * (3 - i));
        lastOctet = octet;
    }

    if ((lastOctet & 1) != 0)
    {
        editableOctets = 1;
    }
    else
    {
        editableOctets = 4;
        for (int k = 1; k <= 31; ++k)
        {
            if ((m & (1u << k)) != 0)
            {
                editableOctets = (k - 1) / 8 + 1;
                break;
            }
        }
    }

    // The host part is at the end: the last field is always editable, each field before it while the mask
    // leaves that many octets.
    for (int i = kFieldCount - 1; i >= 0; --i)
    {
        auto* field = fields[i];
        const bool editable = kFieldCount - i <= editableOctets;
        field->setEnabled(editable);
        _SetFieldColour(*field, editable ? reference.brighter(0.8f) : reference.darker(0.4f));
    }
}

void KIPEditor::EnableAllFields()
{
    for (auto* field : fields)
        if (! field->isEnabled())
            field->setEnabled(true);
}

void KIPEditor::resized()
{
    const int q = getWidth() / kFieldCount;
    // The fields start 2 pixels in: at a width of 162, q is 40 and they span 2 to 162.
    for (int i = 0; i < kFieldCount; ++i)
        fields[i]->setBounds(2 + i * q, 0, q, getHeight());
}

void KIPEditor::paint(juce::Graphics& g)
{
    auto& lookAndFeel = getLookAndFeel();
    lookAndFeel.fillTextEditorBackground(g, getWidth(), getHeight(), colourTemplate);

    g.setColour(findColour(juce::TextEditor::textColourId));
    const auto* first = fields[0];
    const float ascent = first->getFont().getAscent();
    // Places the dots below the middle, near the text's baseline: with a field height of 24 and an
    // ascent of 14 this gives 7 + 12 - 2 = 17.
    const int y = (int) (ascent * 0.5f + (float) (first->getY() + first->getHeight() / 2)) - 2;
    for (int i = 0; i < kFieldCount - 1; ++i)
    {
        const auto* field = fields[i];
        g.fillEllipse((float) (field->getRight() - 3), (float) y, 2.0f, 2.0f);
    }

    lookAndFeel.drawTextEditorOutline(g, getWidth(), getHeight(), colourTemplate);
}

void KIPEditor::_DrawErrorFrame(juce::Graphics& g, juce::Rectangle<int> area)
{
    // Two nested one-pixel rectangles make a two-pixel frame in the colour the caller has set; the
    // limits keep the inner size from going negative in a tiny area.
    g.drawRect(area, 1);
    g.drawRect(area.getX() + 1, area.getY() + 1, juce::jmax(area.getWidth() - 2, 0),
               juce::jmax(area.getHeight() - 2, 0), 1);
}

void KIPEditor::paintOverChildren(juce::Graphics& g)
{
    g.setColour(getLookAndFeel().findColour(CPID_Error));
    if (errorHighlight)
        _DrawErrorFrame(g, getLocalBounds());

    for (auto* field : fields)
    {
        const juce::String text = field->getText();
        // An empty field is not framed, since it is a normal state while typing and focusLost
        // turns it into "0".
        if (text.isNotEmpty() && ! KIP::IsValidOctet(text))
            _DrawErrorFrame(g, field->getBounds());
    }
}

//==============================================================================
KIPEditor::FieldEditor::FieldEditor(KIPEditor& editor) : owner(&editor)
{
    setJustification(juce::Justification::centred);
    const juce::Font font = FieldFont();
    setFont(font);
    applyFontToAllText(font, true);
    // The fields stay transparent so that the box and the dots painted by the owner show through.
    setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour(juce::CaretComponent::caretColourId, juce::Colours::white);
    setSelectAllWhenFocused(true);
    setIndents(0, 0);
}

void KIPEditor::FieldEditor::mouseDown(const juce::MouseEvent& e)
{
    if (_IsLocked())
        return;
    juce::TextEditor::mouseDown(e);
}

void KIPEditor::FieldEditor::mouseDoubleClick(const juce::MouseEvent&)
{
    selectAll();
}

bool KIPEditor::FieldEditor::keyPressed(const juce::KeyPress& key)
{
    bool used = false;
    const juce::juce_wchar c = key.getTextCharacter();
    if (c != 0 && juce::String("0123456789").containsChar(c))
    {
        used = juce::TextEditor::keyPressed(key);
    }
    else if (c == '.')
    {
        // Typing the dot of an address moves on to the next octet instead of inserting it. It never leaves
        // the address: past the last octet the focus would land in the next editor (another device's
        // address in a list) and the rest of the typed address would overwrite it.
        used = true;
        const int index = owner->fields.indexOf(this);
        for (int i = index + 1; i < owner->fields.size(); ++i)
        {
            auto* next = owner->fields[i];
            if (next->isEnabled() && ! next->isReadOnly())
            {
                // The focus change runs this field's focusLost, which reports a changed octet. The
                // next field selects its whole text on focus, so the digits that follow replace
                // it.
                next->grabKeyboardFocus();
                break;
            }
        }
    }
    else if (IsEditingKey(key))
    {
        used = juce::TextEditor::keyPressed(key);
    }

    // The owner's error frame lies over this field's area, so redrawing that area brings the frame
    // up to date after each key.
    repaint();
    return used;
}

void KIPEditor::FieldEditor::focusGained(FocusChangeType cause)
{
    // Taken before the lock check, so that a locked field also has a current text to compare with
    // in focusLost and does not report a change made by SetIP earlier.
    textAtFocusGain = getText();
    if (_IsLocked())
        return;
    juce::TextEditor::focusGained(cause);
    owner->repaint();
}

void KIPEditor::FieldEditor::focusLost(FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    setHighlightedRegion({});
    // Filled in before the comparison and the report: clearing a "0" and leaving counts as no
    // change, while clearing "12" reports with "0" already in the field.
    if (getText().isEmpty())
        setText("0", false);
    owner->repaint();
    if (getText() != textAtFocusGain)
        owner->editionCaller.Notify();
}

void KIPEditor::FieldEditor::enablementChanged()
{
    juce::TextEditor::enablementChanged();
    // A field that is disabled while its text is selected would otherwise keep showing the
    // highlight.
    setHighlightedRegion({});
}

void KIPEditor::FieldEditor::escapePressed()
{
    // Escape undoes this field's edit: back to the text it had when it gained the focus, without a report
    // (leaving the field then compares equal and reports nothing either).
    if (_IsLocked())
        return;
    setText(textAtFocusGain, false);
    selectAll();
    owner->repaint();
}
