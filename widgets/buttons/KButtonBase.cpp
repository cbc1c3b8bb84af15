/*
 * Keeps a toggle flag and passes clicks, shift-clicks and focus on to the listeners while the
 * button is enabled. The _Notify methods check this object's enablement and use its listener list,
 * but hand listeners the button passed in, so a wrapper or a subclass can choose which button is
 * reported.
 */
#include "widgets/buttons/KButtonBase.h"

KButtonBase::KButtonBase(bool withShadow, const juce::String& name) : ShadowedComponent(withShadow, name) {}

KButtonBase::~KButtonBase()
{
    m_Listeners.clear();
}

bool KButtonBase::getToggleState() const
{
    return m_ToggleState;
}

void KButtonBase::setToggleState(bool on)
{
    m_ToggleState = on;
    repaint();
}

void KButtonBase::focusGained(FocusChangeType)
{
    if (isEnabled())
        m_Listeners.call([this](Listener& l) { l.buttonFocused(this); });
    repaint();
}

void KButtonBase::focusLost(FocusChangeType)
{
    repaint();
}

void KButtonBase::_NotifyClicked(KButtonBase* button)
{
    // A listener may delete the button (its owner rebuilds its content, or runs a modal loop that does).
    const juce::Component::BailOutChecker checker(this);
    // Once this button is deleted the checker ends the loop, so nothing after the call may touch a
    // member.
    if (isEnabled())
        m_Listeners.callChecked(checker, [button](Listener& l) { l.buttonClicked(button); });
}

void KButtonBase::_NotifyShiftClicked(KButtonBase* button)
{
    if (isEnabled())
        m_Listeners.call([button](Listener& l) { l.buttonShiftClicked(button); });
}

void KButtonBase::_NotifyFocused(KButtonBase* button)
{
    if (isEnabled())
        m_Listeners.call([button](Listener& l) { l.buttonFocused(button); });
}
