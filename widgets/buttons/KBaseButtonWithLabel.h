#pragma once

#include "widgets/base/EditionCallbackSource.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/buttons/KButtonBase.h"
#include "widgets/look/KLabel.h"

#include <memory>

/** Base of the labelled toggles: a caption on the left, a toggle component on the right (made by the
    subclass), a background that reacts to focus and enablement, and a help id. The toggle's clicks reach
    this button's listeners as clicks of this button; the state changes only when the owner sets it.
    Message thread. */
class KBaseButtonWithLabel : public KButtonBase, public EditionCallbackSource, public KButtonBase::Listener
{
public:
    KBaseButtonWithLabel(const juce::String& text, int textColourId, int backgroundColourId, int helpId,
                         float toggleRatio, int toggleMargin);
    ~KBaseButtonWithLabel() override;

    bool getToggleState() const override;
    void setToggleState(bool on) override;
    void AdjustWidthForHeight(int height, int margin) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void buttonClicked(KButtonBase* button) override;
    void buttonShiftClicked(KButtonBase* button) override;
    void buttonFocused(KButtonBase* button) override;

    KLabel& GetCaption() { return m_Caption; }

    /** Gives the button another help id (for buttons whose meaning follows what their owner shows). */
    void SetHelpID(int helpId);
    int GetHelpID() const { return m_HelpHandler->GetHelpId(); }
    KButtonBase* GetToggle() const { return m_Toggle.get(); }

protected:
    /** The subclass hands over the toggle it made (already a child and listened to). */
    void _SetToggle(std::unique_ptr<KButtonBase> toggle) { m_Toggle = std::move(toggle); }

private:
    KLabel m_Caption;
    std::unique_ptr<KButtonBase> m_Toggle;
    int m_BackgroundColourId;
    float m_ToggleRatio;
    int m_ToggleMargin;
    std::unique_ptr<HelpHandler> m_HelpHandler;

    JUCE_DECLARE_NON_COPYABLE(KBaseButtonWithLabel)
};
