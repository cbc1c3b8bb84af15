/*
 * Splits a four-digit number over separate one-character text fields and joins it again. SetCode
 * writes without change messages, so the DigitEditor listener hears only edits made in the field;
 * it moves the focus on through MyFocusTraverser and then asks the owner to report.
 * _NotifyWhenFocusLeft swallows focus moves between digits, while a finished drag goes straight to
 * _Notify. Layout, focus order, SetCode and GetCode share the order of pinRow.digits, where index
 * 0 is the leftmost and most significant digit.
 */
#include "widgets/editors/KPinEditor.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/editors/KIntEditor.h"

namespace
{
constexpr int kDigitCount = 4;
constexpr int kRowWidth = 170;
constexpr int kRowHeight = 25;
constexpr int kDigitGap = 20;
constexpr int kDigitExtraWidth = 10;
constexpr float kDigitFontHeight = 18.0f;
} // namespace

KPinEditor::KPinEditor(EditionCallback* callback, EditionCallbackSource* source, const juce::String& caption,
                       int helpId)
    : pinRow(*this), backgroundColourID(CPID_Transparent), helpHandler(this, helpId)
{
    editionCaller.m_Callback = callback;
    editionCaller.m_Source = source != nullptr ? source : this;

    // Done in the body because the DigitEditor constructor already asks the owner for its enabled
    // state and colours. The OwnedArray owns the editors; the row only parents them.
    for (int i = 0; i < kDigitCount; ++i)
        pinRow.addAndMakeVisible(pinRow.digits.add(new DigitEditor(*this)));
    setOpaque(findColour(backgroundColourID).isOpaque());

    captionLabel.colourID = CPID_WidgetOptionContent_Fg;
    captionLabel.text = caption;
    captionLabel.AdjustWidth(getHeight());
    addAndMakeVisible(captionLabel);

    HelpHandler::PreventTriggerFrom(&pinRow);
    addAndMakeVisible(pinRow);
}

KPinEditor::~KPinEditor() = default;

void KPinEditor::SetCode(int code)
{
    // Clamping guarantees the four characters the loop indexes: 42 becomes "0042", 12345 becomes
    // "9999" and -5 becomes "0000".
    const juce::String text = juce::String(juce::jlimit(0, 9999, code)).paddedLeft('0', kDigitCount);
    for (int i = 0; i < kDigitCount; ++i)
        pinRow.digits[i]->field.setText(juce::String::charToString(text[i]), false);
}

int KPinEditor::GetCode() const
{
    // Folds from the most significant digit: fields 0, 4, 2, 7 give 0, 4, 42, 427.
    int code = 0;
    for (auto* digit : pinRow.digits)
        code = code * 10 + KIntEditor::ParseLeadingInteger(digit->field.getText());
    return code;
}

void KPinEditor::resized()
{
    pinRow.setBounds(getWidth() - kRowWidth, (getHeight() - kRowHeight) / 2, kRowWidth, kRowHeight);
    captionLabel.setBounds(0, 0, getWidth() - kRowWidth, getHeight());
}

void KPinEditor::_Notify()
{
    editionCaller.Notify(throttled);
}

void KPinEditor::_NotifyWhenFocusLeft()
{
    // The true argument also counts focus on a child, so a hop from one digit to the next stays
    // silent.
    if (! hasKeyboardFocus(true))
        _Notify();
}

//==============================================================================
KPinEditor::PinEditor::PinEditor(KPinEditor& ownerEditor) : owner(ownerEditor) {}

std::unique_ptr<juce::ComponentTraverser> KPinEditor::PinEditor::createKeyboardFocusTraverser()
{
    // The focus search of a field climbs through its parents to this override, so Tab and the
    // automatic advance use the same ring.
    return std::make_unique<MyFocusTraverser>(*this);
}

void KPinEditor::PinEditor::resized()
{
    const int h = getHeight();
    // With a row height of 25 the step is 45 and the width 35, so the fourth digit spans 135 to
    // 170 and ends exactly at kRowWidth; the row constants must change together.
    for (int i = 0; i < digits.size(); ++i)
        digits[i]->setBounds(i * (h + kDigitGap), 0, h + kDigitExtraWidth, h);
}

int KPinEditor::PinEditor::MyFocusTraverser::_DigitOf(juce::Component* component) const
{
    if (component == nullptr)
        return -1;
    // The focus sits on the text field inside a DigitEditor, so the walk starts at the parent.
    for (auto* c = component->getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* digit = dynamic_cast<DigitEditor*>(c))
            return m_Row.digits.indexOf(digit);
    return -1;
}

