/*
 * Runs a number field whose text can differ from the stored value. SetValue stores value and range
 * and shows the number; typing and dragging change just the text, which GetNumber parses for the
 * owner and for the error frame. Reports leave through _Notify at the end of a drag and on focus
 * loss, so Return alone does not report. An owner that accepts a number passes it back through
 * SetValue, since later drags count from value.
 */
#include "widgets/editors/KIntEditor.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

#include <cmath>
#include <limits>

namespace
{
constexpr int kFieldPadding = 14;
constexpr int kFieldInset = 3;

juce::Font NumberFont()
{
    if (auto* layout = KLayoutManager::GetDefault())
        return layout->m_FontRegular;
    return juce::Font(17.5f);
}

bool IsPassedToField(const juce::KeyPress& key)
{
    static const int navigationKeys[] = { juce::KeyPress::returnKey, juce::KeyPress::escapeKey,
                                          juce::KeyPress::deleteKey, juce::KeyPress::backspaceKey,
                                          juce::KeyPress::homeKey,   juce::KeyPress::endKey,
                                          juce::KeyPress::leftKey,   juce::KeyPress::rightKey };
    for (int code : navigationKeys)
        if (key.getKeyCode() == code)
            return true;

    // Select all, copy, paste and cut.
    if (key.getModifiers().isCommandDown())
        return juce::String("aAcCvVxX").containsChar((juce::juce_wchar) key.getKeyCode());

    const juce::juce_wchar c = key.getTextCharacter();
    // A '-' is let through at any position; parsing stops there, so "12-3" reads as 12.
    return c != 0 && juce::String("-0123456789").containsChar(c);
}
} // namespace

KIntEditor::KIntEditor(EditionCallback* callback, EditionCallbackSource* source, const juce::String& caption,
                       int helpId)
    : editor(*this), helpHandler(this, helpId)
{
    editionCaller.m_Callback = callback;
    editionCaller.m_Source = source != nullptr ? source : this;

    editor.setText("0", false);
    editor.setJustification(juce::Justification::centred);
    editor.setFont(NumberFont());
    editor.setSelectAllWhenFocused(true);
    editor.setIndents(0, 0);
    addAndMakeVisible(editor);

    if (caption.isNotEmpty())
    {
        captionLabel.text = caption;
        captionLabel.AdjustWidth(getHeight());
        addAndMakeVisible(captionLabel);
    }

    HelpHandler::PreventTriggerFrom(&editor);
}

KIntEditor::~KIntEditor() = default;

void KIntEditor::SetValue(int newValue, int newMinimum, int newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    value = newValue;
    _Show(value);
}

void KIntEditor::_Show(int number)
{
    editor.setText(juce::String(number), false);
    repaint();
}

void KIntEditor::_Notify()
{
    editionCaller.Notify(throttled);
}

void KIntEditor::paintOverChildren(juce::Graphics& g)
{
    const int number = GetNumber();
    // The maximum is exclusive: with a range of 1 to 101, 100 is accepted and 101 is framed.
    // Before the first SetValue both limits are 0, so any number is framed. Setting invalid forces
    // the frame whatever the number.
    if (! invalid && number >= minimum && number < maximum)
        return;

    const juce::Rectangle<int> frame = editor.getBounds();
    g.setColour(findColour(CPID_Error));
    g.drawRect(frame, 1);
    g.drawRect(frame.getX() + 1, frame.getY() + 1, juce::jmax(0, frame.getWidth() - 2),
               juce::jmax(0, frame.getHeight() - 2), 1);
}

void KIntEditor::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // Room for five digits plus padding: a text width of 45.3 gives 46 + 14 = 60.
    const int fw = (int) std::ceil(editor.getFont().getStringWidthFloat("00000")) + kFieldPadding;
    if (captionLabel.isVisible())
    {
        editor.setBounds(W - fw, kFieldInset, fw, H - 2 * kFieldInset);
        captionLabel.setBounds(0, 0, W - fw, H);
    }
    else
    {
        editor.setBounds((W - fw) / 2, 0, fw, H);
    }
}

//==============================================================================
KIntEditor::Editor::Editor(KIntEditor& owner) : m_Owner(owner) {}

bool KIntEditor::Editor::keyPressed(const juce::KeyPress& key)
{
    // A rejected key never reaches the text editor and is returned as unused, so JUCE can offer it
    // to the parent components.
    const bool used = IsPassedToField(key) && juce::TextEditor::keyPressed(key);
    m_Owner.repaint();
    return used;
}

void KIntEditor::Editor::mouseDrag(const juce::MouseEvent& e)
{
    // Dragging steps the number instead of selecting text.
    if (! isEnabled() || ! e.mods.isAnyMouseButtonDown())
        return;

    const int y = e.getPosition().y;
    const int h = getHeight();
    // Inside the field's height nothing changes, so coming back from outside keeps the number last
    // shown.
    if (y >= 0 && y <= h)
        return;

    dragging = true;
    const int half = juce::jmax(1, h / 2);
    // Each half height from the middle is one step, counted from value and not from the shown
    // number, so moving back undoes steps. At a height of 24, y = -12 gives (12 + 12) / 12 = +2
    // and y = 25 gives -13 / 12 = -1. The 64-bit sum cannot overflow near the int limits.
    const juce::int64 n = (juce::int64) m_Owner.value + (juce::int64)((half - y) / half);
    // Dragging stops at 0 and at the largest int, but does not apply minimum and maximum; a number
    // outside them is shown and framed.
    const int shown = (int) juce::jlimit((juce::int64) 0, (juce::int64) std::numeric_limits<int>::max(), n);
    setText(juce::String(shown), false);
    moveCaretToEnd();
    m_Owner.repaint();
}

void KIntEditor::Editor::mouseUp(const juce::MouseEvent&)
{
    if (! dragging)
        return;

    // Holding Escape while releasing the button cancels the drag: the stored value is shown again
    // and nothing is reported.
    if (juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::escapeKey))
        m_Owner._Show(m_Owner.value);
    else
        m_Owner._Notify();
    dragging = false;
}

void KIntEditor::Editor::focusLost(FocusChangeType cause)
{
    juce::TextEditor::focusLost(cause);
    // Setting the caret to where it already is drops the selection.
    setCaretPosition(getCaretPosition());
    m_Owner.repaint();
    m_Owner._Notify();
}
