/*
 * Lays the buttons out in a row and keeps one of them pressed. The owner adds buttons and may
 * preselect one silently with SetSelectedID; a click arrives in buttonClicked, which updates the
 * toggle states and the selected index and id before it broadcasts.
 */
#include "widgets/buttons/ButtonBar.h"

namespace
{
const juce::Identifier kButtonBarIdProperty("BBID");
constexpr float kReferenceHeight = 42.0f;

int ButtonId(const KButtonBase& button)
{
    const juce::var* value = button.getProperties().getVarPointer(kButtonBarIdProperty);
    // A button without the property counts as id 0.
    return value != nullptr ? (int) *value : 0;
}
} // namespace

ButtonBar::ButtonBar() : ShadowedComponent(true, juce::String()) {}

ButtonBar::~ButtonBar()
{
    for (int i = m_Buttons.size(); --i >= 0;)
        m_Buttons.remove(i);
}

void ButtonBar::Add(int id, KButtonBase* button)
{
    if (button == nullptr)
        return;
    button->addListener(this);
    addAndMakeVisible(button);
    button->getProperties().set(kButtonBarIdProperty, id);
    m_Buttons.add(button);
}

void ButtonBar::SetSelectedID(int id)
{
    // The array yields null for index -1, so having no selection needs no separate test.
    if (auto* previous = m_Buttons[m_SelectedIndex])
        previous->setToggleState(false);
    m_SelectedID = 0;
    m_SelectedIndex = -1;

    bool found = false;
    for (int i = 0; i < m_Buttons.size(); ++i)
    {
        // Stays true from the match onwards: with ids 1, 2, 3 and button 2 hidden, asking for 2
        // selects index 2 and id 3.
        found = found || ButtonId(*m_Buttons[i]) == id;
        if (found && m_Buttons[i]->isVisible())
        {
            m_SelectedIndex = i;
            m_SelectedID = i + 1; // the owners number their buttons 1, 2, 3 ... in order
            break;
        }
    }
    if (auto* selected = m_Buttons[m_SelectedIndex])
        selected->setToggleState(true);
}

void ButtonBar::buttonClicked(KButtonBase* clicked)
{
    for (int i = 0; i < m_Buttons.size(); ++i)
    {
        KButtonBase* button = m_Buttons[i];
        if (button == clicked)
        {
            m_SelectedIndex = i;
            m_SelectedID = ButtonId(*button);
            button->setToggleState(true);
        }
        else
        {
            button->setToggleState(false);
        }
    }
    sendChangeMessage();
}

void ButtonBar::resized()
{
    // The bar scales with its height; 42 pixels hold 100 x 38 buttons with 2-pixel gaps.
    const float u = (float) getHeight() / kReferenceHeight;
    // At height 63 the scale is 1.5, giving buttons of 150 x 57 with gaps of 3.
    const int buttonWidth = (int) (100.0f * u);
    const int gap = (int) (2.0f * u);
    int x = gap;
    for (auto* button : m_Buttons)
    {
        if (! button->isVisible())
            continue;
        button->setBounds(x, gap, buttonWidth, getHeight() - 2 * gap);
        // setBounds calls resized only when the size changes; this call lays the button out in the
        // other case too.
        button->resized();
        x += buttonWidth + gap;
    }
}