juce::Component* KPinEditor::PinEditor::MyFocusTraverser::getNextComponent(juce::Component* current)
{
    const int count = m_Row.digits.size();
    if (count == 0)
        return nullptr;
    const int index = _DigitOf(current);
    // An unknown start enters at the first digit, and index 3 wraps to (3 + 1) % 4 = 0. Focus
    // grabbed on the returned DigitEditor passes to its field.
    return m_Row.digits[index < 0 ? 0 : (index + 1) % count];
}

juce::Component* KPinEditor::PinEditor::MyFocusTraverser::getPreviousComponent(juce::Component* current)
{
    const int count = m_Row.digits.size();
    if (count == 0)
        return nullptr;
    const int index = _DigitOf(current);
    // Adding count first keeps the operand from going negative: index 0 gives (0 + 4 - 1) % 4 = 3.
    return m_Row.digits[index < 0 ? count - 1 : (index + count - 1) % count];
}

//==============================================================================
void KPinEditor::DigitField::insertTextAtCaret(const juce::String& text)
{
    // Deleting (an empty insertion) stays possible.
    if (text.isNotEmpty() && getInputFilter() != nullptr && getInputFilter()->filterNewText(*this, text).isEmpty())
        return;
    juce::TextEditor::insertTextAtCaret(text);
}

//==============================================================================
KPinEditor::DigitEditor::DigitEditor(KPinEditor& ownerEditor) : owner(ownerEditor)
{
    field.setFont(juce::Font(kDigitFontHeight));
    field.setText("1", false);
    field.setJustification(juce::Justification::centred);
    field.setSelectAllWhenFocused(true);
    // The limit counts the text that would remain, so a second digit gets in only by replacing a
    // selected one; selecting all on focus provides that.
    field.setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(1, "0123456789"), true);
    field.addListener(this);
    // Mouse events go to the field under the pointer, so this object must listen there to see
    // drags.
    field.addMouseListener(this, false);
    addAndMakeVisible(field);
    enablementChanged();
}

KPinEditor::DigitEditor::~DigitEditor()
{
    field.removeMouseListener(this);
    field.removeListener(this);
}

void KPinEditor::DigitEditor::resized()
{
    field.setBounds(0, 0, getHeight(), getHeight());
}

void KPinEditor::DigitEditor::textEditorTextChanged(juce::TextEditor&)
{
    // Moving first lets the following check find the focus on the next field.
    field.moveKeyboardFocusToSibling(true);
    owner._NotifyWhenFocusLeft();
}

void KPinEditor::DigitEditor::textEditorFocusLost(juce::TextEditor&)
{
    field.setCaretPosition(field.getCaretPosition());
    owner._NotifyWhenFocusLeft();
}

void KPinEditor::DigitEditor::mouseDrag(const juce::MouseEvent& e)
{
    if (e.eventComponent != &field || ! e.mods.isAnyMouseButtonDown())
        return;
    const int y = e.getPosition().y;
    const int h = field.getHeight();
    if (y >= 0 && y <= h)
        return;

    // The start digit is taken once per drag, so each step is relative to it and does not
    // accumulate.
    if (! dragging)
        dragStart = KIntEditor::ParseLeadingInteger(field.getText());
    dragging = true;
    const int half = juce::jmax(1, h / 2);
    // For a field 25 high, half is 12: y = -1 gives +1, y = -12 gives +2 and y = 26 gives -1.
    const int n = dragStart + (half - y) / half;
    // The remainder of a negative number is negative, hence the second step: -1 becomes 9, and 10
    // becomes 0.
    const int digit = ((n % 10) + 10) % 10;
    field.setText(juce::String(digit), false);
    field.moveCaretToEnd();
}

void KPinEditor::DigitEditor::mouseUp(const juce::MouseEvent&)
{
    // A plain click also ends here and must not report.
    if (! dragging)
        return;
    owner._Notify();
    dragging = false;
}

void KPinEditor::DigitEditor::enablementChanged()
{
    field.setCaretPosition(field.getCaretPosition());
    const bool enabled = owner.isEnabled();
    const juce::Colour text = owner.findColour(enabled ? CPID_PinEditor_Fg : CPID_PinEditor_Disabled_Fg);
    field.setColour(juce::TextEditor::backgroundColourId,
                    owner.findColour(enabled ? CPID_PinEditor_Bkg : CPID_PinEditor_Disabled_Bkg));
    field.setColour(juce::TextEditor::textColourId, text);
    // A new text colour applies only to text inserted later, so the digit already shown is
    // recoloured too.
    field.applyColourToAllText(text, true);
}
