#pragma once

#include "widgets/base/ShadowedComponent.h"

/** Common base of every toolkit button: keeps a toggle state, sizes itself for a height, and tells its own
    listeners about clicks, shift-clicks and focus, only while it is enabled. A click never changes the
    state: the owner decides and calls setToggleState. Message thread. */
class KButtonBase : public ShadowedComponent
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void buttonClicked(KButtonBase* button) = 0;
        virtual void buttonShiftClicked(KButtonBase* button) { (void) button; }
        virtual void buttonFocused(KButtonBase* button) { (void) button; }
    };

    KButtonBase(bool withShadow, const juce::String& name);
    ~KButtonBase() override;

    virtual bool getToggleState() const;
    virtual void setToggleState(bool on);

    /** Gives the button the width it needs at this height (keeping its position) and the height; a margin
        of 0 means the standard 7 pixels. */
    virtual void AdjustWidthForHeight(int height, int margin) = 0;

    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;

    void addListener(Listener* listener) { m_Listeners.add(listener); }
    void removeListener(Listener* listener) { m_Listeners.remove(listener); }

    /** Notifications on behalf of a button (itself, or the labelled button around a toggle). */
    void _NotifyClicked(KButtonBase* button);
    void _NotifyShiftClicked(KButtonBase* button);
    void _NotifyFocused(KButtonBase* button);

    juce::ListenerList<Listener> m_Listeners;

private:
    bool m_ToggleState = false;

    JUCE_DECLARE_NON_COPYABLE(KButtonBase)
};
